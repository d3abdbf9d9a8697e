#!/usr/bin/env bash
# farplug's benchmark under Wine: run.sh NATIVE_BUILD WIN32_BUILD [WIN64_BUILD]. The x86_64 build
# under 64-bit Wine gives the figures; the i686 build's follow, marked as emulated (qemu runs
# every 32-bit instruction here, so its times measure the emulator). Never fails a build.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

run_tree() {  # run_tree TREE ARCH
  local tree arch=$2
  tree=$(cd "$1" && pwd) || return 0
  (
    export WINE_ARCH=$arch WINE_ROOT="$tree/wine" WINE_SESSION="bench-farplug-$$"
    source "$repo/tools/wine-env.sh"
    trap wine_stop_all EXIT
    wine_display
    wine_machine bench-farplug
    wine "$tree/bench/farplug/farplug_bench.exe" </dev/null 2>/dev/null | tr -d '\r'
  )
}

echo "== farplug: listing against a bare directory search, and messages through the player =="
if [ -n "${3:-}" ]; then
  echo "-- x86_64 build, 64-bit Wine --"
  run_tree "$3" win64
fi
if [ -z "${FARPLUG_BENCH_SKIP_EMULATED:-}" ]; then
  echo "-- i686 build, 32-bit Wine (emulated: these times measure qemu) --"
  run_tree "$2" win32
fi
exit 0
