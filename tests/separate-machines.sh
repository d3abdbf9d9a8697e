#!/usr/bin/env bash
# Two Wine prefixes are two machines: a player window on one is invisible from the other.
set -euo pipefail
win32=${1:?win32 build tree}
run=$(dirname "${BASH_SOURCE[0]}")/../tools/wine-run.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# The log of an earlier run would say "ready" before this player is.
rm -f "$win32/wine/machines/alpha/drive_c/standin.log"
WINE_MACHINE=alpha "$run" "$win32/tools/standin/standin.exe" --no-vis --log 'C:\standin.log' >/dev/null 2>&1 &
player=$!
ready=0
for _ in $(seq 600); do
  grep -qs '^ready' "$win32/wine/machines/alpha/drive_c/standin.log" && { ready=1; break; }
  sleep 0.1
done
if [ "$ready" != 1 ]; then echo "FAIL: alpha's player never became ready"; exit 1; fi

no_player="$win32/tandemix/tests/tandemix_player_tests.exe --gtest_filter=WinAmpWithPlayer.NoPlayerWindow"
status=0
if WINE_MACHINE=beta "$run" $no_player >"$log" 2>&1; then
  echo "beta does not see alpha's player: ok"
else
  echo "FAIL: beta sees a player window"; cat "$log"; status=1
fi
if WINE_MACHINE=alpha "$run" $no_player >"$log" 2>&1; then
  echo "FAIL: alpha does not see its own player"; cat "$log"; status=1
else
  echo "alpha sees its own player: ok"
fi
kill "$player" 2>/dev/null || true
WINEPREFIX="$win32/wine/machines/alpha" wineserver -k 2>/dev/null || true
exit $status
