#!/bin/sh
# Builds everything and runs every test: unit tests, pick-sim tests, the
# DOSBox end-to-end and differential tests.
set -e
cd "$(dirname "$0")/.."
tools/setup.sh build dos live
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
