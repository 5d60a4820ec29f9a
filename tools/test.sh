#!/bin/sh
# Builds everything and runs every test: unit tests, pick-sim tests, the
# live terminal tests, PICK.EXE in DOSBox with the differential test against
# pick-sim, and PICK.EXE on the emulated PC-9800.
set -e
cd "$(dirname "$0")/.."
tools/setup.sh build dos live pc98
npm ci --prefix tools/pc98 --no-audit --no-fund --loglevel=error
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
