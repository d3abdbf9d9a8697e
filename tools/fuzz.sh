#!/usr/bin/env bash
# Long fuzz runs of every parser of outside input: bash tools/fuzz.sh <build dir>
# The budget per target: FUZZ_RUNS executions, or FUZZ_SECONDS seconds (600 when neither is
# set); with both, whichever comes first. FUZZ_TARGETS, a regular expression, picks targets by
# name, project first (for example FUZZ_TARGETS='farplug|settings').
# Every folder named fuzz/ in the source tree with a CMakeLists.txt is a clang project whose
# fuzz_* executables are the targets; seeds for fuzz_NAME live in that folder's seeds/NAME/.
# Targets run FUZZ_PARALLEL at a time (default 2); each keeps its growing corpus in the build dir
# and starts from its seeds. A finding fails the run and is kept under findings/.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "${1:-build/fuzz}" && cd "${1:-build/fuzz}" && pwd)"
runs="${FUZZ_RUNS:-}"
seconds="${FUZZ_SECONDS:-}"
[ -z "$runs" ] && [ -z "$seconds" ] && seconds=600
budget=()
[ -n "$runs" ] && budget+=("-runs=$runs")
[ -n "$seconds" ] && budget+=("-max_total_time=$seconds")
parallel="${FUZZ_PARALLEL:-2}"
pick="${FUZZ_TARGETS:-.}"

targets=()    # executable paths
labels=()     # project_fuzz_NAME: targets of different projects may share a name
seed_dirs=()  # matching seed folders (may not exist)
while IFS= read -r project; do
  source_dir=$(dirname "$project")
  name=$(realpath --relative-to="$root" "$source_dir" | tr '/' '_')
  cmake -S "$source_dir" -B "$build/$name" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build/$name" -j 2 >/dev/null
  for exe in "$build/$name"/fuzz_*; do
    [ -x "$exe" ] && [ -f "$exe" ] || continue
    label="${name%_fuzz}_$(basename "$exe")"
    echo "$label" | grep -Eq -- "$pick" || continue
    targets+=("$exe")
    labels+=("$label")
    seed_dirs+=("$source_dir/seeds/$(basename "$exe" | sed 's/^fuzz_//')")
  done
done < <(find "$root" -path "$root/build" -prune -o -path '*/fuzz/CMakeLists.txt' -print | sort)

run_target() {
  local exe=$1 seeds=$2 target=$3
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  local corpora=("$build/corpus/$target")
  [ -d "$seeds" ] && corpora+=("$seeds")
  "$exe" "${budget[@]}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" "${corpora[@]}" >"$build/$target.log" 2>&1
}

pids=()
names=()
failed=0
for i in "${!targets[@]}"; do
  run_target "${targets[$i]}" "${seed_dirs[$i]}" "${labels[$i]}" &
  pids+=($!)
  names+=("${labels[$i]}")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || { echo "FINDING in ${names[0]}: see $build/findings/${names[0]}"; failed=1; }
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "FINDING in ${names[$i]}: see $build/findings/${names[$i]}"; failed=1; }
done

for target in "${labels[@]}"; do
  executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || echo "?")
  took=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$build/$target.log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo "?")
  echo "$target: $executed executions in ${took}s"
done
exit "$failed"
