#!/usr/bin/env bash
# boomvis's benchmarks: run.sh NATIVE_BUILD WIN32_BUILD [WIN64_BUILD]. The level math and the
# pixels a frame writes natively (built here with optimisation, without sanitizers); the time
# render takes against a full redraw of both windows, on the x86_64 build under 64-bit Wine,
# then on the i686 build marked as emulated (qemu runs every 32-bit instruction here, so its
# times measure the emulator). Prints figures; never fails a build.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native=$(mkdir -p "${1:?native build tree}" && cd "$1" && pwd)

echo "== boomvis: level math, pixels per frame, render against a full redraw =="
out="$native/bench/boomvis-native"
mkdir -p "$out"
g++ -std=c++17 -O2 -DNDEBUG -I"$repo" -o "$out/boomvis_level_bench" \
  "$repo/bench/boomvis/LevelBench.cpp" "$repo"/boomvis/core/*.cpp && "$out/boomvis_level_bench"

run_tree() {  # run_tree TREE ARCH FRAMES
  local tree arch=$2 frames=$3
  tree=$(cd "$1" && pwd) || return 0
  [ -f "$tree/bench/boomvis/boomvis_render_bench.exe" ] || { echo "(not built in $tree)"; return 0; }
  (
    export WINE_ARCH=$arch WINE_ROOT="$tree/wine" WINE_SESSION="bench-boomvis-$$"
    source "$repo/tools/wine-env.sh"
    trap wine_stop_all EXIT
    wine_display
    wine_machine bench-boomvis
    wine "$tree/bench/boomvis/boomvis_render_bench.exe" \
      "$(wine_path "$tree/boomvis/plugins/vis_boomvis.dll")" "$frames" </dev/null 2>/dev/null |
      tr -d '\r'
  )
}

if [ -n "${3:-}" ]; then
  echo "-- x86_64 build, 64-bit Wine --"
  run_tree "$3" win64 "${BOOMVIS_BENCH_FRAMES:-2000}"
fi
if [ -z "${BOOMVIS_BENCH_SKIP_EMULATED:-}" ] && [ -n "${2:-}" ]; then
  echo "-- i686 build, 32-bit Wine (emulated: these times measure qemu) --"
  run_tree "$2" win32 200
fi
exit 0
