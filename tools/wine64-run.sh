#!/usr/bin/env bash
# Runs a 64-bit Windows program under 64-bit Wine, on a win64 machine: wine64-run.sh PROGRAM
# [ARGS...]. The same machines, networks and variables as wine-run.sh.
export WINE_ARCH=win64
exec "$(dirname "${BASH_SOURCE[0]}")/wine-run.sh" "$@"
