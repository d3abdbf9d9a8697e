#!/usr/bin/env bash
# Start spread of a sync group: after the server's Play, the time between the first and the last
# player receiving the command, for groups of 2, 8 and 16 client machines, each machine with a
# network of its own, against the floor of that network: the one-way time of one raw Winsock
# message between two of the same machines, measured in the same run.
#   run.sh NATIVE_BUILD WIN32_BUILD [WIN64_BUILD]
# The x86_64 build under 64-bit Wine gives the figures; the i686 build's follow, marked as
# emulated. SYNC_BENCH_CLIENTS and SYNC_BENCH_PRESSES change the sizes; SYNC_BENCH_SKIP_EMULATED
# leaves the i686 build out. Figures only; never fails a build.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
presses=${SYNC_BENCH_PRESSES:-10}
groups=${SYNC_BENCH_CLIENTS:-2 8 16}
floor_messages=50
results=$(mktemp -d)

# One tree's run, in a subshell of its own: run_tree TREE ARCH LABEL
run_tree() {
  local tree=$1 arch=$2 label=$3
  (
    export WINE_ARCH=$arch WINE_ROOT="$tree/wine" WINE_SESSION="bench-sync-$$-$arch"
    source "$repo/tools/wine-env.sh"
    trap wine_stop_all EXIT
    wine_display
    reg="$(mktemp --suffix=.reg)"
    # Sync Prompt off on every copy, so that no box waits for a user.
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\quenby\\Tandemix]\r\n"Server"=dword:00000000\r\n"SyncPrompt"=dword:00000000\r\n"SuggestMusic"=dword:00000000\r\n"GradiantTitle"=dword:00000001\r\n"Port"=dword:00001000\r\n' >"$reg"

    machine() { echo "bench-$1"; }
    address() { echo "10.250.0.$((100 + $1))"; }
    on() { local i=$1; shift; WINE_MACHINE="$(machine "$i")" WINE_ADDRESS="$(address "$i")" "$repo/tools/wine-run.sh" "$@"; }
    drive() { local i=$1; shift; on "$i" "$tree/tools/tandemix_drive.exe" "$@" | tr -d '\r'; }
    rows() { drive 0 status | grep -Ec -- " $1\$"; }
    wait_rows() {  # wait_rows STATUS COUNT
      for _ in $(seq 240); do [ "$(rows "$1")" -ge "$2" ] && return 0; sleep 0.5; done
      echo "gave up waiting for $2 rows \"$1\"" >&2
      return 1
    }

    # The floor: machine 0 sends to machine 1, one message every 20 ms.
    echo "$label: measuring the network's floor..." >&2
    on 1 "$tree/bench/socket_floor.exe" receive 4100 "$floor_messages" >"$results/$arch.floor.log" 2>&1 &
    local receiver=$!
    for _ in $(seq 300); do grep -q '^port' "$results/$arch.floor.log" 2>/dev/null && break; sleep 0.1; done
    on 0 "$tree/bench/socket_floor.exe" send "$(address 1)" 4100 "$floor_messages" >/dev/null 2>&1
    wait $receiver
    tr -d '\r' <"$results/$arch.floor.log" | awk '/^messages/ { print $4, $6, $8 }' >"$results/$arch.floor"
    for i in 0 1; do WINEPREFIX="$WINE_ROOT/machines/$(machine "$i")" wineserver -k 2>/dev/null; done

    for clients in $groups; do
      echo "$label: a group of $clients clients..." >&2
      local total=$((clients + 1)) i r
      for ((i = 0; i < total; i++)); do
        on "$i" regedit /S "$(wine_path "$reg")" >/dev/null 2>&1
        on "$i" "$tree/tools/standin/standin.exe" --no-vis --log 'C:\standin.log' --log-times \
          --at "$((i * 20)),$((600 + i * 10))" >/dev/null 2>&1 &
        on "$i" "$tree/tandemix/Tandemix.exe" >/dev/null 2>&1 &
      done
      for ((i = 0; i < total; i++)); do drive "$i" wait >/dev/null; done
      drive 0 server >/dev/null
      # One after another, so that the server's connection list is in machine order.
      for ((i = 1; i < total; i++)); do drive "$i" connect "$(address 0)" >/dev/null; wait_rows Connect "$((i + 1))"; done
      if wait_rows Connect "$total" && drive 0 select 'C:\Music\Together.mp3' >/dev/null &&
         wait_rows "Music Selected" "$total" && drive 0 sync >/dev/null && wait_rows Synchronized "$total"; then
        for ((r = 1; r <= presses; r++)); do
          drive 0 play >/dev/null  # alternately play and pause, each a command to every player
          if ((r % 2)); then wait_rows Playing "$total"; else wait_rows Paused "$total"; fi
        done
        # Each player's times of the commands after the synchronising seek, one line per
        # machine in connection order, one column per press.
        for ((i = 0; i < total; i++)); do
          tr -d '\r' <"$WINE_ROOT/machines/$(machine "$i")/drive_c/standin.log" |
            awk '/ msg 1024 0 106 / { n = 0; next }
                 / msg 273 4004[56] 0 0$/ { sub("@", "", $1); t[++n] = $1 }
                 END { for (j = 1; j <= n; j++) printf "%s ", t[j]; print "" }'
        done >"$results/$arch.$clients"
      fi
      for ((i = 0; i < total; i++)); do WINEPREFIX="$WINE_ROOT/machines/$(machine "$i")" wineserver -k 2>/dev/null; done
    done
    rm -f "$reg"
  )
}

