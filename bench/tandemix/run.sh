#!/usr/bin/env bash
# Tandemix's sync, in three parts, each against a floor measured in the same run:
#  - fan-out: a real Tandemix server (x86_64, 64-bit Wine) with 16, 64 and 250 raw members
#    outside Wine (bench/tandemix/SyncMembers.cpp) that stamp each received byte with the monotonic
#    raw clock that Wine's performance counter reads; from the Play press to each member's
#    receipt, in turns with bare Winsock loops in the same machine writing the same byte to as
#    many members (sync_fanout; one over plain sockets, one over sockets that report to a window
#    as Tandemix's do), against one raw write-to-read on the same loopback;
#  - member path: a raw server sends Play to one real Tandemix member with its stand-in player;
#    from the send to the stand-in's receipt of the command, in turns with one raw Winsock
#    message between the same two machines (the floor);
#  - whole group: after the server's Play, the time between the first and the last player
#    receiving the command, for groups of 2, 8 and 16 client machines, each machine with a
#    network of its own: 17 Wine machines share this machine's cores, so it measures the machine.
#   run.sh NATIVE_BUILD WIN32_BUILD [WIN64_BUILD]
# SYNC_BENCH_MEMBERS, SYNC_BENCH_CLIENTS and SYNC_BENCH_PRESSES change the sizes;
# SYNC_BENCH_EMULATED=1 adds the whole group on the i686 build (emulated by qemu here).
# Figures only; never fails a build.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/bench/table.sh"
native=$(mkdir -p "${1:?native build tree}" && cd "$1" && pwd)
presses=${SYNC_BENCH_PRESSES:-10}
groups=${SYNC_BENCH_CLIENTS-2 8 16}
fanout_sizes=${SYNC_BENCH_MEMBERS-16 64 250}
fanout_rounds=${SYNC_BENCH_ROUNDS:-20}
floor_messages=50
results=$(mktemp -d)
members_program="$native/bench/tandemix/sync_members"
mkdir -p "$(dirname "$members_program")"
g++ -std=c++17 -O2 -o "$members_program" "$repo/bench/tandemix/SyncMembers.cpp" || exit 0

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

    start_copy() {  # start_copy MACHINE: the settings, a stand-in player and Tandemix
      on "$1" regedit /S "$(wine_path "$reg")" >/dev/null 2>&1
      on "$1" "$tree/tools/standin/standin.exe" --no-vis --log 'C:\standin.log' --log-times \
        --at "$(($1 * 20)),$((600 + $1 * 10))" >/dev/null 2>&1 &
      on "$1" "$tree/tandemix/Tandemix.exe" >/dev/null 2>&1 &
      drive "$1" wait >/dev/null
    }
    stop_machine() { WINEPREFIX="$WINE_ROOT/machines/$(machine "$1")" wineserver -k 2>/dev/null; }

    if [ "$arch" = win64 ]; then
      # Fan-out: machine 0's Tandemix serves; the raw members live in machine 0's network.
      "$members_program" floor "$floor_messages" >"$results/fanout.floor"
      for size in $fanout_sizes; do
        echo "$label: fan-out to $size raw members..." >&2
        start_copy 0
        drive 0 server >/dev/null
        # Bounded, so that a member that never connects cannot hold the run.
        WINE_MACHINE="$(machine 0)" WINE_ADDRESS="$(address 0)" timeout 600 \
          "$repo/tools/wine-run.sh" "$tree/bench/sync_fanout.exe" 4200 "$size" "$fanout_rounds" 300 \
          >"$results/fanout.$size.stamps" 2>/dev/null &
        local fanout=$!
        WINE_ADDRESS=$(address 0) wine_in_network timeout 600 "$members_program" "$size" \
          "$fanout_rounds" 4096 4200 4201 >"$results/fanout.$size.receipts" 2>/dev/null &
        local members=$!
        wait $fanout
        wait $members
        tr -d '\r' <"$results/fanout.$size.stamps" >"$results/fanout.$size.stamps.txt"
        python3 "$repo/bench/tandemix/fanout.py" "$size" "$results/fanout.$size.stamps.txt" \
          "$results/fanout.$size.receipts" >"$results/fanout.$size" 2>/dev/null
        stop_machine 0
      done

      # Member path: machine 0's raw server sends Play to machine 1's Tandemix, in turns with a
      # raw message to machine 1's receiver.
      echo "$label: the member path..." >&2
      start_copy 1
      WINE_MACHINE="$(machine 1)" WINE_ADDRESS="$(address 1)" timeout 300 \
        "$repo/tools/wine-run.sh" "$tree/bench/socket_floor.exe" receive 4100 "$floor_messages" \
        >"$results/member.floor.log" 2>&1 &
      local receiver=$!
      for _ in $(seq 300); do grep -q '^port' "$results/member.floor.log" 2>/dev/null && break; sleep 0.1; done
      WINE_MACHINE="$(machine 0)" WINE_ADDRESS="$(address 0)" timeout 300 \
        "$repo/tools/wine-run.sh" "$tree/bench/socket_floor.exe" member "$(address 1)" 4100 4096 "$floor_messages" \
        >"$results/member.sends" 2>&1 &
      local sender=$!
      for _ in $(seq 300); do grep -q '^listening' "$results/member.sends" 2>/dev/null && break; sleep 0.1; done
      drive 1 connect "$(address 0)" >/dev/null
      wait $sender
      wait $receiver
      tr -d '\r' <"$results/member.floor.log" | awk '/^messages/ { print $4, $6, $8 }' >"$results/member.floor"
      tr -d '\r' <"$results/member.sends" >"$results/member.sends.txt"
      tr -d '\r' <"$WINE_ROOT/machines/$(machine 1)/drive_c/standin.log" >"$results/member.standin.log"
      python3 "$repo/bench/tandemix/member.py" "$results/member.sends.txt" "$results/member.standin.log" \
        >"$results/member.path" 2>/dev/null
      # What the two player calls before each command cost here, timed alone.
      on 1 "$tree/bench/socket_floor.exe" player-calls 500 2>/dev/null | tr -d '\r' |
        awk '/^player_calls/ { print $3, $5, $7 }' >"$results/member.player"
      stop_machine 0
      stop_machine 1
    fi

    # The floor: machine 0 sends to machine 1, one message every 20 ms.
    echo "$label: measuring the network's floor..." >&2
    on 1 "$tree/bench/socket_floor.exe" receive 4100 "$floor_messages" >"$results/$arch.floor.log" 2>&1 &
    local receiver=$!
    for _ in $(seq 300); do grep -q '^port' "$results/$arch.floor.log" 2>/dev/null && break; sleep 0.1; done
    on 0 "$tree/bench/socket_floor.exe" send "$(address 1)" 4100 "$floor_messages" >/dev/null 2>&1
    wait $receiver
    tr -d '\r' <"$results/$arch.floor.log" | awk '/^messages/ { print $4, $6, $8 }' >"$results/$arch.floor"
    # The same, told of each message by a window message and reading it then, as a member does.
    on 1 "$tree/bench/socket_floor.exe" receive-notified 4100 "$floor_messages" >"$results/$arch.notified.log" 2>&1 &
    receiver=$!
    for _ in $(seq 300); do grep -q '^port' "$results/$arch.notified.log" 2>/dev/null && break; sleep 0.1; done
    on 0 "$tree/bench/socket_floor.exe" send "$(address 1)" 4100 "$floor_messages" >/dev/null 2>&1
    wait $receiver
    tr -d '\r' <"$results/$arch.notified.log" | awk '/^messages/ { print $4, $6, $8 }' >"$results/$arch.notified"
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

