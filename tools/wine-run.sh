#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh PROGRAM [ARGS...] (32-bit Wine unless WINE_ARCH
# is win64, see wine64-run.sh).
# WINE_MACHINE picks the machine (prefix, default "default"); WINE_ROOT holds the machines;
# WINE_ADDRESS (10.250.0.N) gives the machine a network of its own with that address;
# WINE_SCREEN=1 declares a test that owns its machine's screen (see wine_claim_screen).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
wine_display
wine_machine "${WINE_MACHINE:-default}"
wine_claim_screen "${WINE_MACHINE:-default}"
# The screen lock is this script's alone: a program that outlives the run must not hold it.
wine_in_network wine "$@" 7>&-
