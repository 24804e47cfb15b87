#!/bin/sh
# octave_package.sh RELEASE: installs the Octave package of the folder
# RELEASE for this user, loads it, and runs check_install: tarvel and kemrin
# must resolve to the package's .mex files and chainops_test must pass.
# Its whole output goes into the log; exits non-zero on a failure.
set -eu
release=${1:?usage: octave_package.sh RELEASE}
ci=$(cd "$(dirname "$0")" && pwd)
tgz=$(ls "$release"/chainops-*.tar.gz)
octave-cli --no-gui --norc --quiet --eval "
  pkg('install', '$tgz');
  pkg('load', 'chainops');
  l = pkg('list', 'chainops');
  addpath('$ci');
  check_install(l{1}.dir, 'mex');
"
