#!/bin/sh
# Builds the libFuzzer targets (build-fuzz, clang++ with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS, default 20, starting
# from its seeds in tests/fuzz/corpus/<target>. New inputs the fuzzer keeps
# go to build-fuzz/corpus/<target>, never into the tree; a finding stops the
# script with the target's log, its input saved in build-fuzz/findings/.
#
#   tools/fuzz.sh                      # about 20 seconds for every target
#   tools/fuzz.sh 3600                 # the long run: an hour for each
#   tools/fuzz.sh 300 scanner options  # some targets only
#
# A saved finding runs again on its own with
#   build-fuzz/tests/fuzz/fuzz_<target> build-fuzz/findings/<target>-crash-...
set -e
cd "$(dirname "$0")/.."
seconds=${1:-20}
[ $# -gt 0 ] && shift
targets=${*:-options letters template cut scanner batch_block selection}

tools/setup.sh build fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICK_FUZZ=ON > /dev/null
cmake --build build-fuzz --target fuzz_targets

mkdir -p build-fuzz/findings
summary=build-fuzz/fuzz-summary.txt
: > "$summary"
failed=""
for target in $targets; do
  work=build-fuzz/corpus/$target
  log=build-fuzz/fuzz-$target.log
  mkdir -p "$work"
  echo "fuzz_$target: $seconds s"
  # The outer timeout bounds a target that stops answering altogether. The
  # harness frees what each input allocated, so leaks are looked for here.
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  timeout $((seconds + 120)) build-fuzz/tests/fuzz/fuzz_$target \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
      "$work" "tests/fuzz/corpus/$target" > "$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$target: ${runs:-?} executions in $seconds s, no finding" | tee -a "$summary"
  else
    echo "fuzz_$target: FINDING (status $status); last lines of $log:" | tee -a "$summary"
    tail -n 40 "$log"
    failed="$failed $target"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzz: findings in:$failed (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
