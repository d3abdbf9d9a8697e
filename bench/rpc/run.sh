#!/usr/bin/env bash
# RemoteControl benchmark: our RPC runtime against the platform's (Wine's rpcrt4, with stubs that
# Wine's IDL compiler makes from our IDL), both as 64-bit Windows programs under the same 64-bit
# Wine, on loopback inside one machine. Our client calls both servers, and both clients call our
# server; RemoteSendMessage and RemoteGetFileList (1,000 names) with 1 and 20 clients. A bare
# client calls our server too (rpc_bench ... bare: one encoded request written, the reply read,
# nothing else): the least any client can cost, so its figure over the platform client's is the
# most that any client could gain here. The five pairings of a figure run in turns, round after
# round (the order reversed every other round), so that the load of the moment falls on all
# alike; each figure is the median of its rounds.
# Then the list for one client once more in a network whose loopback route acknowledges at once
# (no delayed ACKs): the platform's server leaves Nagle's algorithm on, so the later fragments of
# its reply wait for the client's delayed acknowledgement of the first (about 40 ms on Linux).
#   run.sh NATIVE_BUILD WIN32_BUILD WIN64_BUILD
# RPC_BENCH_SECONDS (1) and RPC_BENCH_ROUNDS (5) change the sizes; RPC_BENCH_EMULATED=1 adds our
# own i686 client and server under 32-bit Wine (emulated by qemu here). Figures only; never fails.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/bench/table.sh"
win32=$(cd "${2:?win32 build tree}" && pwd)
win64=$(cd "${3:?win64 build tree}" && pwd)
seconds=${RPC_BENCH_SECONDS:-1}
rounds=${RPC_BENCH_ROUNDS:-5}
names=1000
work=$(mktemp -d)

our_server=rpc/tests/rpc_test_server.exe
our_client=bench/rpc_bench.exe
peer=$win64/rpc/tests/platform/RemoteControlPeer.exe.so
for f in "$win64/$our_server" "$win64/$our_client" "$peer"; do
  [ -e "$f" ] || { echo "rpc benchmark: $f is not built"; exit 0; }
done

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_port() {  # wait_port LOG PID: the port a server announced
  for _ in $(seq 600); do
    if grep -q '^port ' "$1" 2>/dev/null; then sed -n 's/^port \([0-9]*\).*/\1/p' "$1" | tr -d '\r' | head -1; return 0; fi
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  echo "a server did not start: $(cat "$1")" >&2
  return 1
}

# Wine's own server now and then stops answering a connection under sustained load (its receive
# thread misses a wake-up); such a run is abandoned after a minute and made again, up to 3 times.
measure() {  # measure CLIENT-COMMAND... -> "calls/s median p99 client-cpu-per-call"
  local attempt out
  for attempt in 1 2 3; do
    if out=$(timeout 60 "$@" </dev/null 2>/dev/null | tr -d '\r' | grep '^calls_per_second'); then
      echo "$out" | awk '{ print $2, $4, $6, ($10 == "" ? "nan" : $10) }'
      return 0
    fi
    echo "  (a run stalled or failed: $*; again)" >&2
  done
  echo "nan nan nan nan"
}

# One session of a tree's machine: servers started, clients measured, everything stopped.
session() {  # session TREE ARCH FUNCTION [SESSION-TAG]
  (
    export WINE_ARCH=$2 WINE_ROOT="$1/wine" WINE_SESSION="bench-rpc-$$-$2-${4:-main}"
    source "$repo/tools/wine-env.sh"
    trap wine_stop_all EXIT
    wine_display
    wine_machine bench-rpc
    "$3" "$1"
  )
}

start_servers() {  # sets our_port and platform_port
  local tree=$1 pid
  our_port=$(free_port)
  wine "$tree/$our_server" "$our_port" "$names" >"$work/our-server.log" 2>&1 &
  pid=$!
  wait_port "$work/our-server.log" $pid >/dev/null || return 1
  platform_port=$(free_port)
  wine "$peer" server "$platform_port" "$names" >"$work/platform-server.log" 2>&1 &
  pid=$!
  wait_port "$work/platform-server.log" $pid >/dev/null || return 1
}

