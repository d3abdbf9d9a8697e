# Sourced by the benchmark scripts: one row of the closing table of make bench.
#   bench_row MEASURE OURS BASELINE RATIO GOAL MET
# MET is "yes", "no" or "-" (no goal); the rows go to $BENCH_TABLE when bench/run.sh set it.
bench_row() {
  [ -n "${BENCH_TABLE:-}" ] || return 0
  printf '%s|%s|%s|%s|%s|%s\n' "$@" >>"$BENCH_TABLE"
}
