#!/usr/bin/env bash
# The setup script's install branch, run against stand-in apt-get, dpkg, dpkg-query, sudo and id
# that record what they are asked: as root and as another user, with nothing, part or everything
# installed. Needs no root and touches neither the real package database nor /etc/apt.
#   setup-deps-test.sh SETUP_SCRIPT
set -uo pipefail
script=$(readlink -f "${1:?setup script}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
real_dpkg=$(command -v dpkg || true)

# Stand-ins, plain sh so that they start quickly. Each appends one line to $LOG: who ran it (root or user) and its arguments. The
# fake machine's state is read from $STATE: installed (package names), foreign (architectures),
# qemu (the installed emulator's version).
bin=$work/bin
mkdir -p "$bin"
cat >"$bin/id" <<'STANDIN'
#!/bin/sh
if [ "${1:-}" = -u ]; then [ -n "${AS_ROOT:-}" ] && echo 0 || echo "$FAKE_UID"; else exec /usr/bin/id "$@"; fi
STANDIN
cat >"$bin/sudo" <<'STANDIN'
#!/bin/sh
echo "sudo $*" >>"$LOG"
# The script relies on -E to keep DEBIAN_FRONTEND; a stand-in sudo without it drops the environment
# the way the real one does.
if [ "${1:-}" = -E ]; then shift; exec env AS_ROOT=1 "$@"; fi
exec env -i PATH="$PATH" LOG="$LOG" STATE="$STATE" FAKE_UID="$FAKE_UID" AS_ROOT=1 "$@"
STANDIN
cat >"$bin/whoami-line" <<'STANDIN'
#!/bin/sh
# Prints "root" or "user" for the calling stand-in.
if [ -n "${AS_ROOT:-}" ] || [ "$FAKE_UID" = 0 ]; then echo root; else echo user; fi
STANDIN
cat >"$bin/apt-get" <<'STANDIN'
#!/bin/sh
echo "$(whoami-line) apt-get $* [frontend=${DEBIAN_FRONTEND:-}]" >>"$LOG"
STANDIN
cat >"$bin/dpkg" <<STANDIN
#!/bin/sh
case "\${1:-}" in
  --print-foreign-architectures) cat "\$STATE/foreign" ;;
  --compare-versions) exec "$real_dpkg" "\$@" ;;
  *) echo "\$(whoami-line) dpkg \$*" >>"\$LOG" ;;
