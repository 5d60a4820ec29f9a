#!/bin/sh
# Makes what a PC-9800 user copies to a DOS disk, in build/dist: PICKnnn.LZH
# and PICKnnn.ZIP (the same files) and PICKnnn.HDM, a 1.25 MB 2HD floppy
# image in the PC-9800's format; nnn is the version's digits. They hold
# PICK.EXE, the manuals as DOS text (PICK.DOC Japanese, PICK.TXT English),
# the licence and the example batch files. PICK_BUILD_DIR names another
# build directory.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
. tools/watcom.sh
build="${PICK_BUILD_DIR:-build}"
tools/setup.sh build dos dist
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >/dev/null
cmake --build "$build" --target dist | grep -v '^\['
