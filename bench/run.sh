#!/usr/bin/env bash
# Every benchmark, on demand: run.sh NATIVE_BUILD WIN32_BUILD. Figures only; never fails a build.
set -uo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for script in "$bench"/*/run.sh; do
  bash "$script" "$@" || echo "benchmark $script stopped early"
done
if [ -f "$bench/rpc_bench.sh" ]; then
  bash "$bench/rpc_bench.sh" || echo "benchmark rpc_bench.sh stopped early"
fi
