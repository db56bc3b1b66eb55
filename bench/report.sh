#!/usr/bin/env bash
# report.sh -- every figure of docs/performance.md in one run: the benchmarks (medians of
# repetitions, each real measurement beside its floor), the instruction counts and the
# frame rate under Xvfb. Build first (./scripts/build). Takes about three minutes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
echo "machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -n 1); load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
"$top/build/bench/island_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=1 2>&1 | grep -E '^(Run on|Benchmark|-+$)|_median'
echo
"$top/bench/callgrind.sh"
echo
"$top/bench/display_fps.sh" 2 5
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
