#!/bin/sh
# check_octave_def.sh SRC WORK: mex/octave.def, which make.m hands to
# MinGW's linker for the Octave plug-ins on Windows from Octave 10 on, makes
# a DLL export the marker that mkoctfile --mex links in (a constant defined
# in C, as mkoctfile writes it) beside mexFunction, which the source marks
# for export, and nothing else: without the file only mexFunction would be
# exported. Octave for Windows itself is not run here. Exits 1 on a failure.
set -u
src=${1:?usage: check_octave_def.sh SRC WORK}
work=${2:?usage: check_octave_def.sh SRC WORK}
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
printf '%s\n' 'extern "C" __declspec(dllexport) void mexFunction(int, void**, int, const void**) {}' \
  'extern "C" int not_exported(int x) { return x + 1; }' > plugin.cpp
echo 'const int __octave_mex_soversion__ = 1;' > marker.c
x86_64-w64-mingw32-gcc -c marker.c -o marker.o &&
  x86_64-w64-mingw32-g++ -shared -o plugin.mexw64 plugin.cpp marker.o "-Wl,$src/mex/octave.def" ||
  { echo "FAIL: cannot link with mex/octave.def"; exit 1; }
names=$(x86_64-w64-mingw32-objdump -p plugin.mexw64 |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[/ { print $3 }' | LC_ALL=C sort)
names=$(echo $names)
if [ "$names" = "__octave_mex_soversion__ mexFunction" ]; then
  echo "ok:   with mex/octave.def the DLL exports $names"
else
  echo "FAIL: with mex/octave.def the DLL exports '$names', not '__octave_mex_soversion__ mexFunction'"
  exit 1
fi
