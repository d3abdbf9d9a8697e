#!/usr/bin/env bash
# Tandemix finds its servers on the LAN: three machines, each with a network of its own on one
# virtual LAN, two servers and one client. The client's Find Servers lists exactly the server at
# its port, fills in Host and Port, and connecting joins that group; a double-click connects.
# The servers' discovery port answers only its own subnet, at most 20 answers a second, nothing
# to junk, and is closed with the server role. Leaves a screenshot of the dialog with two servers
# found in the build tree's screenshots/.
set -uo pipefail
win32=$(cd "${1:?win32 build tree}" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/tools/wine-env.sh"
wine_display

names=(disc-server1 disc-server2 disc-client)
addresses=(10.250.0.71 10.250.0.72 10.250.0.73)
computers=(Living-Room Den Kitchen)
# Ports no other test's Tandemix uses: the client's broadcasts reach every machine of the LAN.
# (DISCOVERY_PORT=4096 makes the screenshot for the README, on a LAN of its own.)
port1=${DISCOVERY_PORT:-3071} port2=3072 nobody=3079
tag=$(wine_lan_tag)
outsider_ns="wine-$tag-x99" outsider_address=10.99.0.9
failures=0

on() { local i=$1; shift; WINE_MACHINE="${names[$i]}" WINE_ADDRESS="${addresses[$i]}" "$repo/tools/wine-run.sh" "$@"; }
disc() { local i=$1; shift; on "$i" "$win32/tandemix/tests/tandemix_discovery_drive.exe" "$@" | tr -d '\r'; }
drive() { local i=$1; shift; on "$i" "$win32/tools/tandemix_drive.exe" "$@" | tr -d '\r'; }
netns_of() { echo "wine-$tag-${addresses[$1]##*.}"; }
# probe FROM-NAMESPACE COMMAND HOST PORT...
probe() { local ns=$1; shift; ip netns exec "$ns" python3 "$repo/tests/discovery-probe.py" "$@"; }
check() {  # check WHAT COMMAND...: the command must succeed
  local what=$1; shift
  if "$@"; then echo "ok: [${SECONDS}s] $what"; else echo "FAIL: [${SECONDS}s] $what"; failures=$((failures + 1)); fi
}
# says OUTPUT PATTERN: the output has a line matching the extended pattern (shown when not).
says() { grep -Eq -- "$2" <<<"$1" || { echo "$1" | sed 's/^/    /' >&2; return 1; }; }
lines() { [ "$(grep -Ec -- "$2" <<<"$1")" -eq "$3" ] || { echo "$1" | sed 's/^/    /' >&2; return 1; }; }
between() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }

cleanup() {
  for i in 0 1 2; do WINEPREFIX="$WINE_ROOT/machines/${names[$i]}" wineserver -k 2>/dev/null; done
  ip netns del "$outsider_ns" 2>/dev/null
  ip link del "w${tag}x99h" 2>/dev/null
}
trap cleanup EXIT

for i in 0 1 2; do
  on "$i" reg delete 'HKCU\Software\quenby\Tandemix' /f >/dev/null 2>&1
  # The computer name Windows shows, as the machine's DNS host name.
  on "$i" reg add 'HKLM\System\CurrentControlSet\Services\Tcpip\Parameters' /v Hostname \
    /d "${computers[$i]}" /f >/dev/null 2>&1
  on "$i" "$win32/tandemix/Tandemix.exe" >/dev/null 2>&1 &
done
out=$(disc 0 serve $port1)
check "server 1 listens at $port1" says "$out" "^Server at ${addresses[0]} on port $port1"
out=$(disc 1 serve $port2)
check "server 2 listens at $port2" says "$out" "^Server at ${addresses[1]} on port $port2"
client_ns=$(netns_of 2)

out=$(probe "$client_ns" query "${addresses[0]}" $port1)
check "server 1 answers with its name, port and one member" says "$out" "^answer Living-Room ${addresses[0]} $port1 1$"

out=$(disc 2 find $port1 ok 0)
check "Find Servers lists server 1 at the client's port" says "$out" "^row: Living-Room\|${addresses[0]}\|$port1\|1$"
check "and nothing else" lines "$out" "^row: " 1
check "OK fills in Host and Port" says "$out" "^host: ${addresses[0]}$"
check "  (the port)" says "$out" "^port: $port1$"
out=$(disc 2 connect)
check "connecting with what was filled in" says "$out" "^Connected to ${addresses[0]} on port $port1"
out=$(drive 0 status)
check "the client has joined server 1's group" says "$out" "^  ${addresses[2]} "
out=$(probe "$client_ns" query "${addresses[0]}" $port1)
check "server 1 now counts two members" says "$out" "^answer Living-Room ${addresses[0]} $port1 2$"
disc 2 disconnect >/dev/null

