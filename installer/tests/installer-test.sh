#!/usr/bin/env bash
# The installer under Wine, silently: it refuses a folder without the player, finds the player
# through its uninstall entry, closes the running player, installs the four files with their
# shortcuts and uninstall entry; the uninstaller then leaves the machine as it found it.
set -uo pipefail
win32=$(cd "${1:?win32 build tree}" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/tools/wine-env.sh"
wine_display
machine=${WINE_MACHINE:-installer}
prefix="$WINE_ROOT/machines/$machine"
failures=0

check() {  # check WHAT COMMAND...: the command must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
run() { WINE_MACHINE=$machine "$repo/tools/wine-run.sh" "$@"; }
c() { echo "$prefix/drive_c/$1"; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\WinampAddOns'
has_key() { run reg query "$1" >/dev/null 2>&1; }
not() { ! "$@"; }
key_value() { run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^  /, ""); print }'; }
# Every file and folder of drive C except the temporary folders, where the uninstaller runs.
snapshot() { (cd "$(c "")" && find . -path '*/[Tt]emp' -prune -o -print | sort); }
wait_for() {  # wait_for SECONDS COMMAND...
  local n=$(( $1 * 10 )); shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A machine of its own, new for every run.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null
rm -rf "$prefix"
wine_machine "$machine"
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null' EXIT

dist=$(mktemp -d)
trap 'rm -rf "$dist"; WINEPREFIX="$prefix" wineserver -k 2>/dev/null' EXIT
bash "$repo/tools/dist.sh" "$win32" "$dist" >/dev/null || { echo "FAIL: dist"; exit 1; }
setup=$(ls "$dist"/*-setup.exe)
cp "$setup" "$(c setup.exe)"

# The player's folder (named by its uninstall entry), a decoy named by the older per-user key,
# and a folder without the player.
mkdir -p "$(c Players/Winamp/Plugins)" "$(c Players/Decoy)" "$(c Players/Empty)"
cp "$win32/tools/standin/standin.exe" "$(c Players/Winamp/winamp.exe)"
cp "$win32/tools/standin/standin.exe" "$(c Players/Decoy/winamp.exe)"
echo "not ours" >"$(c Players/Winamp/Plugins/gen_other.dll)"
run reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp' /v UninstallString \
  /d '"C:\Players\Winamp\UninstWA.exe"' /f >/dev/null
run reg add 'HKCU\Software\Winamp' /ve /d 'C:\Players\Decoy' /f >/dev/null
rm -f "$(c standin.log)"
before=$(snapshot)

run 'C:\setup.exe' /S '/D=C:\Players\Empty' >/dev/null 2>&1
check "a folder without winamp.exe is refused with exit code 2" test $? -eq 2
check "nothing was installed into it" test ! -e "$(c Players/Empty/Plugins)"
check "no uninstall entry after the refusal" not has_key "$uninstall_key"

# The player runs while setup runs: setup must close it.
run 'C:\Players\Winamp\winamp.exe' --no-vis --log 'C:\standin.log' >/dev/null 2>&1 &
player=$!
check "the player runs" wait_for 60 grep -qs '^ready' "$(c standin.log)"
run 'C:\setup.exe' /S >/dev/null 2>&1
check "setup succeeds" test $? -eq 0
check "the running player was closed" wait_for 20 not kill -0 "$player" 2>/dev/null

plugins=$(c Players/Winamp/Plugins)
programs="$(c 'Program Files/Winamp add-ons')"
menu="$(c 'ProgramData/Microsoft/Windows/Start Menu/Programs/Winamp add-ons')"
declare -A built
while IFS='=' read -r name path; do [ -n "$name" ] && built[$name]=$path; done <"$win32/deliverables.txt"
check "farplug in the player's Plugins folder" cmp -s "${built[gen_farplug]}" "$plugins/gen_farplug.dll"
check "boomvis in the player's Plugins folder" cmp -s "${built[vis_boomvis]}" "$plugins/vis_boomvis.dll"
check "nothing in the decoy folder" test ! -e "$(c Players/Decoy/Plugins)"
check "Tandemix in the program folder" cmp -s "${built[Tandemix]}" "$programs/Tandemix.exe"
check "farpad in the program folder" cmp -s "${built[farpad]}" "$programs/farpad.exe"
check "an uninstaller beside them" test -f "$programs/Uninstall.exe"
for link in Tandemix farpad "Uninstall Winamp add-ons"; do
  check "Start-menu shortcut $link" test -f "$menu/$link.lnk"
done
check "uninstall entry names the uninstaller" \
  test "$(key_value "$uninstall_key" UninstallString)" = '"C:\Program Files\Winamp add-ons\Uninstall.exe"'
check "uninstall entry remembers the player's folder" \
  test "$(key_value "$uninstall_key" PlayerFolder)" = 'C:\Players\Winamp'
check "uninstall entry has a name" test -n "$(key_value "$uninstall_key" DisplayName)"

# The uninstaller copies itself to the temporary folder and returns at once.
run 'C:\Program Files\Winamp add-ons\Uninstall.exe' /S >/dev/null 2>&1
check "the program folder goes" wait_for 120 not test -e "$programs"
check "no uninstall entry left" wait_for 30 not has_key "$uninstall_key"
check "the player's own plug-in stays" test -f "$plugins/gen_other.dll"
check "the player stays" test -f "$(c Players/Winamp/winamp.exe)"
rm -f "$(c standin.log)"
after=$(snapshot)
if [ "$before" = "$after" ]; then
  echo "ok: drive C holds what it held before"
else
  echo "FAIL: drive C changed:"; diff <(echo "$before") <(echo "$after") | grep '^[<>]'
  failures=$((failures + 1))
fi

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