esac
STANDIN
cat >"$bin/dpkg-query" <<'STANDIN'
#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE, as the script asks it.
format=${2#-f=}
package=$3
if [ "$format" = '${Version}' ]; then
  [ -s "$STATE/qemu" ] && [ "$package" = qemu-user-static ] && { cat "$STATE/qemu"; exit 0; }
  exit 1
fi
echo "$package" >>"$STATE/asked"
grep -qxF -- "$package" "$STATE/installed" || { echo "dpkg-query: no packages found matching $package" >&2; exit 1; }
printf 'install ok installed'
STANDIN
cat >"$bin/tee" <<'STANDIN'
#!/bin/sh
echo "$(whoami-line) tee $*" >>"$LOG"
exec /usr/bin/tee "$@"
STANDIN
cat >"$work/wine" <<'STANDIN'
#!/bin/sh
echo wine-8.0
STANDIN
chmod +x "$bin"/* "$work/wine"

# The script's own list, in its order: every package it queries, in a dry run on the side.
dry=$work/dry
mkdir -p "$dry/sources.list.d"
: >"$dry/installed"; : >"$dry/foreign"; : >"$dry/qemu"
STATE=$dry LOG=$dry/log FAKE_UID=0 PATH="$bin:$PATH" SETUP_APT_DIR="$dry" SETUP_WINE_LOADER="$work/wine" \
  bash "$script" >/dev/null 2>&1
all=$(awk '!seen[$0]++' "$dry/asked")

passed=0
failed=0
failures=()
expect() {  # expect NAME CONDITION-RESULT DETAIL
  if [ "$2" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); failures+=("$case_name: $1 ($3)"); fi
}
has() { grep -qxF -- "$1" "$LOG"; }
lacks() { ! grep -q -- "$1" "$LOG"; }

# run_case NAME UID INSTALLED(all|none|LIST) FOREIGN QEMU_VERSION BACKPORTS_ALREADY(yes|no)
run_case() {
  case_name=$1
  local uid=$2 installed=$3 foreign=$4 qemu=$5 backports=$6
  export FAKE_UID=$uid
  export STATE=$work/$case_name
  export LOG=$STATE/log
  local apt=$STATE/apt
  mkdir -p "$STATE" "$apt/sources.list.d"
  : >"$LOG"; : >"$STATE/asked"
  printf '%s' "$foreign" >"$STATE/foreign"
  printf '%s' "$qemu" >"$STATE/qemu"
  echo 'deb http://deb.debian.org/debian bookworm main' >"$apt/sources.list"
  [ "$backports" = yes ] && echo 'deb http://deb.debian.org/debian bookworm-backports main' >>"$apt/sources.list"
  case "$installed" in
    all) printf '%s\n' "$all" >"$STATE/installed" ;;
    none) : >"$STATE/installed" ;;
    *) printf '%s\n' "$all" | grep -vxF -f <(tr ' ' '\n' <<<"$installed") >"$STATE/installed" ;;
  esac
  : >"$STATE/asked"
  PATH="$bin:$PATH" SETUP_APT_DIR="$apt" SETUP_WINE_LOADER="$work/wine" bash "$script" >"$STATE/out" 2>&1
  status=$?
  expect "script exits 0" "$([ $status = 0 ]; echo $?)" "exit $status: $(tail -2 "$STATE/out")"
  missing=$(grep -vxF -f "$STATE/installed" <<<"$all" | tr '\n' ' ' | sed 's/ $//')
  [ -s "$STATE/installed" ] || missing=$(tr '\n' ' ' <<<"$all" | sed 's/ $//')
}

# Every privileged command went through sudo -E exactly when the user is not root.
check_privilege() {
  if [ "$FAKE_UID" = 0 ]; then
    expect "no sudo as root" "$(lacks '^sudo'; echo $?)" "$(grep '^sudo' "$LOG" | head -1)"
  else
    expect "every change as root" "$(lacks '^user '; echo $?)" "$(grep '^user ' "$LOG" | head -1)"
    expect "sudo keeps the environment" "$(! grep '^sudo' "$LOG" | grep -qv '^sudo -E '; echo $?)" \
      "$(grep '^sudo' "$LOG" | grep -v '^sudo -E ' | head -1)"
  fi
}

# Nothing installed on a fresh machine: the whole list, the i386 architecture, backports, qemu.
fresh_machine() {
  has "root dpkg --add-architecture i386"; expect "adds i386" $? "$(cat "$LOG")"
  [ "$(cat "$STATE/apt/sources.list.d/bookworm-backports.list" 2>/dev/null)" = \
    'deb http://deb.debian.org/debian bookworm-backports main' ]
  expect "writes the backports line" $? "$(ls "$STATE/apt/sources.list.d")"
  has "root apt-get update -q [frontend=noninteractive]"; expect "updates the lists" $? "$(cat "$LOG")"
  has "root apt-get install -y -q --no-install-recommends $missing [frontend=noninteractive]"
  expect "installs every missing package without recommends" $? "$(grep install "$LOG" | head -1)"
  has "root apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user-static [frontend=noninteractive]"
  expect "installs the emulator from backports" $? "$(grep backports "$LOG")"
  for p in wine32:i386 wine64 fonts-wine g++-mingw-w64-i686 g++-mingw-w64-x86-64; do
    grep -qw -- "$p" <<<"$missing"; expect "asks for $p" $? "$missing"
  done
  local order
  order=$(grep -oE 'dpkg --add-architecture|apt-get update|apt-get install' "$LOG" | uniq | tr '\n' ,)
  [ "$order" = "dpkg --add-architecture,apt-get update,apt-get install," ]
  expect "architecture, then lists, then installs" $? "$order"
}

# Everything present: nothing runs at all.
nothing_runs() {
  [ ! -s "$LOG" ]; expect "runs nothing" $? "$(head -3 "$LOG")"
  [ ! -e "$STATE/apt/sources.list.d/bookworm-backports.list" ]; expect "writes no sources" $? ""
}

run_case root-fresh 0 none "" "" no; check_privilege; fresh_machine
run_case user-fresh 1000 none "" "" no; check_privilege; fresh_machine
run_case root-complete 0 all i386 "1:10.0.2+ds-2~bpo12+1" yes; check_privilege; nothing_runs
# Without a backports line but with the newer emulator installed: the sources are not needed.
run_case user-complete 1000 all i386 "1:10.0.2+ds-2~bpo12+1" no; check_privilege; nothing_runs

# Part installed, i386 already there, backports already listed, Debian's older emulator: only the
# two missing packages and the newer emulator, no architecture, no second backports line.
run_case user-partial 1000 "fonts-wine wine32:i386" i386 "1:7.2+dfsg-7+deb12u7" yes
check_privilege
lacks "add-architecture"; expect "keeps the architectures" $? "$(grep add-arch "$LOG")"
[ ! -e "$STATE/apt/sources.list.d/bookworm-backports.list" ]; expect "adds no second backports line" $? ""
has "root apt-get install -y -q --no-install-recommends wine32:i386 fonts-wine [frontend=noninteractive]"
expect "installs only the missing two" $? "$(grep 'apt-get install' "$LOG" | head -1)"
has "root apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user-static [frontend=noninteractive]"
expect "replaces the older emulator" $? "$(grep backports "$LOG")"
has "sudo -E apt-get update -q"; expect "updates through sudo -E" $? "$(grep update "$LOG")"

for f in "${failures[@]}"; do echo "FAIL $f"; done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
