#!/bin/sh
# Builds the libFuzzer targets (build-fuzz, clang++ with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS, default 20, starting
# from its seeds, which tests/fuzz/make_corpus.py writes to
# build-fuzz/seeds/<target> first. The targets (by default all that the build
# lists in tests/fuzz/CMakeLists.txt) run side by side, PICK_FUZZ_JOBS at a
# time (default: one a core). New inputs the fuzzer keeps go to
# build-fuzz/corpus/<target>, never into the tree; a finding fails the script
# with the target's log, its input saved in build-fuzz/findings/.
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

tools/setup.sh build fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICK_FUZZ=ON > /dev/null
cmake --build build-fuzz --target fuzz_targets
targets=${*:-$(cat build-fuzz/tests/fuzz/targets.txt)}
python3 tests/fuzz/make_corpus.py build-fuzz/seeds $targets

mkdir -p build-fuzz/findings
summary=build-fuzz/fuzz-summary.txt
: > "$summary"
count=$(echo $targets | wc -w)
jobs=${PICK_FUZZ_JOBS:-$(nproc)}
[ "$jobs" -gt "$count" ] && jobs=$count
echo "fuzz: $count targets, $seconds s each, $jobs side by side"

# One target's run: its log in build-fuzz/fuzz-TARGET.log, its outcome in
# build-fuzz/fuzz-TARGET.status. The outer timeout bounds a target that
# stops answering altogether. The harness frees what each input allocated,
# so leaks are looked for here.
run_one='
  target=$1 seconds=$2
  work=build-fuzz/corpus/$target
  log=build-fuzz/fuzz-$target.log
  mkdir -p "$work"
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  timeout $((seconds + 120)) build-fuzz/tests/fuzz/fuzz_$target \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
      "$work" "build-fuzz/seeds/$target" > "$log" 2>&1 || status=$?
  echo "$status" > "build-fuzz/fuzz-$target.status"
'
for target in $targets; do rm -f "build-fuzz/fuzz-$target.status"; done
printf '%s\n' $targets | xargs -P "$jobs" -I{} sh -c "$run_one" sh {} "$seconds"

# The outcomes in the order the targets were named.
failed=""
for target in $targets; do
  log=build-fuzz/fuzz-$target.log
  status=$(cat "build-fuzz/fuzz-$target.status" 2>/dev/null || echo "no status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -n 1)
  if [ "$status" = 0 ]; then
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
