#!/bin/sh
# Builds everything and runs every test: unit tests, pick-sim tests, the
# live terminal tests, PICK.EXE and PICK386.EXE in DOSBox with the
# differential test against pick-sim, PICK.EXE's 8086 check, and both on the
# emulated PC-9800. PICK.EXE is built when WATCOM names Open Watcom
# (tools/watcom.sh).
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
. tools/watcom.sh
# What is installed already is not fetched again: setup.sh asks apt-get only
# for missing packages, and npm runs only when node_modules is not what the
# lock file holds. A second run on a set-up machine needs no network.
tools/setup.sh build dos live pc98 fuzz dist
node tools/pc98/installed.js ||
  npm ci --prefix tools/pc98 --no-audit --no-fund --loglevel=error
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

# Hardening (docs/hardening.md): the unit and pick-sim tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan (leak reports
# off: what the core allocates lives until the program ends), then every
# fuzz target for about 20 seconds, the targets side by side. The long run
# is tools/fuzz.sh 3600.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICK_SANITIZE=ON
cmake --build build-asan --target pick_tests pick-sim pick_cli_tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 build-asan/pick_tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 build-asan/tests/pick_cli_tests
tools/fuzz.sh 20
