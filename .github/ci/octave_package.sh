#!/usr/bin/env bash
# octave_package.sh RELEASE: installs the Octave package of the folder
# RELEASE for this user (pkg install -verbose, so that make's output of the
# plug-in build is in the log), loads it, and runs check_install: each
# function must resolve to the package's .mex file and chainops_test must
# pass. OCTAVE names the Octave to run (octave-cli by default). On Windows
# OCTAVE_ROOT names the unpacked Octave for Windows: its
# mingw64/bin/octave-cli.exe runs with what Octave's own launcher
# (octave-launch.exe) would set up, MSYSTEM=MINGW64 and the archive's
# mingw64/bin and usr/bin first on PATH, so that mkoctfile finds the bundled
# MinGW, and it is given Windows paths. Its whole output goes into the log;
# exits non-zero when Octave exits non-zero, and also when its output lacks
# the line that only the end of a passing run prints, so that neither a lost
# exit status nor lost output can pass for success.
set -euo pipefail
release=${1:?usage: octave_package.sh RELEASE}
octave=${OCTAVE:-octave-cli}
if [ -n "${OCTAVE_ROOT:-}" ]; then
  root=$(cd "$OCTAVE_ROOT" && pwd)
  octave=$root/mingw64/bin/octave-cli.exe
  export MSYSTEM=MINGW64
  export PATH="$root/mingw64/bin:$root/usr/bin:$PATH"
fi
ci=$(cd "$(dirname "$0")" && pwd)
tgz=$(cd "$release" && ls "$PWD"/chainops-*.tar.gz)
if command -v cygpath > /dev/null; then
  ci=$(cygpath -w "$ci")
  tgz=$(cygpath -w "$tgz")
fi
done_line="octave_package: every check passed"
log=$(mktemp)
set +e
"$octave" --no-gui --norc --quiet --no-history --eval "
  pkg('install', '-verbose', '$tgz');
  pkg('load', 'chainops');
  l = pkg('list', 'chainops');
  addpath('$ci');
  check_install(l{1}.dir, 'mex');
  disp('$done_line');
" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  echo "octave_package: Octave exited with status $status" >&2
  exit 1
fi
if ! tr -d '\r' < "$log" | grep -qx "$done_line"; then
  echo "octave_package: Octave did not reach the end of the checks" >&2
  exit 1
fi
