#!/usr/bin/env bash
# The demo: three machines on one virtual LAN, each with a stand-in player and Tandemix.
# The server picks music, synchronises and starts every player; the clients follow.
# Then two more machines: a player with farplug loaded, and farpad driving it over the LAN.
# On the real display when there is one (windows left open), otherwise on a virtual one
# with screenshots in build/demo/.
set -euo pipefail
win32=$(cd "${1:?win32 build tree}" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$repo/build/demo"
mkdir -p "$out"

had_display=${DISPLAY:-}
export WINE_ROOT="$win32/wine" WINE_SESSION="demo-$$"
source "$repo/tools/wine-env.sh"
trap 'wine_stop_all' EXIT
wine_display

names=(server client1 client2 player remote)
addresses=(10.250.0.31 10.250.0.32 10.250.0.33 10.250.0.34 10.250.0.35)
window_at=("0 45" "500 45" "0 475")  # below the machines' tray windows
player_at=("1000,0" "1000,130" "1000,260" "1000,420")
music='C:\Music\Together.mp3'

on() {  # on MACHINE-INDEX COMMAND...: runs a Windows program on that machine
  local i=$1; shift
  WINE_MACHINE="demo-${names[$i]}" WINE_ADDRESS="${addresses[$i]}" "$repo/tools/wine-run.sh" "$@"
}
drive() { local i=$1; shift; echo "[${names[$i]}] $(on "$i" "$win32/tools/tandemix_drive.exe" "$@" | tr -d '\r')"; }
pad() { echo "[${names[4]}] farpad: $(on 4 "$win32/tools/farpad_drive.exe" "$@" | tr -d '\r')"; }
shot() {
  [ -n "$had_display" ] && return 0
  xwd -root -silent -display "$DISPLAY" | convert xwd:- -crop "$2" +repage "$out/$1.png"
  echo "screenshot: $out/$1.png"
}

for i in 0 1 2; do
  on "$i" reg delete 'HKCU\Software\quenby\Tandemix' /f >/dev/null 2>&1 || true
  mkdir -p "$WINE_ROOT/machines/demo-${names[$i]}/drive_c/Music"
  touch "$WINE_ROOT/machines/demo-${names[$i]}/drive_c/Music/Together.mp3"
  on "$i" "$win32/tools/standin/standin.exe" --no-vis --at "${player_at[$i]}" >/dev/null 2>&1 &
  on "$i" "$win32/sync/app/Tandemix.exe" >/dev/null 2>&1 &
done
for i in 0 1 2; do drive "$i" wait; drive "$i" move ${window_at[$i]}; done

echo "== ${names[0]} (${addresses[0]}) takes the server role; the clients connect"
drive 0 server
drive 1 connect "${addresses[0]}"
drive 2 connect "${addresses[0]}"
sleep 2
drive 0 chat "Hello from the server"
sleep 2
shot tandemix-connected 1280x920+0+0

echo "== the server selects $music, synchronises and plays"
drive 0 select "$music"
sleep 3
drive 0 sync
drive 1 confirm
drive 2 confirm
sleep 3
drive 0 play
sleep 3
for i in 0 1 2; do drive "$i" status; done
shot tandemix-playing 1280x920+0+0
# The box opens in the middle of the screen: the clients step aside for the picture.
drive 1 move 1400 0
drive 2 move 1400 500
drive 0 about
sleep 1
shot tandemix-about 1280x1024+0+0
drive 1 move ${window_at[1]}
drive 2 move ${window_at[2]}

echo "== farplug serves the player on ${names[3]} (${addresses[3]}); farpad on ${names[4]} drives it"
client_key='HKCU\Software\Quorvik Software\Farcontrol\Client'
on 3 "$win32/tools/standin/standin.exe" --no-vis --at "${player_at[3]}" --title-seconds 245 \
  --plugins "$(wine_path "$win32/remote/server/plugins")" --file 'C:\Music\Far Away.mp3' >/dev/null 2>&1 &
on 4 reg add "$client_key" /v Host /t REG_SZ /d "${addresses[3]}" /f >/dev/null 2>&1
on 4 reg add "$client_key" /v HorizPosition /t REG_DWORD /d 1040 /f >/dev/null 2>&1
on 4 reg add "$client_key" /v VertPosition /t REG_DWORD /d 580 /f >/dev/null 2>&1
on 4 reg add "$client_key" /v MouseWheelMode /t REG_DWORD /d 2 /f >/dev/null 2>&1
on 4 "$win32/remote/client/farpad.exe" >/dev/null 2>&1 &
pad wait-status Stopped
pad click play
pad wait-status Playing
pad wheel -120
sleep 4
pad status
shot farpad-playing 280x310+1000+400
if [ -z "$had_display" ]; then
  convert "$out/farpad-playing.png" -crop 190x125+35+175 +repage -scale 300% "$out/farpad-closeup.png"
  echo "screenshot: $out/farpad-closeup.png"
fi

if [ -n "$had_display" ]; then
  drive 0 close-about
  echo "The three machines stay open; close their windows to end the demo."
  trap - EXIT
  wait
  wine_stop_all
fi
