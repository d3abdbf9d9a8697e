#!/usr/bin/env bash
# Every benchmark, on demand: run.sh NATIVE_BUILD WIN32_BUILD WIN64_BUILD. Figures come from the
# x86_64 build under 64-bit Wine, each against a baseline measured in the same run; the i686
# build's figures stand beside them, marked as emulated. Figures only; never fails a build.
set -uo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for script in "$bench"/*/run.sh; do
  bash "$script" "$@" || echo "benchmark $script stopped early"
  echo
done
