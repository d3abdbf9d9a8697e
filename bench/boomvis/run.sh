#!/usr/bin/env bash
# boomvis's benchmarks: run.sh NATIVE_BUILD WIN32_BUILD WIN64_BUILD. The level math and the
# pixel counts natively (built here with optimisation, without sanitizers); the cost of render
# against a full redraw under 64-bit Wine on the x86_64 build. Prints figures; never fails a build.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native=$(mkdir -p "${1:?native build tree}" && cd "$1" && pwd)
win64=${3:-}

echo "== boomvis benchmark =="
out="$native/bench/boomvis-native"
mkdir -p "$out"
g++ -std=c++17 -O2 -DNDEBUG -I"$repo" -o "$out/boomvis_level_bench" \
  "$repo/bench/boomvis/LevelBench.cpp" "$repo"/vis/core/*.cpp && "$out/boomvis_level_bench"

if [ -z "$win64" ] || [ ! -f "$win64/bench/boomvis/boomvis_render_bench.exe" ]; then
  echo "render under Wine: no x86_64 build given (make bench builds it)"
  exit 0
fi
win64=$(cd "$win64" && pwd)
export WINE_ARCH=win64 WINE_ROOT="$win64/wine" WINE_SESSION="bench-boomvis-$$"
source "$repo/tools/wine-env.sh"
trap wine_stop_all EXIT
wine_display
wine_machine default
plugin=$(ls "$win64"/vis/plugins/vis_boomvis.dll)
wine "$win64/bench/boomvis/boomvis_render_bench.exe" "$(wine_path "$plugin")" \
  "${BOOMVIS_BENCH_FRAMES:-2000}" </dev/null 2>/dev/null | tr -d '\r'
exit 0
