#!/usr/bin/env bash
# RemoteControl benchmark, on demand: our server against the platform runtime's server, side by
# side in one run, both driven by the same client (ours) on loopback.
#   bash bench/rpc_bench.sh [BUILD_DIR]
# Our server and the client are built natively with optimisation and without sanitizers; the
# platform's server is Wine's rpcrt4 with stubs from our IDL, a 64-bit Winelib program that runs
# natively under 64-bit Wine. Prints calls per second and median call time for RemoteSendMessage
# and RemoteGetFileList with 1 and 20 concurrent clients, and ours/platform ratios.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "${1:-$root/build/bench-rpc}" && cd "${1:-$root/build/bench-rpc}" && pwd)"
iface="$root/remote/interface"
seconds=${RPC_BENCH_SECONDS:-3}

sources=("$iface"/RpcStatus.cpp "$iface"/Ndr.cpp "$iface"/Pdu.cpp "$iface"/ServerAssociation.cpp
         "$iface"/ClientAssociation.cpp "$iface"/RemoteControlNdr.cpp
         "$iface"/RemoteControlServerStub.cpp "$iface"/RpcServer.cpp "$iface"/RpcClient.cpp
         "$iface"/RemoteControlClient.cpp "$iface"/SocketPosix.cpp)
flags=(-std=c++17 -O2 -DNDEBUG -pthread -I"$iface")
echo "building our server and the load generator..."
g++ "${flags[@]}" -o "$build/rpc_bench" "$root/bench/rpc_bench.cpp" "${sources[@]}"
g++ "${flags[@]}" -o "$build/our_server" "$iface/tests/RemoteControlTestServer.cpp" "${sources[@]}"
echo "building the platform's server..."
mkdir -p "$build/platform"
(cd "$build/platform" &&
  widl -m64 -h -c -s --prefix-server=Server_ -o RemoteControl.h "$iface/RemoteControl.idl" &&
  winegcc -m64 -O2 -o RemoteControlPeer.exe -I. "$iface/tests/platform/RemoteControlPeer.c" \
    RemoteControl_c.c RemoteControl_s.c -lrpcrt4)

export WINEPREFIX="$build/wine64" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/.booted" ]; then
  echo "booting a win64 prefix..."
  /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
  /usr/lib/wine/wineserver64 -w
  touch "$WINEPREFIX/.booted"
fi

# Start Wine's services before the server so that they are not starting while it serves.
/usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1 || true  # fails when already running
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  /usr/lib/wine/wineserver64 -k 2>/dev/null || true
}
trap cleanup EXIT

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_port() {
  for _ in $(seq 300); do
    grep -q '^port ' "$1" 2>/dev/null && { sed -n 's/^port \([0-9]*\).*/\1/p' "$1" | head -1; return 0; }
    sleep 0.1
  done
  echo "a server did not start: $(cat "$1")" >&2
  exit 1
}

"$build/our_server" </dev/null >"$build/our_server.log" 2>&1 &
pids+=($!)
our_port=$(wait_port "$build/our_server.log")
platform_port=$(free_port)
/usr/lib/wine/wine64 "$build/platform/RemoteControlPeer.exe.so" server "$platform_port" </dev/null \
  >"$build/platform_server.log" 2>&1 &
pids+=($!)
wait_port "$build/platform_server.log" >/dev/null

# Wine's server now and then stops answering a connection under sustained load (its receive
# thread misses a wake-up); such a run is abandoned after a minute and made again, up to 3 times.
measure() {  # port procedure clients -> "calls_per_second median_us"
  local attempt out
  for attempt in 1 2 3; do
    if out=$(timeout 60 "$build/rpc_bench" 127.0.0.1 "$1" "$2" "$3" "$seconds"); then
      echo "$out" | awk '{print $2, $4}'
      return 0
    fi
    echo "  (a run on port $1 stalled; again)" >&2
  done
  echo "nan nan"
}

printf '\n%-18s %7s | %12s %12s %6s | %10s %10s %6s\n' procedure clients "ours call/s" "platf call/s" ratio \
  "ours med" "platf med" ratio
for procedure in 0 1; do
  name=$([ $procedure = 0 ] && echo RemoteSendMessage || echo RemoteGetFileList)
  for clients in 1 20; do
    read -r ours_rate ours_median < <(measure "$our_port" $procedure "$clients")
    read -r plat_rate plat_median < <(measure "$platform_port" $procedure "$clients")
    awk -v n="$name" -v c="$clients" -v orate="$ours_rate" -v prate="$plat_rate" \
        -v omed="$ours_median" -v pmed="$plat_median" 'BEGIN {
      printf "%-18s %7d | %12.0f %12.0f %6.2f | %8.0fus %8.0fus %6.2f\n", n, c, orate, prate,
             orate / prate, omed, pmed, omed / pmed }'
  done
done
echo
echo "ratios are ours/platform: above 1 for call/s means ours is faster; below 1 for the median means ours answers sooner"
