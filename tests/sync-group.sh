#!/usr/bin/env bash
# A sync group end to end: three machines, each with its own network, stand-in player and
# Tandemix; the server's commands reach every player, reports come back, chat goes round,
# a sound change reaches one client only, and Kick removes that client.
set -uo pipefail
win32=$(cd "${1:?win32 build tree}" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/tools/wine-env.sh"
wine_display

names=(group-server group-client1 group-client2)
addresses=(10.250.0.41 10.250.0.42 10.250.0.43)
music='C:\Music\Together.mp3'
failures=0

on() { local i=$1; shift; WINE_MACHINE="${names[$i]}" WINE_ADDRESS="${addresses[$i]}" "$repo/tools/wine-run.sh" "$@"; }
drive() { local i=$1; shift; on "$i" "$win32/tools/tandemix_drive.exe" "$@" | tr -d '\r'; }
player_log() { cat "$WINE_ROOT/machines/${names[$1]}/drive_c/standin.log" 2>/dev/null | tr -d '\r'; }
check() {  # check WHAT COMMAND...: the command must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
# Waits until the machine's status output matches the extended pattern.
status_matches() {
  local i=$1 pattern=$2 out
  for _ in $(seq 40); do
    out=$(drive "$i" status)
    grep -Eq -- "$pattern" <<<"$out" && return 0
    sleep 1
  done
  echo "$out" >&2
  return 1
}
rows_with() { [ "$(drive 0 status | grep -Ec -- "$1")" -eq "$2" ]; }
# The player received these lines in this order after the line matching START.
log_in_order() {
  local i=$1; shift
  player_log "$i" | awk -v want="$(printf '%s\n' "$@")" '
    BEGIN { n = split(want, w, "\n"); k = 1 }
    k <= n && index($0, w[k]) == 1 { k++ }
    END { exit k <= n }'
}
cleanup() {
  for i in 0 1 2; do WINEPREFIX="$WINE_ROOT/machines/${names[$i]}" wineserver -k 2>/dev/null; done
}
trap cleanup EXIT

for i in 0 1 2; do
  on "$i" reg delete 'HKCU\Software\quenby\Tandemix' /f >/dev/null 2>&1
  on "$i" "$win32/tools/standin/standin.exe" --no-vis --log 'C:\standin.log' >/dev/null 2>&1 &
  on "$i" "$win32/tandemix/Tandemix.exe" >/dev/null 2>&1 &
done
for i in 0 1 2; do drive "$i" wait >/dev/null; done

drive 0 server
drive 1 connect "${addresses[0]}"
drive 2 connect "${addresses[0]}"
check "three rows, one per copy" status_matches 0 "${addresses[2]} .*Connect"
check "server row first" rows_with "^  ${addresses[0]} " 1

drive 1 chat "hello from client1"
for i in 0 1 2; do check "chat reaches ${names[$i]}" status_matches "$i" "chat: ${addresses[1]}: hello from client1"; done

drive 0 select "$music"
for i in 0 1 2; do
  check "${names[$i]} plays the selected file" status_matches 0 "${addresses[$i]} .*Music Selected"
  check "${names[$i]} playlist emptied then loaded" log_in_order "$i" "event clear" "event add $music"
done

drive 0 sync
drive 1 confirm
drive 2 confirm
for i in 0 1 2; do
  check "${names[$i]} synchronized" status_matches 0 "${addresses[$i]} .*Synchronized"
  check "${names[$i]} stopped, started, paused, rewound" log_in_order "$i" "event add $music" \
    "msg 273 40047 0 0" "msg 273 40045 0 0" "msg 273 40046 0 0" "msg 1024 0 106 0"
done

drive 0 play
for i in 0 1 2; do
  check "${names[$i]} playing" status_matches 0 "${addresses[$i]} .*Playing"
  check "${names[$i]} resumed" log_in_order "$i" "msg 1024 0 106 0" "msg 273 40045 0 0"
done

drive 0 stop
for i in 0 1 2; do check "${names[$i]} stopped" status_matches 0 "${addresses[$i]} .*Stopped"; done

drive 0 select-row 1
drive 0 volume 30
check "client1's row shows the change" status_matches 0 "${addresses[1]} +70% +Center +Sound Changed"
check "client2 untouched" rows_with "^  ${addresses[2]} +100% +Center +Stopped" 1
check "server untouched" rows_with "^  ${addresses[0]} +100% +Center +Stopped" 1

drive 0 kick
check "client1 disconnected" status_matches 1 "\[Not Connected\]"
check "client1 has no row" rows_with "^  ${addresses[1]} " 0
check "client2 still connected" status_matches 2 "Connected to ${addresses[0]}"

echo "$failures failures"
[ "$failures" -eq 0 ]
