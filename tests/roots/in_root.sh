#!/bin/sh
# in_root.sh ROOT DIR... -- CMD...: runs CMD inside the root file system
# ROOT, with each DIR (absolute) reachable there at its own path, so that
# the same paths name the same files inside and out. Everything is mounted
# in a private mount namespace (/proc, /dev, a fresh /tmp, the DIRs): none of
# it is seen outside, and it all goes when CMD ends. CMD runs with HOME=/tmp,
# so that it writes nothing into the root's own /root; the root itself is
# written to only where a DIR needs a mount point, or through CMD. Needs
# root.
root=${1:?usage: in_root.sh ROOT DIR... -- CMD...}
shift
exec unshare -m --propagation private sh -c '
  r=$1
  shift
  mount -t proc proc "$r/proc" && mount --rbind /dev "$r/dev" &&
    mount -t tmpfs tmpfs "$r/tmp" || exit 125
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    mkdir -p "$r$1" && mount --bind "$1" "$r$1" || exit 125
    shift
  done
  shift
  exec env HOME=/tmp chroot "$r" "$@"' sh "$root" "$@"
