#!/bin/sh
# Measures pick and rewrites docs/performance.md with the figures:
#   tools/bench.sh [--quick]
# Builds in build-bench (Release), runs the host benchmarks (bench/pick_bench)
# and, when PICK.EXE and DOSBox are here, the DOS measurements
# (bench/dos_figures.py), then fills bench/performance.md.in. --quick runs
# every host benchmark once for a shorter time (figures are then noisier);
# otherwise every figure is the median of five repetitions.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
min_time=0.2
repetitions=5
if [ "${1:-}" = "--quick" ]; then min_time=0.05; repetitions=1; fi

. "$root/tools/watcom.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target pick_bench pick-sim pick-scenario
# PICK.EXE (Open Watcom), PICK386.EXE (nasm and a -m16 g++) and the DOS test
# host are only there when their tools are.
for target in pick_exe pick386_exe pick_dos_host; do
  cmake --build "$build" --target "$target" >/dev/null 2>&1 || true
done

# The median of several repetitions, so that a busy machine skews one figure
# less. (Random interleaving would be better still, but this library's 1.7
# aborts on it when repetitions run different iteration counts.)
"$build/bench/pick_bench" --benchmark_min_time="$min_time" \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$build/host.json" --benchmark_out_format=json

rm -f "$build/dos.json"
if [ -f "$build/dos/PICK.EXE" ] && [ -f "$build/dos/HOST.COM" ] &&
   command -v dosbox >/dev/null 2>&1; then
  python3 "$root/bench/dos_figures.py" --build "$build" --out "$build/dos.json" ||
    echo "bench.sh: the DOS measurements failed; their figures are left out" >&2
else
  echo "bench.sh: no PICK.EXE, test host or DOSBox; the DOS figures are left out" >&2
fi

python3 "$root/bench/render.py" "$build/host.json" "$build/dos.json" \
    "$root/bench/performance.md.in" >"$root/docs/performance.md"
echo "bench.sh: docs/performance.md rewritten"
