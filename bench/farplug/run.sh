#!/usr/bin/env bash
# Runs farplug's benchmark under Wine: run.sh NATIVE_BUILD WIN32_BUILD (only the second is used).
# Prints figures; never fails a build.
set -uo pipefail
win32=$(cd "${2:?win32 build tree}" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINE_ROOT="${WINE_ROOT:-$win32/wine}"
export WINE_SESSION="bench-$$"
source "$repo/tools/wine-env.sh"
trap wine_stop_all EXIT
wine_display
wine_machine default
echo "== farplug benchmark =="
wine "$win32/bench/farplug/farplug_bench.exe" </dev/null 2>/dev/null
exit 0
