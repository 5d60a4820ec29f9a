#!/bin/sh
# Builds everything and runs every test: unit tests, pick-sim tests, the
# live terminal tests, PICK.EXE and PICK386.EXE in DOSBox with the
# differential test against pick-sim, PICK.EXE's 8086 check, and both on the
# emulated PC-9800; then the sanitizer run and the fuzz run. PICK.EXE is
# built when WATCOM names Open Watcom (tools/watcom.sh).
#
# Each stage shows one line and writes its output to build/logs/; the run
# ends with a summary: the ctest counts, every skipped test with its reason,
# the sanitizer and fuzz runs, and one verdict line. Only a fixture that is
# not in ../shared (Open Watcom, ../shared/msdos4) may make a test skip: a
# skip for anything setup.sh installs fails the run.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
. tools/watcom.sh
started=$(date +%s)
# What is installed already is not fetched again: setup.sh asks apt-get only
# for missing packages, and npm runs only when node_modules is not what the
# lock file holds. A second run on a set-up machine needs no network.
tools/setup.sh build dos live pc98 fuzz wasm dist
logs=build/logs
mkdir -p "$logs"

# A stage: one line, its output in a log, its time; the status in $status.
stage() {
  what=$1 log=$2
  shift 2
  printf 'test: %s (log %s) ... ' "$what" "$log"
  begun=$(date +%s)
  status=0
  "$@" > "$log" 2>&1 || status=$?
  seconds=$(( $(date +%s) - begun ))
  if [ "$status" = 0 ]; then echo "done ($seconds s)"; else echo "failed ($seconds s)"; fi
}

if ! node tools/pc98/installed.js 2>/dev/null; then
  stage "npm ci for tools/pc98" "$logs/npm.log" \
    npm ci --prefix tools/pc98 --no-audit --no-fund --loglevel=error
  if [ "$status" != 0 ]; then
    tail -n 20 "$logs/npm.log" >&2
    echo "test: FAIL: npm ci for tools/pc98 failed" >&2
    exit 1
  fi
fi

build_all() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICK_ALL_TESTS=ON &&
    cmake --build build
}
stage "configuring and building" "$logs/build.log" build_all
if [ "$status" != 0 ]; then
  tail -n 40 "$logs/build.log"
  echo "test: FAIL: the build failed (log $logs/build.log)"
  exit 1
fi

jobs=$(nproc)
stage "ctest, $jobs at a time" "$logs/ctest.log" \
  ctest --test-dir build --output-on-failure -j "$jobs" --output-junit logs/ctest.xml
ctest_status=$status ctest_seconds=$seconds

# Hardening (docs/hardening.md): the unit and pick-sim tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan (leak reports
# off: what the core allocates lives until the program ends), then every
# fuzz target for about 20 seconds, the targets side by side. The long run
# is tools/fuzz.sh 3600.
sanitizers() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICK_SANITIZE=ON &&
    cmake --build build-asan --target pick_tests pick-sim pick_cli_tests &&
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 build-asan/pick_tests &&
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 build-asan/tests/pick_cli_tests
}
stage "sanitizer build and run" "$logs/sanitizers.log" sanitizers
sanitizer_status=$status
stage "fuzzing every target for 20 s" "$logs/fuzz.log" tools/fuzz.sh 20
fuzz_status=$status

# The fixtures of ../shared that are not there, each with the words that a
# skip for it names: its name as the tests' SKIPPED lines give it
# (PICK_FIXTURE_* in CMakeLists.txt). The summary counts and names the tests
# skipped for each, with the build's own line on what it left out.
set --
if [ -z "${WATCOM:-}" ] || [ ! -f "$WATCOM/binl64/wpp" ]; then
  set -- "$@" --absent "Open Watcom (WATCOM, or ../shared/watcom beside the checkout)=Watcom,WATCOM"
fi
if [ ! -f "$root/../shared/msdos4/bin/COMMAND.COM" ]; then
  set -- "$@" --absent "MS-DOS 4.00 (../shared/msdos4 beside the checkout)=msdos4,MS-DOS 4.00"
fi
exec python3 tools/test_summary.py "$@" --build-log "$logs/build.log" \
  --junit build/logs/ctest.xml --ctest-status "$ctest_status" --ctest-seconds "$ctest_seconds" \
  --sanitizers "$sanitizer_status" --fuzz "$fuzz_status" \
  --fuzz-summary build-fuzz/fuzz-summary.txt --logs "$logs" \
  --seconds "$(( $(date +%s) - started ))"
