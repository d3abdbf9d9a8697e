#!/usr/bin/env bash
# The demo: three machines on one virtual LAN, each with a stand-in player and Tandemix.
# The server picks music, synchronises and starts every player; the clients follow.
# The server's player also runs farplug, and farpad on a client machine drives it over the LAN.
# Then boomvis: each of its four modules in turn beside a stand-in player.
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

names=(server client1 client2)
addresses=(10.250.0.31 10.250.0.32 10.250.0.33)
window_at=("0 45" "500 45" "0 475")  # below the machines' tray windows
player_at=("1000,0" "1000,130" "1000,260")
farpad_at=(1040 420)
speakers_at=(700 760)  # the boomvis player; its speakers take 51 pixels on each side
music='C:\Music\Together.mp3'

on() {  # on MACHINE-INDEX COMMAND...: runs a Windows program on that machine
  local i=$1; shift
  WINE_MACHINE="demo-${names[$i]}" WINE_ADDRESS="${addresses[$i]}" "$repo/tools/wine-run.sh" "$@"
}
drive() { local i=$1; shift; echo "[${names[$i]}] $(on "$i" "$win32/tools/tandemix_drive.exe" "$@" | tr -d '\r')"; }
pad() { echo "[${names[1]}] farpad: $(on 1 "$win32/tools/farpad_drive.exe" "$@" | tr -d '\r')"; }
shot() {
  [ -n "$had_display" ] && return 0
  xwd -root -silent -display "$DISPLAY" | convert xwd:- -crop "$2" +repage "$out/$1.png"
  echo "screenshot: $out/$1.png"
}

for i in 0 1 2; do
  on "$i" reg delete 'HKCU\Software\quenby\Tandemix' /f >/dev/null 2>&1 || true
  mkdir -p "$WINE_ROOT/machines/demo-${names[$i]}/drive_c/Music"
  touch "$WINE_ROOT/machines/demo-${names[$i]}/drive_c/Music/Together.mp3"
  plugins=()  # the server's player runs farplug
  [ "$i" = 0 ] && plugins=(--plugins "$(wine_path "$win32/farplug/plugins")")
  on "$i" "$win32/tools/standin/standin.exe" --no-vis --at "${player_at[$i]}" "${plugins[@]}" >/dev/null 2>&1 &
  on "$i" "$win32/tandemix/Tandemix.exe" >/dev/null 2>&1 &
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

drive 0 close-about

echo "== farpad on ${names[1]} drives the server's player through farplug (${addresses[0]}, port 8000)"
client_key='HKCU\Software\Quorvik Software\Farcontrol\Client'
on 1 reg add "$client_key" /v Host /t REG_SZ /d "${addresses[0]}" /f >/dev/null 2>&1
on 1 reg add "$client_key" /v HorizPosition /t REG_DWORD /d "${farpad_at[0]}" /f >/dev/null 2>&1
on 1 reg add "$client_key" /v VertPosition /t REG_DWORD /d "${farpad_at[1]}" /f >/dev/null 2>&1
on 1 reg add "$client_key" /v MouseWheelMode /t REG_DWORD /d 2 /f >/dev/null 2>&1
on 1 "$win32/farpad/farpad.exe" >/dev/null 2>&1 &
pad wait-status Playing
pad wheel -120  # the wheel turns the server player's volume down
sleep 2
pad status
shot farpad 280x560+1000+0
if [ -z "$had_display" ]; then
  convert "$out/farpad.png" -crop 200x130+30+410 +repage -scale 300% "$out/farpad-closeup.png"
  echo "screenshot: $out/farpad-closeup.png"
fi
music_dir="$WINE_ROOT/machines/demo-${names[0]}/drive_c/Music"
touch "$music_dir/Far Away.mp3" "$music_dir/Evening.mp3" "$music_dir/Party.m3u"
pad picker
pad picker-dir 'C:\Music'
shot farpad-picker "$(on 1 "$win32/tools/farpad_drive.exe" picker-geometry | tr -d '\r')"
pad picker-add 'Far Away.mp3'
sleep 2
pad status

echo "== boomvis: its four modules in turn beside a stand-in player"
speakers=demo-speakers
boomvis_ini="$win32/boomvis/plugins/plugin.ini"
rm -f "$boomvis_ini"
modules=(digital analog woofer glow)
labels=(Digital Analog "Woofer and Tweeter" Glow)
for m in 0 1 2 3; do
  log="$out/boomvis-${modules[$m]}.log"
  rm -f "$log"
  WINE_MACHINE=$speakers "$repo/tools/wine-run.sh" "$win32/tools/standin/standin.exe" \
    --plugins "$(wine_path "$win32/boomvis/plugins")" --vis-module "$m" --file 'C:\Music\Loud.mp3' --play \
    --at "${speakers_at[0]},${speakers_at[1]}" --log "$(wine_path "$out")\\boomvis-${modules[$m]}.log" \
    >/dev/null 2>&1 &
  for _ in $(seq 180); do grep -q 'vis render-first' "$log" 2>/dev/null && break; sleep 0.5; done
  grep -q 'vis render-first' "$log" 2>/dev/null || { echo "boomvis module $m did not start" >&2; exit 1; }
  echo "[speakers] boomvis module $m, ${labels[$m]}, draws beside the player"
  sleep 3
  shot "boomvis-${modules[$m]}" 400x140+$((speakers_at[0] - 60))+$((speakers_at[1] - 10))
  if [ -z "$had_display" ] || [ "$m" != 3 ]; then
    WINEPREFIX="$WINE_ROOT/machines/$speakers" wineserver -k 2>/dev/null || true
    wait $! 2>/dev/null || true
  fi
done
if [ -z "$had_display" ]; then
  convert "$out"/boomvis-{digital,analog,woofer,glow}.png -append "$out/boomvis-modules.png"
  echo "screenshot: $out/boomvis-modules.png"
fi

echo "== What happened: three PCs played Together.mp3 in step under Tandemix's server; farpad on"
echo "   ${names[1]} followed and turned down the server's player through farplug and added Far Away.mp3"
echo "   to its playlist from the remote file picker; boomvis drew each of its modules beside a player."
[ -z "$had_display" ] && echo "   Screenshots: $out"

if [ -n "$had_display" ]; then
  echo "The three machines stay open; close their windows to end the demo."
  trap - EXIT
  wait
  wine_stop_all
fi
