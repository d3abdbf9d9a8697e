#!/usr/bin/env bash
# Runs the native suite and the Windows suite (under Wine), prints both CTest summaries,
# and fails when either fails: run-tests.sh NATIVE_BUILD WIN32_BUILD (either may be "").
# CTEST_ARGS adds CTest options to both runs, for example CTEST_ARGS="-R farpad".
# WINE_ARCH=win64 runs the Windows suite of the x86_64 tree on win64 machines instead.
# Every Wine machine of the run has a virtual display of its own (WINE_DISPLAY_PER_MACHINE=0
# puts them all on one display, the caller's when DISPLAY is set, to watch a test; tests that
# read pixels then refuse to run).
set -uo pipefail
native=${1:-}
win32=${2:-}
jobs=${JOBS:-$(nproc)}
status=0

if [ -n "$native" ]; then
  echo "== native tests =="
  ctest --test-dir "$native" --output-on-failure -j "$jobs" ${CTEST_ARGS:-} || status=1
fi

if [ -n "$win32" ]; then
  echo "== Windows tests under Wine =="
  export WINE_ROOT="$(cd "$win32" && pwd)/wine"
  export WINE_SESSION="run-$$"
  export WINE_DISPLAY_PER_MACHINE=${WINE_DISPLAY_PER_MACHINE:-1}
  source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
  trap wine_stop_all EXIT
  wine_display
  (wine_machine default)
  # Per machine, a program started other than through the runner finds no display to use.
  if wine_per_machine; then
    env -u DISPLAY ctest --test-dir "$win32" --output-on-failure -j "$jobs" ${CTEST_ARGS:-} || status=1
  else
    ctest --test-dir "$win32" --output-on-failure -j "$jobs" ${CTEST_ARGS:-} || status=1
  fi
fi

exit $status
