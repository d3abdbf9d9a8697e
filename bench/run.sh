#!/usr/bin/env bash
# Every benchmark, on demand: run.sh NATIVE_BUILD WIN32_BUILD WIN64_BUILD. Figures come from the
# x86_64 build under 64-bit Wine, each against a baseline measured in the same run, in turns with
# it; each script prints its own figures, and the goals close the run as one table. Figures only;
# never fails a build.
set -uo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BENCH_TABLE=$(mktemp)
export BENCH_TABLE
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for script in "$bench"/*/run.sh; do
  bash "$script" "$@" || echo "benchmark $script stopped early"
  echo
done
echo "== Goals: measure, ours, baseline (measured in the same run), ratio, goal, met =="
echo "(load average before the run $load_before, after $(cut -d' ' -f1-3 /proc/loadavg), on $(nproc) cores:"
echo " every figure shares the machine with whatever else runs; ratios hold better than times)"
awk -F'|' '
  { for (i = 1; i <= 6; i++) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
  END {
    split("measure|ours|baseline|ratio|goal|met", head, "|")
    for (i = 1; i <= 6; i++) if (length(head[i]) > width[i]) width[i] = length(head[i])
    for (i = 1; i <= 6; i++) printf "%-*s%s", width[i], head[i], i < 6 ? " | " : "\n"
    for (i = 1; i <= 6; i++) { for (j = 0; j < width[i]; j++) printf "-"; printf "%s", i < 6 ? "-+-" : "\n" }
    for (r = 1; r <= NR; r++) for (i = 1; i <= 6; i++) printf "%-*s%s", width[i], cell[r, i], i < 6 ? " | " : "\n"
  }' "$BENCH_TABLE"
rm -f "$BENCH_TABLE"
