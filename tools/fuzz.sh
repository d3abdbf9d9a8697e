#!/usr/bin/env bash
# Long fuzz runs of every parser of network input: bash tools/fuzz.sh <build dir> <seconds per target>
# Targets run FUZZ_PARALLEL at a time (default 2); each keeps its growing corpus in the build
# dir and starts from the seeds in the repository. A finding stops that target and fails the run.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "${1:-build/fuzz}" && cd "${1:-build/fuzz}" && pwd)"
seconds="${2:-600}"
parallel="${FUZZ_PARALLEL:-2}"
source_dir="$root/remote/interface/fuzz"
targets=(pdu_reader server_connection ndr_requests ndr_responses)

cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 >/dev/null

run_target() {
  local target=$1
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" "$source_dir/seeds/$target" >"$build/$target.log" 2>&1
}

pids=()
names=()
failed=0
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
  names+=("$target")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || { echo "FINDING in ${names[0]}: see $build/findings/${names[0]}"; failed=1; }
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "FINDING in ${names[$i]}: see $build/findings/${names[$i]}"; failed=1; }
done

for target in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz_$target: $runs executions in ${seconds}s"
done
exit "$failed"
