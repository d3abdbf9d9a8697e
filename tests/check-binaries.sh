#!/usr/bin/env bash
# Every built Windows binary is PE32 for i386 and imports only DLLs that every Windows has;
# plug-ins export their entry under its plain C name.
set -uo pipefail
tree=${1:?build tree}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
allowed=" kernel32.dll user32.dll gdi32.dll advapi32.dll ws2_32.dll wsock32.dll comctl32.dll
 comdlg32.dll shell32.dll shlwapi.dll ole32.dll oleaut32.dll winmm.dll msvcrt.dll rpcrt4.dll
 version.dll imm32.dll uxtheme.dll psapi.dll "
allowed=" $(tr '\n' ' ' <<<"$allowed") "
failures=0
count=0
while IFS= read -r -d '' file; do
  # Winelib peers built for the interoperability tests are Linux programs, never shipped.
  case "$(head -c 4 "$file" | od -An -c | tr -d ' ')" in
    177ELF|\#!*) continue ;;
  esac
  count=$((count + 1))
  headers=$($objdump -p "$file") || { echo "FAIL $file: unreadable"; failures=$((failures + 1)); continue; }
  if ! grep -q '^Magic[[:space:]]*010b' <<<"$headers" || ! $objdump -f "$file" | grep -q 'file format pei-i386'; then
    echo "FAIL $file: not PE32 for i386"; failures=$((failures + 1))
  fi
  for dll in $(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers"); do
    if [[ "$allowed" != *" $dll "* ]]; then
      echo "FAIL $file: imports $dll"; failures=$((failures + 1))
    fi
  done
  name=$(basename "$file")
  case "$name" in
    gen_*.dll) want=winampGetGeneralPurposePlugin ;;
    vis_*.dll) want=winampVisGetHeader ;;
    *) want= ;;
  esac
  if [ -n "$want" ] && ! grep -Eq "^[[:space:]]*\[ *[0-9]+\] $want\$" <<<"$headers"; then
    echo "FAIL $file: no undecorated export $want"; failures=$((failures + 1))
  fi
done < <(find "$tree" \( -name CMakeFiles -o -name 'wine*' -o -name googletest \) -prune -o \
           \( -iname '*.exe' -o -iname '*.dll' \) -type f -print0)
echo "checked $count binaries, $failures problems"
[ "$count" -gt 0 ] && [ "$failures" -eq 0 ]
