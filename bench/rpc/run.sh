#!/usr/bin/env bash
# RemoteControl benchmark: our RPC runtime against the platform's (Wine's rpcrt4, with stubs that
# Wine's IDL compiler makes from our IDL), both as 64-bit Windows programs under the same 64-bit
# Wine, on loopback inside one machine. Our client calls both servers, and both clients call our
# server; RemoteSendMessage and RemoteGetFileList (1,000 names) with 1 and 20 clients.
#   run.sh NATIVE_BUILD WIN32_BUILD WIN64_BUILD
# The i686 build's own client and server follow as a column of their own, marked as emulated.
# Figures only; never fails a build.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
win32=$(cd "${2:?win32 build tree}" && pwd)
win64=$(cd "${3:?win64 build tree}" && pwd)
seconds=${RPC_BENCH_SECONDS:-3}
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
measure() {  # measure CLIENT-COMMAND... -> "calls/s median p99"
  local attempt out
  for attempt in 1 2 3; do
    if out=$(timeout 90 "$@" </dev/null 2>/dev/null | tr -d '\r' | grep '^calls_per_second'); then
      echo "$out" | awk '{print $2, $4, $6}'
      return 0
    fi
    echo "  (a run stalled or failed: $*; again)" >&2
  done
  echo "nan nan nan"
}

# One session of a tree's machine: servers started, clients measured, everything stopped.
session() {  # session TREE ARCH FUNCTION
  (
    export WINE_ARCH=$2 WINE_ROOT="$1/wine" WINE_SESSION="bench-rpc-$$-$2"
    source "$repo/tools/wine-env.sh"
    trap wine_stop_all EXIT
    wine_display
    wine_machine bench-rpc
    "$3" "$1"
  )
}

x86_64_runs() {
  local tree=$1 our_port platform_port pid procedure clients
  our_port=$(free_port)
  wine "$tree/$our_server" "$our_port" "$names" >"$work/our-server.log" 2>&1 &
  pid=$!
  wait_port "$work/our-server.log" $pid >/dev/null || return 0
  platform_port=$(free_port)
  wine "$peer" server "$platform_port" "$names" >"$work/platform-server.log" 2>&1 &
  pid=$!
  wait_port "$work/platform-server.log" $pid >/dev/null || return 0
  for procedure in 0 1; do
    for clients in 1 20; do
      for pair in ours:$our_port ours:$platform_port platform:$our_port platform:$platform_port; do
        local client=${pair%%:*} port=${pair##*:}
        if [ "$client" = ours ]; then
          read -r rate median p99 < <(measure wine "$tree/$our_client" 127.0.0.1 "$port" $procedure $clients "$seconds" $names)
        else
          read -r rate median p99 < <(measure wine "$peer" bench 127.0.0.1 "$port" $procedure $clients "$seconds" $names)
        fi
        local server=ours
        [ "$port" = "$platform_port" ] && server=platform
        echo "$procedure $clients $client $server $rate $median $p99" >>"$work/x86_64"
      done
    done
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
      read -r rate median p99 < <(measure wine "$tree/$our_client" 127.0.0.1 "$port" $procedure $clients "$seconds" $names)
      echo "$procedure $clients ours ours $rate $median $p99" >>"$work/i686"
    done
  done
}

echo "== RemoteControl: our RPC runtime against the platform's =="
echo "measuring the x86_64 builds under 64-bit Wine (${seconds} s a figure)..."
: >"$work/x86_64"
session "$win64" win64 x86_64_runs
: >"$work/i686"
if [ -z "${RPC_BENCH_SKIP_EMULATED:-}" ] && [ -e "$win32/$our_client" ]; then
  echo "measuring the i686 builds under 32-bit Wine (emulated)..."
  session "$win32" win32 i686_runs
fi

awk -v names="$names" '
  FILENAME ~ /x86_64$/ { r[$1, $2, $3, $4] = $5; m[$1, $2, $3, $4] = $6; p[$1, $2, $3, $4] = $7; next }
  { er[$1, $2] = $5; em[$1, $2] = $6 }
  function name(proc) { return proc == 0 ? "RemoteSendMessage" : "RemoteGetFileList" }
  function ratio(a, b) { return (b > 0 && a == a + 0) ? sprintf("%5.2fx", a / b) : "   -  " }
  function table(title, left, right, fixed, against,    proc, c, k1, k2) {
    printf "\n%s\n", title
    printf "%-18s %3s | %9s %9s %6s | %8s %8s %6s | %8s %8s %6s | %9s %8s\n", "procedure", "cl",
           left " /s", right " /s", "ratio", left " med", right " med", "ratio", left " p99", right " p99",
           "ratio", "i686 /s", "i686 med"
    for (proc = 0; proc <= 1; proc++) for (c = 1; c <= 20; c += 19) {
      if (against) { k1 = proc SUBSEP c SUBSEP "ours" SUBSEP fixed; k2 = proc SUBSEP c SUBSEP "platform" SUBSEP fixed }
      else { k1 = proc SUBSEP c SUBSEP fixed SUBSEP "ours"; k2 = proc SUBSEP c SUBSEP fixed SUBSEP "platform" }
      printf "%-18s %3d | %9.0f %9.0f %6s | %6.0fus %6.0fus %6s | %6.0fus %6.0fus %6s | %9s %8s\n",
             name(proc), c, r[k1], r[k2], ratio(r[k1], r[k2]), m[k1], m[k2], ratio(m[k1], m[k2]),
             p[k1], p[k2], ratio(p[k1], p[k2]),
             ((proc, c) in er) ? sprintf("%.0f", er[proc, c]) : "-",
             ((proc, c) in em) ? sprintf("%.0fus", em[proc, c]) : "-"
    }
  }
  END {
    table("Servers: our client calls our server and the platform'\''s (x86_64, 64-bit Wine)", "ours", "platf", "ours", 0)
    table("Clients: our client and the platform'\''s call our server (x86_64, 64-bit Wine)", "ours", "platf", "ours", 1)
    printf "\nFor reference, the platform'\''s client calling its own server:\n"
    for (proc = 0; proc <= 1; proc++) for (c = 1; c <= 20; c += 19) {
      k = proc SUBSEP c SUBSEP "platform" SUBSEP "platform"
      printf "%-18s %3d | %9.0f /s | median %6.0fus | p99 %6.0fus\n", name(proc), c, r[k], m[k], p[k]
    }
    printf "\nratios are ours/platform: call/s above 1 means ours serves more calls; median and p99 below 1 mean ours answers sooner.\n"
    printf "RemoteGetFileList answers %d names in its 32 KB list. The i686 columns are our own client and server\n", names
    printf "built for i686 under 32-bit Wine: emulated by qemu here, so they measure the emulator, not the code.\n"
  }' "$work/x86_64" "$work/i686"
rm -rf "$work"
exit 0
