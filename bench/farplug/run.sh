#!/usr/bin/env bash
# farplug's benchmark under Wine: run.sh NATIVE_BUILD WIN32_BUILD [WIN64_BUILD]. The x86_64 build
# under 64-bit Wine gives the figures; FARPLUG_BENCH_EMULATED=1 adds the i686 build's, marked as
# emulated (qemu runs every 32-bit instruction here, so its times measure the emulator). A native
# build of the listing core against a native directory walk follows, for a profile without Wine
# (run build/native/bench/farplug/listing_native under valgrind --tool=callgrind for instruction
# counts). Never fails a build.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/bench/table.sh"
out=$(mktemp)

run_tree() {  # run_tree TREE ARCH
  local tree arch=$2
  tree=$(cd "$1" && pwd) || return 0
  (
    export WINE_ARCH=$arch WINE_ROOT="$tree/wine" WINE_SESSION="bench-farplug-$$"
    source "$repo/tools/wine-env.sh"
    trap wine_stop_all EXIT
    wine_display
    wine_machine bench-farplug
    wine "$tree/bench/farplug/farplug_bench.exe" </dev/null 2>/dev/null | tr -d '\r'
  )
}

echo "== farplug: listing against a bare directory search, and messages through the player =="
if [ -n "${3:-}" ]; then
  echo "-- x86_64 build, 64-bit Wine --"
  run_tree "$3" win64 | tee "$out"
  # The listing's rows: entries, medians of the listing and the bare search, processor times,
  # the empty call's median, the floor (the bare search and the empty call over the bare search)
  # and the bare search on a woken thread with the listing's ratio to it.
  awk '$1 ~ /^[0-9]+$/ && NF >= 11 && !seen[$1]++ { split($7, cpu, "/"); split($8, call, "/"); print $1, $4, $5, cpu[1], cpu[2], call[1], $9, $10, $11 }' "$out" |
  while read -r entries ms bare cpu barecpu call floor woken vswoken; do
    case $entries in
      0) bench_row "listing, empty folder, fixed cost over bare (ms)" "$ms" "$bare (bare search); empty call $call; $woken on a woken thread" \
           "+$(awk -v a="$ms" -v b="$bare" 'BEGIN { printf "%.3f", a - b }') ms" "<= +0.3 ms" \
           "$(awk -v a="$ms" -v b="$bare" 'BEGIN { print a - b <= 0.3 ? "yes" : "no" }')" ;;
      1000 | 10000) bench_row "listing, $entries names (ms)" "$ms" \
           "$bare (bare search); floor $floor (search + empty call); $woken on a woken thread" \
           "$(awk -v a="$ms" -v b="$bare" 'BEGIN { printf "%.2fx", a / b }')" "<= 1.2x" \
           "$(awk -v a="$ms" -v b="$bare" -v w="$vswoken" 'BEGIN { print a / b <= 1.2 ? "yes" : "no; " w " the woken search" }')" ;;
      *) bench_row "listing, $entries names (ms)" "$ms" "$bare (bare search)" \
           "$(awk -v a="$ms" -v b="$bare" 'BEGIN { printf "%.2fx", a / b }')" - - ;;
    esac
    # The processor time of the same calls: the work, without the waiting that a busy machine adds.
    [ "$entries" != 0 ] && bench_row "listing, $entries names, processor time (ms)" "$cpu" "$barecpu (bare search)" \
      "$(awk -v a="$cpu" -v b="$barecpu" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else printf "-" }')" - -
  done
fi
native=$(mkdir -p "${1:?native build tree}/bench/farplug" && cd "$1/bench/farplug" && pwd)
if g++ -std=c++17 -O2 -g -DNDEBUG -I"$repo" -o "$native/listing_native" "$repo/bench/farplug/ListingNative.cpp" \
  "$repo"/farplug/core/RemoteProcedures.cpp "$repo"/farplug/core/FileListText.cpp "$repo"/rpc/protocol/*.cpp; then
  echo "-- natively: the listing core over opendir and fnmatch, against the bare walk (microseconds a call) --"
  for entries in 0 1000 10000; do "$native/listing_native" "$native/folder-$entries" "$entries" 100; done
  rm -rf "$native"/folder-*
fi
if [ -n "${FARPLUG_BENCH_EMULATED:-}" ]; then
  echo "-- i686 build, 32-bit Wine (emulated: these times measure qemu) --"
  run_tree "$2" win32
fi
rm -f "$out"
exit 0
