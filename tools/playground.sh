#!/bin/sh
# Serves pick's playground on 127.0.0.1: a page on which a menu batch file
# runs with the 8086 PICK.EXE on DOSBox-X's PC-98 machine, beside the
# findings of pick-sim --check. The batch file runs under MS-DOS 4.00's
# COMMAND.COM when ../shared/msdos4 holds it, else under the DOS test host,
# which ends the run with pick. It prints the address and opens nothing;
# Ctrl-C ends it. Builds what is missing first (pick-sim, PICK.EXE with Open
# Watcom) and installs the emulator from the npm lock of
# tools/pc98; once that is done, it needs no network.
#
#   tools/playground.sh [--port N]
set -e
cd "$(dirname "$0")/.."
tools/setup.sh build dos pc98
node tools/pc98/installed.js ||
  npm ci --prefix tools/pc98 --no-audit --no-fund --loglevel=error
if [ -z "$WATCOM" ] && [ -d ../shared/watcom ]; then
  WATCOM=$(cd ../shared/watcom && pwd)
  export WATCOM
fi
build=${PICK_BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja > /dev/null
cmake --build "$build" --target pick-sim pick-scenario pick_exe -- -j2 > /dev/null ||
  { echo "playground: the build failed (PICK.EXE needs Open Watcom: WATCOM or ../shared/watcom)" >&2; exit 1; }
msdos=""
if [ -f ../shared/msdos4/bin/COMMAND.COM ]; then msdos="--msdos ../shared/msdos4"; fi
exec node tools/playground.js --pick-sim "$build/pick-sim" --pick-exe "$build/dos/PICK.EXE" $msdos \
  --pick-scenario "$build/pick-scenario" --host tools/dos/host.asm "$@"
