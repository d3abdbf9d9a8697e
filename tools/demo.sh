#!/usr/bin/env bash
# The demo: a stand-in player driven through the player-control component, on the real
# display when there is one, otherwise on a virtual one with a screenshot in build/demo/.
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
wine_machine demo

echo "Starting the stand-in player (display $DISPLAY)..."
wine "$win32/tools/standin/standin.exe" --no-vis --at 80,80 >/dev/null 2>&1 &
wine "$win32/tools/player_demo.exe" 'C:\Music\First Song.mp3' 'C:\Music\Second Song.mp3'

if [ -z "$had_display" ]; then
  xwd -root -silent -display "$DISPLAY" | convert xwd:- -crop 480x300+0+0 "$out/player.png"
  echo "Screenshot of the player: $out/player.png"
else
  echo "The player stays open; close it (right-click, Exit) to end the demo."
  trap - EXIT
  wait
  wine_stop_all
fi