run_pair() {  # run_pair TREE PROCEDURE CLIENTS CLIENT SERVER OUTFILE
  local tree=$1 procedure=$2 clients=$3 client=$4 server=$5 port
  port=$our_port
  [ "$server" = platform ] && port=$platform_port
  if [ "$client" = ours ]; then
    read -r rate median p99 cpu < <(measure wine "$tree/$our_client" 127.0.0.1 "$port" "$procedure" "$clients" "$seconds" $names)
  elif [ "$client" = bare ]; then
    read -r rate median p99 cpu < <(measure wine "$tree/$our_client" 127.0.0.1 "$port" "$procedure" "$clients" "$seconds" $names bare)
  else
    read -r rate median p99 cpu < <(measure wine "$peer" bench 127.0.0.1 "$port" "$procedure" "$clients" "$seconds" $names)
  fi
  echo "$procedure $clients $client $server $rate $median $p99 $cpu" >>"$6"
}

x86_64_runs() {
  local tree=$1 round procedure clients pairs pair
  start_servers "$tree" || return 0
  for ((round = 1; round <= rounds; round++)); do
    echo "  round $round of $rounds..." >&2
    pairs="ours:ours ours:platform platform:ours platform:platform bare:ours"
    ((round % 2)) || pairs="bare:ours platform:platform platform:ours ours:platform ours:ours"
    for procedure in 0 1; do
      for clients in 1 20; do
        for pair in $pairs; do
          run_pair "$tree" $procedure $clients "${pair%%:*}" "${pair##*:}" "$work/x86_64"
        done
      done
    done
  done
}

# The list for one client, our client against both servers, in turns, in a network of its own
# whose loopback routes acknowledge every segment at once.
quick_ack_runs() {
  local tree=$1 round pairs pair
  start_servers "$tree" || return 0
  for ((round = 1; round <= rounds; round++)); do
    pairs="ours:ours ours:platform"
    ((round % 2)) || pairs="ours:platform ours:ours"
    for pair in $pairs; do run_pair "$tree" 1 1 "${pair%%:*}" "${pair##*:}" "$work/quickack"; done
  done
}

i686_runs() {
  local tree=$1 port pid procedure clients
  port=$(free_port)
  wine "$tree/$our_server" "$port" "$names" >"$work/our-server-i686.log" 2>&1 &
  pid=$!
  wait_port "$work/our-server-i686.log" $pid >/dev/null || return 0
  for procedure in 0 1; do
    for clients in 1 20; do
      read -r rate median p99 cpu < <(measure wine "$tree/$our_client" 127.0.0.1 "$port" $procedure $clients "$seconds" $names)
      echo "$procedure $clients ours ours $rate $median $p99" >>"$work/i686"
    done
  done
}

echo "== RemoteControl: our RPC runtime against the platform's =="
echo "measuring the x86_64 builds under 64-bit Wine ($rounds rounds of ${seconds} s a figure)..."
: >"$work/x86_64"
session "$win64" win64 x86_64_runs
: >"$work/quickack"
namespace="bench-rpc-quickack-$$"
if ip netns add "$namespace" 2>/dev/null; then
  echo "measuring the list for one client with delayed ACKs off..."
  ip netns exec "$namespace" ip link set lo up
  for route in 127.0.0.1 127.0.0.0/8; do
    ip netns exec "$namespace" ip route replace local "$route" dev lo table local proto kernel \
      scope host src 127.0.0.1 quickack 1
  done
  export -f session quick_ack_runs start_servers run_pair measure free_port wait_port
  export repo work names seconds rounds our_server our_client peer
  ip netns exec "$namespace" bash -c "session '$win64' win64 quick_ack_runs quickack"
  ip netns del "$namespace"