echo "== Sync: fan-out, member path and whole group after Play =="
trees=()
[ -n "${3:-}" ] && trees+=("$(cd "$3" && pwd) win64 x86_64")
[ -n "${SYNC_BENCH_EMULATED:-}" ] && trees+=("$(cd "${2:?win32 build tree}" && pwd) win32 i686")
for entry in "${trees[@]}"; do
  read -r tree arch label <<<"$entry"
  run_tree "$tree" "$arch" "$label"
done

if [ -s "$results/fanout.floor" ]; then
  read -r _ ffloor _ _ <"$results/fanout.floor"
  ffloor=$((ffloor / 1000))
  echo
  echo "Fan-out: Tandemix's server (x86_64, 64-bit Wine) writing Play to raw members outside Wine, in"
  echo "turns with bare Winsock loops in the same machine writing to as many; $fanout_rounds presses each."
  echo "Floor: one raw write-to-read on the same loopback, median ${ffloor} us. Microseconds:"
  printf '%8s | %20s %20s | %17s | %20s | %20s | %s\n' members "spread median" "spread max" \
    "press->first" "growth/member" "handler/loop" "ours/bare"
  for size in $fanout_sizes; do
    if [ ! -s "$results/fanout.$size" ]; then
      printf '%8s | (no figures: the run did not finish)\n' "$size"
      bench_row "sync fan-out spread, $size members (us)" - - - "$([ "$size" = 250 ] && echo '<= 10000' || echo '<= 1000')" no
      continue
    fi
    read -r om ox bm bx of bf og bg oh bh nm nx nf ng nh <"$results/fanout.$size"
    printf '%8s | %6s/%-6s/%-6s %6s/%-6s/%-6s | %5s/%-5s/%-5s | %6s/%-6s/%-6s | %6s/%-6s/%-6s | %s\n' \
      "$size" "$om" "$bm" "$nm" "$ox" "$bx" "$nx" "$of" "$bf" "$nf" "$og" "$bg" "$ng" "$oh" "$bh" "$nh" \
      "$(awk -v a="$om" -v b="$bm" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else printf "-" }')"
    goal=""
    case $size in 16) goal=1000 ;; 250) goal=10000 ;; esac
    met=-
    [ -n "$goal" ] && met=$(awk -v a="$om" -v g="$goal" 'BEGIN { print a <= g ? "yes" : "no" }')
    bench_row "sync fan-out spread, $size members (us)" "$om" "$bm (bare loop); $nm (notified)" \
      "$(awk -v a="$om" -v b="$bm" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else printf "-" }')" "${goal:+<= $goal}" "$met"
  done
  echo "(in each column Tandemix's figure, the bare loop's, and the bare loop's over sockets that report"
  echo " to a window as Tandemix's do; spread: last minus first member's receipt; growth: least-squares"
  echo " slope of a member's lag over its place in the list; ours/bare: spread medians)"
  for size in $fanout_sizes; do
    reports=$(sed -n 's/^notified-writable \([0-9]*\).*/\1/p' "$results/fanout.$size.stamps.txt" 2>/dev/null)
    [ -n "$reports" ] && echo "$size members: $reports chances to write reported to the notified loop's window over $fanout_rounds rounds" \
      "(one a socket, when it was registered: none is posted for a send)"
  done
