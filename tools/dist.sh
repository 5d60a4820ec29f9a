#!/bin/sh
# Makes what a PC-9800 user copies to a DOS disk, in build/dist: PICKnnn.LZH
# and PICKnnn.ZIP (the same files) and PICKnnn.HDM, a 1.25 MB 2HD floppy
# image in the PC-9800's format; nnn is the version's digits. They hold the
# start files (README.DOC Japanese, README.TXT English), PICK.EXE (the 8086
# build) and 386\PICK.EXE (the 386 build), the manuals as DOS text
# (PICK.DOC Japanese, PICK.TXT English), the licence and the example batch
# files; the LZH and the ZIP also hold the playground's page, PICKnnn.HTM
# (too large for the floppy). PICK_BUILD_DIR names another build directory.
#
# Without Open Watcom there is no 8086 build, and a disk without it would
# not run on a V30 or 80286 machine: dist.sh stops and says so. --386-only
# makes, on purpose, a disk whose PICK.EXE is the 386 build.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
only386=OFF
case "${1:-}" in
  "") ;;
  --386-only) only386=ON ;;
  *) echo "usage: tools/dist.sh [--386-only]" >&2; exit 2 ;;
esac
. tools/watcom.sh
build="${PICK_BUILD_DIR:-build}"
tools/setup.sh build dos pc98 wasm dist
node tools/pc98/installed.js ||
  npm ci --prefix tools/pc98 --no-audit --no-fund --loglevel=error
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICK_DIST_ONLY_386=$only386 >/dev/null
cmake --build "$build" >/dev/null
if [ "$only386" = OFF ] && [ ! -f "$build/dos/PICK.EXE" ]; then
  cat >&2 <<'TEXT'
dist: no release without the 8086 build, PICK.EXE: the 386 build alone does not
run on a PC-9800 with a V30 or an 80286. Open Watcom V2 builds PICK.EXE
(https://github.com/open-watcom/open-watcom-v2/releases): install it, set WATCOM
to its folder and run tools/dist.sh again. For a disk for the 386 and later
only, whose PICK.EXE is the 386 build: tools/dist.sh --386-only
TEXT
  exit 1
fi
cmake --build "$build" --target dist | grep -v '^\['
