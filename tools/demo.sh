#!/bin/sh
# Builds pick-sim and shows the menu of the bundled example batch file in
# this terminal. Extra arguments go to pick-sim (before the batch file).
set -e
cd "$(dirname "$0")/.."
tools/setup.sh build live
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pick-sim
exec build/pick-sim "$@" examples/menu.bat