fi
if [ -s "$results/member.path" ] && [ -s "$results/member.floor" ]; then
  read -r mfloor _ _ <"$results/member.floor"
  read -r mmed mmax mquery mgate mcount <"$results/member.path"
  read -r mnotified _ _ <"$results/win64.notified" 2>/dev/null || mnotified=-
  read -r mlookup mquery1 mwindows <"$results/member.player" 2>/dev/null || mlookup=-
  echo
  echo "Member path: a raw server's Play to the stand-in's receipt through one Tandemix member, in turns"
  echo "with one raw message between the same two Wine machines ($mcount commands): median $mmed us"
  echo "(max $mmax) against the floor's median $mfloor us: $((mmed - mfloor)) us over the floor (goal: at"
  echo "most 500). Of it: the send to the player's first version query $mquery us (Tandemix receiving),"
  echo "that query to the command $mgate us (the player gate's two version queries, each a message"
  echo "sent to the player's window and waited for). One raw message between the same machines, read"
  echo "when a window message tells of it (as a member is told of its commands): median $mnotified us."
  echo "Timed alone on the member's machine: a look-up of the player's window by its class $mlookup us"
  echo "(${mwindows:-?} top-level windows), a version query's round trip ${mquery1:-?} us. Each command"
  echo "takes five look-ups (the player check, the gate's own, one in each of its two version reads, the"
  echo "send's) and the gate's two version queries before it goes out, as the player control prescribes."
  bench_row "sync member path, over the floor (us)" "$mmed" "$mfloor (raw message); $mnotified (notified)" "+$((mmed - mfloor)) us" \
    "<= +500 us" "$([ $((mmed - mfloor)) -le 500 ] && echo yes || echo no)"
fi
echo
echo "Whole group (bounded by the machine: every client is a Wine machine of its own on these 2 cores)"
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
for clients in $groups; do
  [ -s "$results/win64.$clients" ] || continue
  read -r median _ <<<"$(spread "$results/win64.$clients")"
  wfloor=$(awk '{ print $1 }' "$results/win64.floor" 2>/dev/null)
  bench_row "sync whole group spread, $clients clients (us; machine-bound)" "$median" "${wfloor:--} (raw message)" \
    "$(awk -v a="$median" -v f="${wfloor:-0}" 'BEGIN { printf f ? "%.1fx" : "-", a / f }')" - -
done
rm -rf "$results"
exit 0
