#!/usr/bin/env bash
# A member of a Tandemix group that disappears without a FIN: vanish.sh RUNNER PROGRAM
# RUNNER (the Wine runner) starts PROGRAM (tandemix_vanished_member) on the machine named by
# WINE_MACHINE, in its network at WINE_ADDRESS; a raw member (vanish_member.py) joins from a
# network of its own on the same LAN; when the program asks, that network's cable is pulled
# (its link removed), the member killed and the network removed, so that no FIN or reset ever
# reaches the server. The program checks the group and prints the row.
# The server's machine gives up on an unacknowledged connection after 5 retransmissions, as a
# Windows PC does (TcpMaxDataRetransmissions), instead of Linux's 15 (some 15 minutes).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runner=$1
program=$2
: "${WINE_ADDRESS:?vanish.sh needs WINE_ADDRESS, the address of the machine}"
: "${VANISH_MEMBER_ADDRESS:=10.250.0.91}"
source "$here/../../tools/wine-env.sh"
tag=$(wine_lan_tag)
ns="vanish-$tag"
link="wv$tag"
folder=$(mktemp -d)
peer=""
cleanup() {
  ip link del "${link}h" 2>/dev/null
  [ -n "$peer" ] && kill -9 "$peer" 2>/dev/null
  ip netns del "$ns" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT

# Waits (bounded) for a file of the folder while the program runs.
wait_for() {
  local i
  for i in $(seq "$(( $2 * 10 ))"); do
    [ -f "$folder/$1" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

"$runner" "$program" "$(wine_path "$folder")" &
program_pid=$!
if ! wait_for ready 300; then
  echo "vanish.sh: the program never became ready"
  wait "$program_pid"
  exit 1
fi
port=$(cat "$folder/ready")
ip netns exec "wine-$tag-${WINE_ADDRESS##*.}" sysctl -qw net.ipv4.tcp_retries2=5

ip netns del "$ns" 2>/dev/null
ip link del "${link}h" 2>/dev/null
ip netns add "$ns"
ip link add "${link}h" type veth peer name "${link}n"
ip link set "${link}n" netns "$ns"
ip link set "${link}h" master "wlan$tag" up
ip netns exec "$ns" ip addr add "$VANISH_MEMBER_ADDRESS/24" dev "${link}n"
ip netns exec "$ns" ip link set "${link}n" up
ip netns exec "$ns" ip link set lo up
ip netns exec "$ns" python3 "$here/vanish_member.py" "$WINE_ADDRESS" "$port" "$folder/joined" &
peer=$!

if wait_for vanish 180; then
  ip link del "${link}h"
  kill -9 "$peer"
  wait "$peer" 2>/dev/null
  peer=""
  ip netns del "$ns"
  touch "$folder/gone"
else
  echo "vanish.sh: the program did not ask for the member to vanish"
fi
wait "$program_pid"