out=$(disc 2 find $nobody cancel)
check "no server at a port: the list's empty text" says "$out" "^empty: No Tandemix servers found on this network\.$"
check "  with no row and OK disabled" says "$out" "^ok button: disabled$"
lines "$out" "^row: " 0 || { echo "FAIL: rows in an empty list"; failures=$((failures + 1)); }

# Find collects for 1.5 s: each server is first seen to answer at all, so that a copy still
# starting up under a loaded emulator is not taken for a missing one.
out=$(probe "$client_ns" query "${addresses[1]}" $port2)
check "server 2 answers at $port2" says "$out" "^answer Den ${addresses[1]} $port2 1$"
out=$(disc 2 find $port2 open 0)
check "a double-click on server 2 connects" says "$out" "^Connected to ${addresses[1]} on port $port2"
check "  after filling in its port" says "$out" "^port: $port2$"
disc 2 disconnect >/dev/null

out=$(disc 1 serve $port1)
check "server 2 moves to $port1" says "$out" "^Server at ${addresses[1]} on port $port1"
out=$(probe "$client_ns" query "${addresses[1]}" $port1)
check "server 2 answers at $port1" says "$out" "^answer Den ${addresses[1]} $port1 1$"
out=$(disc 2 find $port1 keep)
check "both servers found, by name" says "$(grep '^row: ' <<<"$out" | cut -d'|' -f1 | tr '\n' ' ')" "^row: Den row: Living-Room $"
# The dialog's own pixels: the display may show another window over its place.
display=${DISPLAY:-}
wine_per_machine && display=":$(cut -d' ' -f1 "$WINE_ROOT/displays/${names[2]}")"
mkdir -p "$win32/screenshots"
window=$(DISPLAY=$display xwininfo -name "Find Servers" 2>/dev/null | awk '/Window id:/ {print $4}')
check "screenshot of the dialog with two servers" \
  sh -c "[ -n '$window' ] && xwd -display '$display' -id '$window' -silent | convert xwd:- '$win32/screenshots/tandemix-find-servers.png'"
disc 2 dismiss >/dev/null

out=$(disc 1 serve off)
check "server 2 leaves the role" says "$out" "Not Connected|Connected"
out=$(probe "$client_ns" closed "${addresses[1]}" $port1)
check "a copy without the role has no discovery socket" says "$out" "^refused$"

# A stranger on another subnet of the same wire, which server 1 could answer: a route back.
ip netns del "$outsider_ns" 2>/dev/null
ip link del "w${tag}x99h" 2>/dev/null
bridge=$(cat "$WINE_ROOT/bridge")
ip netns add "$outsider_ns"
ip link add "w${tag}x99h" type veth peer name "w${tag}x99n"
ip link set "w${tag}x99n" netns "$outsider_ns"
ip link set "w${tag}x99h" master "$bridge" up
ip netns exec "$outsider_ns" ip addr add "$outsider_address/24" dev "w${tag}x99n"
ip netns exec "$outsider_ns" ip link set "w${tag}x99n" up
ip netns exec "$outsider_ns" ip route add 10.250.0.0/24 dev "w${tag}x99n"
ip netns exec "$(netns_of 0)" ip route replace 10.99.0.0/24 dev "w${tag}71n"
out=$(probe "$outsider_ns" closed "${addresses[0]}" $nobody)
check "server 1 can reach the stranger (a closed port says so)" says "$out" "^refused$"
out=$(probe "$outsider_ns" silent "${addresses[0]}" $port1 "$client_ns")
check "a query from outside server 1's subnets gets no answer" says "$out" "^silent$"

out=$(probe "$client_ns" flood "${addresses[0]}" $port1 1000)
echo "    $out"
answers=$(sed -n 's/.*answers \([0-9]*\),.*/\1/p' <<<"$out")
check "1000 queries at once get 1 to 20 answers" between "${answers:-999}" 1 20
out=$(probe "$client_ns" junk "${addresses[0]}" $port1)
echo "    $(head -n 1 <<<"$out")"
check "malformed and foreign datagrams get no answer" says "$out" "^sent [0-9]+ datagrams, answers 0$"
out=$(disc 2 find $port1 open 0)
check "server 1 still serves: found and joined again" says "$out" "^Connected to ${addresses[0]} on port $port1"

echo "$failures failures"
[ "$failures" -eq 0 ]
