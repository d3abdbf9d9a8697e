#!/usr/bin/env bash
# Start spread of a sync group: after the server's Play, the time between the first and the
# last player receiving the command, for groups of 2, 8 and 16 client machines.
# run.sh NATIVE_BUILD WIN32_BUILD; SYNC_BENCH_CLIENTS and SYNC_BENCH_RUNS change the sizes.
set -uo pipefail
win32=$(cd "${2:?win32 build tree}" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINE_ROOT="$win32/wine" WINE_SESSION="bench-sync-$$"
source "$repo/tools/wine-env.sh"
trap wine_stop_all EXIT
wine_display
runs=${SYNC_BENCH_RUNS:-6}
reg="$(mktemp --suffix=.reg)"
# Sync Prompt off on every copy, so that no box waits for a user.
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\quenby\\Tandemix]\r\n"Server"=dword:00000000\r\n"SyncPrompt"=dword:00000000\r\n"SuggestMusic"=dword:00000000\r\n"GradiantTitle"=dword:00000001\r\n"Port"=dword:00001000\r\n' >"$reg"

machine() { echo "bench-$1"; }
address() { echo "10.250.0.$((100 + $1))"; }
on() { local i=$1; shift; WINE_MACHINE="$(machine "$i")" WINE_ADDRESS="$(address "$i")" "$repo/tools/wine-run.sh" "$@"; }
drive() { local i=$1; shift; on "$i" "$win32/tools/tandemix_drive.exe" "$@" | tr -d '\r'; }
rows() { drive 0 status | grep -Ec -- " $1\$"; }
wait_rows() {  # wait_rows STATUS COUNT
  for _ in $(seq 120); do [ "$(rows "$1")" -ge "$2" ] && return 0; sleep 1; done
  echo "gave up waiting for $2 rows \"$1\"" >&2
  return 1
}

echo "Start spread after Play (microseconds between the first and the last player), $runs presses a group"
printf '%8s %10s %10s %10s %16s\n' clients median min max "median/client"
for clients in ${SYNC_BENCH_CLIENTS:-2 8 16}; do
  total=$((clients + 1))
  for ((i = 0; i < total; i++)); do
    on "$i" regedit /S "$(wine_path "$reg")" >/dev/null 2>&1
    on "$i" "$win32/tools/standin/standin.exe" --no-vis --log 'C:\standin.log' --log-times \
      --at "$((i * 20)),$((600 + i * 10))" >/dev/null 2>&1 &
    on "$i" "$win32/sync/app/Tandemix.exe" >/dev/null 2>&1 &
  done
  for ((i = 0; i < total; i++)); do drive "$i" wait >/dev/null; done
  drive 0 server >/dev/null
  for ((i = 1; i < total; i++)); do drive "$i" connect "$(address 0)" >/dev/null; done
  wait_rows Connect "$total" || continue
  drive 0 select 'C:\Music\Together.mp3' >/dev/null
  wait_rows "Music Selected" "$total" || continue
  drive 0 sync >/dev/null
  wait_rows Synchronized "$total" || continue
  for ((r = 1; r <= runs; r++)); do
    drive 0 play >/dev/null  # alternately play and pause, each a command to every player
    if ((r % 2)); then wait_rows Playing "$total"; else wait_rows Paused "$total"; fi
  done
  # Each player's times of the commands after the synchronising seek, one column per press.
  for ((i = 0; i < total; i++)); do
    tr -d '\r' <"$WINE_ROOT/machines/$(machine "$i")/drive_c/standin.log" |
      awk '/ msg 1024 0 106 / { n = 0; next }
           / msg 273 4004[56] 0 0$/ { sub("@", "", $1); t[++n] = $1 }
           END { for (j = 1; j <= n; j++) printf "%s ", t[j]; print "" }'
  done | awk -v runs="$runs" -v clients="$clients" '
    { for (j = 1; j <= NF && j <= runs; j++) { t = $j + 0
        if (!(j in lo) || t < lo[j]) lo[j] = t
        if (!(j in hi) || t > hi[j]) hi[j] = t } }
    END {
      n = 0
      for (j = 1; j <= runs; j++) if (j in lo) spread[++n] = hi[j] - lo[j]
      for (a = 1; a <= n; a++) for (b = a + 1; b <= n; b++) if (spread[b] < spread[a]) { t = spread[a]; spread[a] = spread[b]; spread[b] = t }
      median = n % 2 ? spread[(n + 1) / 2] : (spread[n / 2] + spread[n / 2 + 1]) / 2
      printf "%8d %10d %10d %10d %16.0f\n", clients, median, spread[1], spread[n], median / (clients + 1)
    }'
  for ((i = 0; i < total; i++)); do WINEPREFIX="$WINE_ROOT/machines/$(machine "$i")" wineserver -k 2>/dev/null; done
done
rm -f "$reg"