fi
: >"$work/i686"
if [ -n "${RPC_BENCH_EMULATED:-}" ] && [ -e "$win32/$our_client" ]; then
  echo "measuring the i686 builds under 32-bit Wine (emulated)..."
  session "$win32" win32 i686_runs
fi

awk -v names="$names" -v table="${BENCH_TABLE:-}" '
  function median(list,    n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n == 0 ? "nan" : (n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2)
  }
  FILENAME ~ /x86_64$/ { k = $1 SUBSEP $2 SUBSEP $3 SUBSEP $4; rl[k] = rl[k] " " $5; ml[k] = ml[k] " " $6; pl[k] = pl[k] " " $7; cl[k] = cl[k] " " $8; next }
  FILENAME ~ /quickack$/ { k = $4; qr[k] = qr[k] " " $5; qm[k] = qm[k] " " $6; next }
  { er[$1, $2] = $5; em[$1, $2] = $6 }
  function name(proc) { return proc == 0 ? "RemoteSendMessage" : "RemoteGetFileList" }
  function ratio(a, b) { return (b > 0 && a == a + 0) ? sprintf("%5.2fx", a / b) : "   -  " }
  function row(measure, ours, base, r, goal, met) {
    if (table != "") printf "%s|%s|%s|%s|%s|%s\n", measure, ours, base, r, goal, met >> table
  }
  function table_of(title, fixed, against,    proc, c, k1, k2) {
    printf "\n%s\n", title
    printf "%-18s %3s | %9s %9s %6s | %8s %8s %6s | %8s %8s %6s | %9s %8s\n", "procedure", "cl",
           "ours /s", "platf /s", "ratio", "ours med", "platf med", "ratio", "ours p99", "platf p99",
           "ratio", "i686 /s", "i686 med"
    for (proc = 0; proc <= 1; proc++) for (c = 1; c <= 20; c += 19) {
      if (against) { k1 = proc SUBSEP c SUBSEP "ours" SUBSEP fixed; k2 = proc SUBSEP c SUBSEP "platform" SUBSEP fixed }
      else { k1 = proc SUBSEP c SUBSEP fixed SUBSEP "ours"; k2 = proc SUBSEP c SUBSEP fixed SUBSEP "platform" }
      r1 = median(rl[k1]); r2 = median(rl[k2]); m1 = median(ml[k1]); m2 = median(ml[k2]); p1 = median(pl[k1]); p2 = median(pl[k2])
      printf "%-18s %3d | %9.0f %9.0f %6s | %6.0fus %6.0fus %6s | %6.0fus %6.0fus %6s | %9s %8s\n",
             name(proc), c, r1, r2, ratio(r1, r2), m1, m2, ratio(m1, m2), p1, p2, ratio(p1, p2),
             ((proc, c) in er) ? sprintf("%.0f", er[proc, c]) : "-",
             ((proc, c) in em) ? sprintf("%.0fus", em[proc, c]) : "-"
      if (against) {
        met = (r2 > 0 && r1 / r2 >= 1.5 && m1 < m2 && p1 < p2) ? "yes" : "no"
        rb = median(rl[proc SUBSEP c SUBSEP "bare" SUBSEP fixed])
        row(sprintf("RPC client %s, %d client%s (calls/s; med, p99 us)", name(proc), c, c > 1 ? "s" : ""),
            sprintf("%.0f; %.0f, %.0f", r1, m1, p1),
            sprintf("%.0f; %.0f, %.0f (platform client); bare client %.0f/s: at most %.2fx", r2, m2, p2, rb, r2 > 0 ? rb / r2 : 0),
            ratio(r1, r2), ">= 1.5x, med and p99 lower", met)
      } else if (c == 20) {
        row(sprintf("RPC server %s p99, 20 clients (us)", name(proc)), sprintf("%.0f", p1),
            sprintf("%.0f (platform server)", p2), ratio(p1, p2), "lower", p1 < p2 ? "yes" : "no")
      } else if (proc == 1) {
        row("RPC server RemoteGetFileList, 1 client (calls/s)", sprintf("%.0f", r1),
            sprintf("%.0f (platform server)", r2), ratio(r1, r2), "- (Nagle, below)", "-")
      }
    }
  }
  END {
    table_of("Servers: our client calls our server and the platform'\''s (x86_64, 64-bit Wine)", "ours", 0)
    table_of("Clients: our client and the platform'\''s call our server (x86_64, 64-bit Wine)", "ours", 1)
    printf "\nThe bare client against our server: the least a call can cost any client on this server here;\n"
    printf "and each client'\''s own processor time a call (its process, every thread, user and kernel)\n"
    printf "%-18s %3s | %9s %8s %8s | %14s | %9s | %22s\n", "procedure", "cl", "bare /s", "median", "p99",
           "bare/platform", "ours/bare", "cpu us: ours/platf/bare"
    for (proc = 0; proc <= 1; proc++) for (c = 1; c <= 20; c += 19) {
      kb = proc SUBSEP c SUBSEP "bare" SUBSEP "ours"; rb = median(rl[kb])
      ko = proc SUBSEP c SUBSEP "ours" SUBSEP "ours"; kp = proc SUBSEP c SUBSEP "platform" SUBSEP "ours"
      r1 = median(rl[ko]); r2 = median(rl[kp])
      printf "%-18s %3d | %9.0f %6.0fus %6.0fus | %14s | %9s | %6.0f/%6.0f/%-8.0f\n", name(proc), c, rb,
             median(ml[kb]), median(pl[kb]), ratio(rb, r2), ratio(r1, rb), median(cl[ko]), median(cl[kp]), median(cl[kb])
    }
    printf "(bare/platform: the most any client can gain over the platform'\''s on this server: the server'\''s own\n"
    printf " work and its trips to Wine'\''s server stay in every call; ours/bare: what our runtime keeps of it.\n"
    printf " Our client'\''s steps beyond the bare one: it assembles and decodes the reply, and before a call on a\n"
    printf " connection that has not answered in the last 20 ms it asks whether the server closed it meanwhile (a\n"
    printf " restarted player): one select, three trips to Wine'\''s server, which back-to-back calls skip)\n"
    printf "\nFor reference, the platform'\''s client calling its own server:\n"
    for (proc = 0; proc <= 1; proc++) for (c = 1; c <= 20; c += 19) {
      k = proc SUBSEP c SUBSEP "platform" SUBSEP "platform"
      printf "%-18s %3d | %9.0f /s | median %6.0fus | p99 %6.0fus\n", name(proc), c, median(rl[k]), median(ml[k]), median(pl[k])
    }
    if ("ours" in qr) {
      r1 = median(qr["ours"]); r2 = median(qr["platform"]); m1 = median(qm["ours"]); m2 = median(qm["platform"])
      printf "\nRemoteGetFileList, 1 client, our client, with delayed ACKs off on loopback: our server %.0f /s (median\n", r1
      printf "%.0fus), the platform'\''s %.0f /s (median %.0fus): %s. The platform'\''s server leaves Nagle'\''s algorithm\n", m1, r2, m2, ratio(r1, r2)
      printf "on for the connections it accepts, so each later fragment of its 32 KB reply waits for the client'\''s\n"
      printf "acknowledgement of the one before, which Linux delays by up to 40 ms: its ~45 ms a list is that wait.\n"
      row("RPC server RemoteGetFileList, 1 client, delayed ACKs off (calls/s)", sprintf("%.0f", r1),
          sprintf("%.0f (platform server)", r2), ratio(r1, r2), "-", "-")
    }
    printf "\nratios are ours/platform: call/s above 1 means ours serves more calls; median and p99 below 1 mean ours answers sooner.\n"
    printf "RemoteGetFileList answers %d names in its 32 KB list. The i686 columns are our own client and server\n", names
    printf "built for i686 under 32-bit Wine: emulated by qemu here, so they measure the emulator, not the code.\n"
  }' "$work/x86_64" "$work/quickack" "$work/i686"
rm -rf "$work"
exit 0
