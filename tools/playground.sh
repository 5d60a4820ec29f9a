#!/bin/sh
# Serves pick's playground on 127.0.0.1 for developers: the page of the
# release (PICKnnn.HTM, which also opens from the disk), on which a menu
# batch file is checked by pick-sim built for WebAssembly and runs with the
# 8086 PICK.EXE on DOSBox-X's PC-98 machine. The batch file runs under
# MS-DOS 4.00's COMMAND.COM when ../shared/msdos4 holds it, else under the
# DOS test host, which ends the run with pick. It prints the address and
# opens nothing; Ctrl-C ends it. Builds what is missing first (pick-sim for
# WebAssembly, PICK.EXE with Open Watcom, the page) and installs the
# emulator from the npm lock of tools/pc98; once that is done, it needs no
# network. A rebuilt page shows on a reload.
#
#   tools/playground.sh [--port N]
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
tools/setup.sh build dos pc98 wasm
node tools/pc98/installed.js ||
  npm ci --prefix tools/pc98 --no-audit --no-fund --loglevel=error
. tools/watcom.sh
build=${PICK_BUILD:-build}
cmake -S . -B "$build" -G Ninja > /dev/null
cmake --build "$build" --target pick_page -- -j2 > /dev/null ||
  { echo "playground: the build failed (PICK.EXE needs Open Watcom: WATCOM or ../shared/watcom)" >&2; exit 1; }
page=$(ls "$build"/PICK*.HTM)
exec node tools/playground.js --page "$page" "$@"
