#!/usr/bin/env bash
# farpad on one machine drives the player on another: farplug loaded by the stand-in player on
# the first machine, farpad on the second with the first's address as its host.
set -uo pipefail
win32=$(cd "${1:?win32 build tree}" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/tools/wine-env.sh"
wine_display

names=(farpad-player farpad-remote)
addresses=(10.250.0.52 10.250.0.53)
client_key='HKCU\Software\Quorvik Software\Farcontrol\Client'
failures=0

on() { local i=$1; shift; WINE_MACHINE="${names[$i]}" WINE_ADDRESS="${addresses[$i]}" "$repo/tools/wine-run.sh" "$@"; }
pad() { on 1 "$win32/tools/farpad_drive.exe" "$@" | tr -d '\r'; }
player_log() { tr -d '\r' <"$WINE_ROOT/machines/${names[0]}/drive_c/standin.log" 2>/dev/null; }
check() {  # check WHAT COMMAND...: the command must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
logged() {  # logged LINE-PREFIX: the player received it, within the patience of an emulator
  for _ in $(seq 60); do player_log | grep -q "^$1" && return 0; sleep 1; done
  return 1
}
cleanup() {
  for i in 0 1; do WINEPREFIX="$WINE_ROOT/machines/${names[$i]}" wineserver -k 2>/dev/null; done
}
trap cleanup EXIT

on 0 cmd /c del 'C:\standin.log' >/dev/null 2>&1
on 0 "$win32/tools/standin/standin.exe" --no-vis --log 'C:\standin.log' \
  --plugins "$(wine_path "$win32/farplug/plugins")" --file 'C:\Music\Far Away.mp3' >/dev/null 2>&1 &
on 1 reg delete "$client_key" /f >/dev/null 2>&1
on 1 reg add "$client_key" /v Host /t REG_SZ /d "${addresses[0]}" /f >/dev/null 2>&1
check "the player's farplug serves" logged "gen initialize gen_farplug.dll 0"
on 1 "$win32/farpad/farpad.exe" >/dev/null 2>&1 &

check "farpad reaches the other machine's player" pad wait-status Stopped
check "farpad's poll arrives there" logged "msg 1024 0 104 0"
pad click play
check "the Play button's command arrives" logged "msg 273 40045 0 0"
check "farpad shows the player playing" pad wait-status Playing
pad click stop
check "farpad shows the player stopped" pad wait-status Stopped

echo "$failures failures"
[ "$failures" -eq 0 ]
