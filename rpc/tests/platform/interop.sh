#!/usr/bin/env bash
# Our RemoteControl runtime against the platform's own, in both directions, on loopback:
#   interop.sh PEER_SO WIN64_PREFIX SERVER CLIENT [RUNNER...]
# PEER_SO is the Winelib peer (run by 64-bit Wine in its own win64 prefix); SERVER and CLIENT are
# our test server and client, started through RUNNER (the Wine runner for the Windows build).
set -euo pipefail
peer=$1
export WINEPREFIX=$2
server=$3
client=$4
shift 4
runner=("$@")

export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine64=/usr/lib/wine/wine64
wineserver64=/usr/lib/wine/wineserver64
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$wineserver64" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Boot the prefix once; Wine's services would otherwise inherit a test's output and keep the
# test runner waiting, so they are started here with output discarded.
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.booted" ]; then
    rm -rf "$WINEPREFIX"
    "$wine64" wineboot --init </dev/null >/dev/null 2>&1
    "$wineserver64" -w
    touch "$WINEPREFIX/.booted"
  fi
) 9>"$WINEPREFIX.lock"
"$wineserver64" -p </dev/null >/dev/null 2>&1 || true  # fails when already running
"$wine64" cmd /c exit </dev/null >/dev/null 2>&1 || true

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Waits for a server's "port N" line; fails if it exits or says nothing for a minute.
wait_port() {
  local log=$1 pid=$2
  for _ in $(seq 600); do
    if grep -q '^port ' "$log" 2>/dev/null; then sed -n 's/^port \([0-9]*\).*/\1/p' "$log" | head -1; return 0; fi
    kill -0 "$pid" 2>/dev/null || { echo "server ended early:" >&2; cat "$log" >&2; return 1; }
    sleep 0.1
  done
  echo "server never reported its port" >&2
  return 1
}

status=0
expected_reports=$'cd 433a5c4d757369635c72e97665\nadd\nadd '"$(printf 'q%.0s' $(seq 5000) | od -v -An -tx1 | tr -d ' \n')"$'\nstop'

echo "== our client against the platform's server =="
port=$(free_port)
"$wine64" "$peer" server "$port" </dev/null >"$work/platform-server.log" 2>&1 &
pids+=($!)
wait_port "$work/platform-server.log" "${pids[-1]}" >/dev/null
if "${runner[@]}" "$client" 127.0.0.1 "$port" </dev/null >"$work/our-client.log" 2>&1; then :; else status=1; fi
cat "$work/our-client.log"
wait "${pids[-1]}" || status=1
reports=$(grep -E '^(cd|add|stop)' "$work/platform-server.log" | tr -d '\r' | sed 's/ *$//')
[ "$reports" = "$expected_reports" ] || { echo "FAIL platform server saw: $(echo "$reports" | cut -c1-80)"; status=1; }

echo "== the platform's client against our server =="
"${runner[@]}" "$server" </dev/null >"$work/our-server.log" 2>&1 &
pids+=($!)
port=$(wait_port "$work/our-server.log" "${pids[-1]}" | tr -d '\r')
if "$wine64" "$peer" client 127.0.0.1 "$port" </dev/null >"$work/platform-client.log" 2>&1; then :; else status=1; fi
grep -E '^(ok|FAIL|[0-9]+ failed)' "$work/platform-client.log" || cat "$work/platform-client.log"
wait "${pids[-1]}" || status=1
reports=$(grep -E '^(cd|add|stop)' "$work/our-server.log" | tr -d '\r' | sed 's/ *$//')
[ "$reports" = "$expected_reports" ] || { echo "FAIL our server saw: $(echo "$reports" | cut -c1-80)"; status=1; }

[ $status = 0 ] && echo "interop: both directions passed" || echo "interop: FAILED"
exit $status
