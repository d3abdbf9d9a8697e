#!/usr/bin/env bash
# The release bundle: dist.sh WIN32_BUILD OUTPUT_FOLDER makes the installer
# (WinampAddOns-VERSION-setup.exe) and a zip of the four files with a short read-me.
set -euo pipefail
win32=$(cd "${1:?win32 build tree}" && pwd)
out=${2:?output folder}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
version=1.0
mkdir -p "$out"
out=$(cd "$out" && pwd)

declare -A file
while IFS='=' read -r name path; do
  [ -n "$name" ] && file[$name]=$path
done <"$win32/deliverables.txt"
for name in Tandemix farpad gen_farplug vis_boomvis; do
  if [ -z "${file[$name]:-}" ] || [ ! -f "${file[$name]}" ]; then
    echo "dist: $name is not built in $win32" >&2
    exit 1
  fi
done

setup="$out/WinampAddOns-$version-setup.exe"
makensis -V2 -NOCD \
  -DVERSION="$version" -DOUTFILE="$setup" \
  -DTANDEMIX="${file[Tandemix]}" -DFARPAD="${file[farpad]}" \
  -DFARPLUG="${file[gen_farplug]}" -DBOOMVIS="${file[vis_boomvis]}" \
  "$repo/installer/addons.nsi"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/WinampAddOns-$version/Plugins"
cp "${file[Tandemix]}" "${file[farpad]}" "$stage/WinampAddOns-$version/"
cp "${file[gen_farplug]}" "${file[vis_boomvis]}" "$stage/WinampAddOns-$version/Plugins/"
sed 's/$/\r/' "$repo/installer/read-me.txt" >"$stage/WinampAddOns-$version/Read me.txt"
zip="$out/WinampAddOns-$version.zip"
rm -f "$zip"
(cd "$stage" && zip -q -r -X "$zip" "WinampAddOns-$version")
echo "dist: $setup"
echo "dist: $zip"
