#!/usr/bin/env bash
# The load, fault and soak scenarios at their full size, one after another, and one table of
# the rows they print: run.sh WIN32_BUILD (make soak). SOAK_ONLY, a regular expression, picks
# scenarios by name (for example SOAK_ONLY='farpad|boomvis'). Fails when a scenario fails.
# The machines live in WINE_ROOT (the build's wine-soak), apart from the suite's, so that the
# soak and a test run of the same checkout do not stop each other's machines.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?run.sh WIN32_BUILD}" && pwd)
pick=${SOAK_ONLY:-.}
bin="$build/tests/reliability"
export WINE_ROOT=${WINE_ROOT:-$build/wine-soak}
export WINE_SESSION="soak-$$"
export WINE_DISPLAY_PER_MACHINE=1
export RELIABILITY_FULL=1
source "$root/tools/wine-env.sh"
trap wine_stop_all EXIT
logs="$build/soak-logs"
mkdir -p "$logs"

# name|machine|address (or -)|driver beside the program (or -)|program and its arguments
scenarios=(
  "farplug-load|reliab-farplug|-|-|farplug_load.exe"
  "tandemix-load|reliab-tandemix|-|-|tandemix_load.exe"
  "farplug-faults|reliab-farplug|-|-|farplug_fault_tests.exe"
  "tandemix-faults|reliab-tandemix|-|-|tandemix_fault_tests.exe"
  "tandemix-vanished-member|reliab-vanish|10.250.0.90|vanish.sh|tandemix_vanished_member.exe"
  "farpad-faults-and-soak|reliab-farpad|-|-|farpad_soak.exe"
  "boomvis-soak|reliab-boomvis|-|-|boomvis_soak.exe"
  "tandemix-soak|reliab-tandemix|-|-|tandemix_load.exe --soak 1"
)

table=$(mktemp)
status=0
for entry in "${scenarios[@]}"; do
  IFS='|' read -r name machine address driver command <<<"$entry"
  echo "$name" | grep -Eq -- "$pick" || continue
  read -r -a words <<<"$command"
  echo "== $name: ${words[*]} (log: $logs/$name.log)"
  started=$(date +%s)
  (
    [ "$address" != - ] && export WINE_ADDRESS=$address
    runner=("$root/tools/wine-run.sh")
    [ "$driver" != - ] && runner=(bash "$root/tests/reliability/$driver" "${runner[@]}")
    env -u DISPLAY WINE_MACHINE="$machine" WINE_SCREEN=1 "${runner[@]}" "$bin/${words[0]}" "${words[@]:1}"
  ) >"$logs/$name.log" 2>&1
  code=$?
  took=$(( $(date +%s) - started ))
  grep -E '^(note|REPORT)' "$logs/$name.log" | sed 's/\r$//'
  grep '^REPORT|' "$logs/$name.log" | sed 's/\r$//; s/^REPORT|//' >>"$table"
  if ! grep -q '^REPORT|' "$logs/$name.log"; then
    printf '%s|-|-|-|-|ended with code %s, no row|-|-|-|-\n' "$name" "$code" >>"$table"
  fi
  echo "   ended with code $code after ${took}s"
  [ "$code" = 0 ] || status=1
done

echo
echo "== Load, faults and soak (full size; handles, GDI, USER: start -> end; private MiB: start -> end) =="
awk -F'|' '
  { for (i = 1; i <= 10; i++) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
  END {
    split("scenario|operations|failures|lost|p50 / p99 ms|process|handles|GDI|USER|private MiB", head, "|")
    for (i = 1; i <= 10; i++) if (length(head[i]) > width[i]) width[i] = length(head[i])
    for (i = 1; i <= 10; i++) printf "%-*s%s", width[i], head[i], i < 10 ? " | " : "\n"
    for (i = 1; i <= 10; i++) { for (j = 0; j < width[i]; j++) printf "-"; printf "%s", i < 10 ? "-+-" : "\n" }
    for (r = 1; r <= NR; r++) for (i = 1; i <= 10; i++) printf "%-*s%s", width[i], cell[r, i], i < 10 ? " | " : "\n"
  }' "$table"
rm -f "$table"
exit $status