# Spread figures of one group: "median min max delays" where delays are each machine's median
# lag behind the first player, in connection order (the server's own copy first).
spread() {  # spread FILE
  awk -v presses="$presses" '
    { m = NR; for (j = 1; j <= NF && j <= presses; j++) { t[m, j] = $j + 0; if (j > n) n = j } }
    function median(a, k,    x, y, s) {
      for (x = 1; x <= k; x++) for (y = x + 1; y <= k; y++) if (a[y] < a[x]) { s = a[x]; a[x] = a[y]; a[y] = s }
      return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    END {
      if (n == 0) exit
      for (j = 1; j <= n; j++) {
        lo = hi = t[1, j]
        for (i = 2; i <= m; i++) { if (t[i, j] < lo) lo = t[i, j]; if (t[i, j] > hi) hi = t[i, j] }
        first[j] = lo; s[j] = hi - lo
      }
      min = max = s[1]
      for (j = 2; j <= n; j++) { if (s[j] < min) min = s[j]; if (s[j] > max) max = s[j] }
      printf "%d %d %d ", median(s, n), min, max
      for (i = 1; i <= m; i++) {
        for (j = 1; j <= n; j++) lag[j] = t[i, j] - first[j]
        printf "%d%s", median(lag, n), i < m ? "," : "\n"
      }
    }' "$1"
}

echo "== Sync start spread after Play: last minus first player, $presses presses a group =="
trees=()
[ -n "${3:-}" ] && trees+=("$(cd "$3" && pwd) win64 x86_64")
[ -z "${SYNC_BENCH_SKIP_EMULATED:-}" ] && trees+=("$(cd "${2:?win32 build tree}" && pwd) win32 i686")
for entry in "${trees[@]}"; do
  read -r tree arch label <<<"$entry"
  run_tree "$tree" "$arch" "$label"
done

printf '\n%-7s | %-44s | %s\n' "" "x86_64 build, 64-bit Wine (microseconds)" "i686 build, emulated (microseconds)"
printf '%-7s | %8s %8s %8s %8s %8s | %8s %8s %8s %8s %8s\n' clients median min max floor "x floor" \
  median min max floor "x floor"
for clients in $groups; do
  line=$(printf '%-7s |' "$clients")
  for arch in win64 win32; do
    floor=$(awk '{ print $1 }' "$results/$arch.floor" 2>/dev/null)
    figures=""
    [ -s "$results/$arch.$clients" ] && figures=$(spread "$results/$arch.$clients")
    if [ -n "$figures" ]; then
      read -r median min max _ <<<"$figures"
      line+=$(awk -v a="$median" -v b="$min" -v c="$max" -v f="${floor:-0}" \
        'BEGIN { printf " %8d %8d %8d %8s %8s", a, b, c, f ? f : "-", f ? sprintf("%.1fx", a / f) : "-" }')
    else
      line+=$(printf ' %8s %8s %8s %8s %8s' - - - "${floor:--}" -)
    fi
    [ $arch = win64 ] && line+=" |"
  done
  echo "$line"
done
for arch in win64 win32; do
  [ -s "$results/$arch.floor" ] || continue
  read -r fmed fmin fmax <"$results/$arch.floor"
  echo
  echo "$([ $arch = win64 ] && echo x86_64 || echo "i686 (emulated)"): floor, one raw Winsock message between two machines: median $fmed, min $fmin, max $fmax us ($floor_messages messages)"
  for clients in $groups; do
    [ -s "$results/$arch.$clients" ] || continue
    echo "  $clients clients, each player's median lag behind the first, in connection order (server's own copy first):"
    echo "    $(spread "$results/$arch.$clients" | awk '{ print $4 }' | tr ',' ' ')"
  done
done
echo
echo "Goal: median spread of at most 1 ms at 16 clients, on the x86_64 build."
rm -rf "$results"
exit 0
