#!/usr/bin/env bash
# boomvis's benchmarks: run.sh NATIVE_BUILD WIN32_BUILD [WIN64_BUILD]. The level math and the
# pixels a frame writes natively (built here with optimisation, without sanitizers); the time
# render takes against a full redraw of both windows, on the x86_64 build under 64-bit Wine;
# BOOMVIS_BENCH_EMULATED=1 adds the i686 build's, marked as emulated (qemu runs every 32-bit
# instruction here, so its times measure the emulator). Prints figures; never fails a build.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/bench/table.sh"
native=$(mkdir -p "${1:?native build tree}" && cd "$1" && pwd)

echo "== boomvis: level math, pixels per frame, render against a full redraw =="
out="$native/bench/boomvis-native"
mkdir -p "$out"
g++ -std=c++17 -O2 -DNDEBUG -I"$repo" -o "$out/boomvis_level_bench" \
  "$repo/bench/boomvis/LevelBench.cpp" "$repo"/boomvis/core/*.cpp &&
  "$out/boomvis_level_bench" | tee "$out/level.txt"
base=$(awk '/^baseline/ { print $(NF - 1) }' "$out/level.txt" 2>/dev/null)
level=$(awk '/^level math per frame/ { for (i = 1; i <= NF; i++) if ($(i + 1) == "us") { print $i; exit } }' "$out/level.txt" 2>/dev/null)
[ -n "$level" ] && bench_row "boomvis level math a frame, native (us)" "$level" "${base:--} (bare sum of the bins)" \
  "$(awk -v a="$level" -v b="${base:-0}" 'BEGIN { if (b > 0) printf "%.1fx", a / b; else printf "-" }')" "<= 2 us" \
  "$(awk -v a="$level" 'BEGIN { print a <= 2 ? "yes" : "no" }')"

run_tree() {  # run_tree TREE ARCH FRAMES [SOAK_FRAMES]
  local tree arch=$2 frames=$3 soak=${4:-0}
  tree=$(cd "$1" && pwd) || return 0
  [ -f "$tree/bench/boomvis/boomvis_render_bench.exe" ] || { echo "(not built in $tree)"; return 0; }
  (
    export WINE_ARCH=$arch WINE_ROOT="$tree/wine" WINE_SESSION="bench-boomvis-$$"
    source "$repo/tools/wine-env.sh"
    trap wine_stop_all EXIT
    wine_display
    wine_machine bench-boomvis
    wine "$tree/bench/boomvis/boomvis_render_bench.exe" \
      "$(wine_path "$tree/boomvis/plugins/vis_boomvis.dll")" "$frames" "$soak" </dev/null 2>/dev/null |
      tr -d '\r'
  )
}

if [ -n "${3:-}" ]; then
  echo "-- x86_64 build, 64-bit Wine --"
  soak_frames=${BOOMVIS_SOAK_FRAMES:-100000}
  run_tree "$3" win64 "${BOOMVIS_BENCH_FRAMES:-2000}" "$soak_frames" | tee "$out/render.txt"
  # The soak: the worst module's frame cost at the end against its start, and whether any
  # module left objects behind.
  awk -v frames="$soak_frames" '
    /^soak / {
      for (i = 1; i <= NF; i++) {
        if ($i == "first") first = $(i + 2)
        if ($i == "last") last = $(i + 2)
        if ($i == "GDI") { gb = $(i + 2); ga = $(i + 4) }
        if ($i == "USER") { ub = $(i + 2); ua = $(i + 4) }
      }
      sub(/,$/, "", ga); sub(/,$/, "", ua)
      ratio = first > 0 ? last / first : 0
      if (ratio >= worst) { worst = ratio; wf = first; wl = last }
      if (ga != gb || ua != ub) grew = 1
      seen = 1
    }
    END {
      if (seen) printf "boomvis soak %d frames a module: frame cost at the end (us), worst module|%s|%s (at the start)|%.2fx|objects do not grow|%s\n",
        frames, wl, wf, worst, grew ? "no" : "yes"
    }' "$out/render.txt" >>"${BENCH_TABLE:-/dev/null}"
fi
if [ -n "${BOOMVIS_BENCH_EMULATED:-}" ] && [ -n "${2:-}" ]; then
  echo "-- i686 build, 32-bit Wine (emulated: these times measure qemu) --"
  run_tree "$2" win32 200
fi
exit 0
