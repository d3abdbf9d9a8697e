# Sourced by the Wine runner, the test driver and the demo: machines (prefixes), display, server.
# One prefix is one machine: own wineserver, desktop, registry and files.
# WINE_ARCH picks the kind of machine: win32 (the default; the deliverables and their tests, run
# through the emulator here) or win64 (the x86_64 build, native speed, for the benchmarks).

wine_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${WINE_ARCH:=win32}"
case "$WINE_ARCH" in
  win32) : "${WINE_ROOT:=$wine_repo/build/wine}" ;;
  win64) : "${WINE_ROOT:=$wine_repo/build/wine64}" ;;
  *) echo "WINE_ARCH must be win32 or win64, not $WINE_ARCH" >&2; return 1 ;;
esac
: "${WINE_SESSION:=adhoc}"
export WINE_ARCH WINE_ROOT WINE_SESSION
export WINEARCH=$WINE_ARCH
if [ "$WINE_ARCH" = win64 ]; then
  # Debian's wine command always starts the 32-bit loader when it is installed, which here
  # means the emulator; a win64 machine's programs go straight to the 64-bit loader instead.
  # As a command on PATH, so that it also serves "ip netns exec" and the callers' own calls.
  # (A script, not a link: the loader started under the name "wine" picks the 32-bit side.)
  case ":$PATH:" in *":$wine_repo/tools/wine64:"*) ;; *) export PATH="$wine_repo/tools/wine64:$PATH" ;; esac
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko install prompts, no menu entries written into the Linux desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Bump when wine_boot changes what a new machine holds, so older prefixes are made anew. The
# mark of a win64 machine says so, so that neither kind is ever taken for the other.
wine_template_version=4
wine_template_mark=$wine_template_version
[ "$WINE_ARCH" = win64 ] && wine_template_mark="$wine_template_version win64"

# Two ways to give the machines a screen. Shared (the default: the demo, the benchmarks, a
# program run by hand): one virtual display for every machine of the run, unless the caller
# has one. Per machine (WINE_DISPLAY_PER_MACHINE=1, the test run): every machine gets a
# virtual display of its own with its session, so that no program of one machine can cover
# another machine's windows. All processes of one machine share its display: each Wine
# process opens the display it is started with, and one machine's programs read each other's
# pixels and share its desktop, clipboard and tray.
: "${WINE_DISPLAY_PER_MACHINE:=0}"
export WINE_DISPLAY_PER_MACHINE
wine_per_machine() { [ "$WINE_DISPLAY_PER_MACHINE" = 1 ]; }

wine_lock() { mkdir -p "$WINE_ROOT"; exec 9>"$WINE_ROOT/.lock"; flock 9; }
wine_unlock() { flock -u 9; exec 9>&-; }

# A new Xvfb, with a window manager when asked (wine_start_display wm); prints
# "DISPLAY-NUMBER XVFB-PID WM-PID" (0 without one). The server picks a free number itself, so
# that runs of other checkouts on this computer never take the same one.
wine_start_display() {
  local numberfile n="" xvfb wm=0
  numberfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numberfile" </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- &
  xvfb=$!
  for _ in $(seq 200); do
    n=$(head -n 1 "$numberfile" 2>/dev/null)
    [ -n "$n" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$numberfile"
  if [ -z "$n" ]; then
    kill "$xvfb" 2>/dev/null
    echo "wine-env: Xvfb did not start" >&2
    return 1
  fi
  if [ "${1:-}" = wm ] && command -v openbox >/dev/null; then
    DISPLAY=":$n" openbox </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- &
    wm=$!
  fi
  echo "$n $xvfb $wm"
}

# Stops a display recorded as "NUMBER XVFB-PID WM-PID" in a file, and removes the record.
wine_stop_display() {
  local record=$1 n xvfb wm
  [ -f "$record" ] || return 0
  read -r n xvfb wm <"$record"
  for pid in "$wm" "$xvfb"; do
    [ "${pid:-0}" -gt 0 ] 2>/dev/null || continue
    # Only processes that are still what was started: a number may have been reused since.
    case "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")" in
      Xvfb*|openbox*) kill "$pid" 2>/dev/null || true ;;
    esac
  done
  rm -f "$record"
}

wine_display_alive() {
  local n xvfb
  read -r n xvfb _ 2>/dev/null <"$1" && kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]
}

# The shared display: a no-op per machine, where each machine brings its own.
wine_display() {
  wine_per_machine && return 0
  [ -n "${DISPLAY:-}" ] && return 0
  wine_lock
  local record="$WINE_ROOT/display" started
  if ! wine_display_alive "$record"; then
    wine_stop_display "$record"
    # A window manager makes focus and activation behave as on a desktop, for a person
    # watching; the tests' own displays do without (see wine_machine).
    started=$(wine_start_display wm) || { wine_unlock; return 1; }
    echo "$started" >"$record"
  fi
  export DISPLAY=":$(cut -d' ' -f1 "$record")"
  wine_unlock
}

# A machine's own network: a namespace with loopback and one address (10.250.0.N) on a
# bridge shared by the run's machines, as PCs on one LAN: wine_network ADDRESS MACHINE. Prints
# the namespace's name. An address belongs to one machine for the run: two machines given the
# same one would share a network and its ports, so the second is refused.
# Names carry a tag of WINE_ROOT, so that runs from different build trees (two checkouts
# tested at once) each have a LAN of their own.
wine_lan_tag() { printf '%s' "$WINE_ROOT" | cksum | awk '{ printf "%04x", $1 % 65536 }'; }

wine_network() {
  local address=$1 machine=$2 n ns tag bridge owner=""
  n=${address##*.}
  tag=$(wine_lan_tag)
  ns="wine-$tag-$n"
  bridge="wlan$tag"
  mkdir -p "$WINE_ROOT/addresses"
  # A record without its network is left from a run that ended without stopping.
  ip netns list | grep -qw "$ns" && owner=$(cat "$WINE_ROOT/addresses/$address" 2>/dev/null)
  if [ -n "$owner" ] && [ "$owner" != "$machine" ]; then
    echo "wine-env: address $address belongs to machine $owner, not $machine" >&2
    return 1
  fi
  echo "$machine" >"$WINE_ROOT/addresses/$address"
  if ! ip netns list | grep -qw "$ns"; then
    ip link show "$bridge" >/dev/null 2>&1 || { ip link add "$bridge" type bridge && ip link set "$bridge" up; }
    echo "$bridge" >"$WINE_ROOT/bridge"
    ip netns add "$ns"
    # Interface names are limited to 15 characters.
    ip link add "w${tag}${n}h" type veth peer name "w${tag}${n}n"
    ip link set "w${tag}${n}n" netns "$ns"
    ip link set "w${tag}${n}h" master "$bridge" up
    ip netns exec "$ns" ip addr add "$address/24" dev "w${tag}${n}n"
    ip netns exec "$ns" ip link set "w${tag}${n}n" up
    ip netns exec "$ns" ip link set lo up
    echo "$ns" >>"$WINE_ROOT/networks"
  fi
  echo "$ns"
}

# Runs a command in the machine's network when WINE_ADDRESS names one.
wine_in_network() {
  if [ -n "${WINE_ADDRESS:-}" ]; then
    ip netns exec "wine-$(wine_lan_tag)-${WINE_ADDRESS##*.}" "$@"
  else
    "$@"
  fi
}

# Boots the machine's prefix once, then keeps its wineserver up for the session; per machine,
# its display too (recorded in $WINE_ROOT/displays/MACHINE, outside the prefix, which a test may
# make anew). Machines start in parallel: each under a lock of its own, the shared template and
# LAN under the run's lock.
wine_machine() {
  local machine=${1:-default}
  export WINEPREFIX="$WINE_ROOT/machines/$machine"
  local mode=shared
  wine_per_machine && mode=own-display
  local session="$WINE_SESSION ${WINE_ADDRESS:-host} $mode"
  local record="$WINE_ROOT/displays/$machine"
  if ! wine_machine_running "$session" "$record"; then
    mkdir -p "$WINE_ROOT/machines" "$WINE_ROOT/displays"
    exec 8>"$WINE_ROOT/machines/.$machine.lock"
    flock 8
    if ! wine_is_booted "$WINEPREFIX"; then
      WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
      rm -rf "$WINEPREFIX"
      wine_lock
      wine_is_booted "$WINE_ROOT/template" || wine_boot "$WINE_ROOT/template"
      wine_clone "$WINE_ROOT/template" "$WINEPREFIX"
      wine_unlock
    fi
    if ! wine_machine_running "$session" "$record"; then
      if [ -n "${WINE_ADDRESS:-}" ]; then
        wine_lock
        wine_network "$WINE_ADDRESS" "$machine" >/dev/null || { wine_unlock; flock -u 8; exec 8>&-; return 1; }
        wine_unlock
      fi
      WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
      rm -f "$WINEPREFIX/.session"
      if wine_per_machine; then
        # No window manager: one moves windows by itself, and under load its late notice of
        # an earlier move put a window that a test had just moved back where it was (boomvis
        # speaker windows found apart from the player they follow). Wine activates and
        # focuses windows by itself without one.
        local started
        wine_stop_display "$record"
        started=$(wine_start_display) || { flock -u 8; exec 8>&-; return 1; }
        echo "$started" >"$record"
        export DISPLAY=":${started%% *}"
      fi
      # Wine's service processes inherit the first program's output; start them here with
      # output discarded so that a test runner never waits on them. The server creates the
      # sockets, so it runs in the machine's network.
      wine_in_network wineserver -p </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&-
      wine_in_network wine cmd /c exit </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- || true
      echo "$session" >"$WINEPREFIX/.session"
    fi
    flock -u 8
    exec 8>&-
  fi
  if wine_per_machine; then
    export DISPLAY=":$(cut -d' ' -f1 "$record")"
  fi
}

# Whether the machine's server runs for this session (and, per machine, its display lives).
wine_machine_running() {
  local session=$1 record=$2
  wine_is_booted "$WINEPREFIX" && [ "$(cat "$WINEPREFIX/.session" 2>/dev/null)" = "$session" ] &&
    { ! wine_per_machine || wine_display_alive "$record"; }
}

# A test that owns its machine's screen holds the machine alone while it runs: every program
# started through the runner on a machine takes the machine's screen lock, shared, and a test
# declared as owning the screen (WINE_SCREEN=1) takes it exclusively and only then gets the
# marker (TESTKIT_SCREEN_OWNER) that lets the test kit read pixels and send real input. Only
# per machine: on a shared display nothing is owned, and the marker is never set.
wine_claim_screen() {
  local machine=${1:-default}
  unset TESTKIT_SCREEN_OWNER
  wine_per_machine || return 0
  exec 7>"$WINE_ROOT/machines/.$machine.screen"
  if [ "${WINE_SCREEN:-0}" = 1 ]; then
    flock -x 7
    export TESTKIT_SCREEN_OWNER=$machine
  else
    flock -s 7
  fi
}

# A machine's copy of the template. The system folders (over 500 MB of DLLs a machine, that
# nothing writes once booted) are hard links to the template's; everything else is copied.
wine_clone() {
  local from=$1 to=$2 d shared=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs)
  mkdir -p "$to"
  (cd "$from" && tar -cf - "${shared[@]/#/--exclude=./}" .) | (cd "$to" && tar -xf -)
  for d in "${shared[@]}"; do
    [ -d "$from/$d" ] && cp -al "$from/$d" "$to/$d"
  done
  return 0
}

wine_is_booted() { [ "$(cat "$1/.booted" 2>/dev/null)" = "$wine_template_mark" ]; }

wine_boot() {
  local prefix=$1 display=${DISPLAY:-} record="$WINE_ROOT/displays/.template"
  rm -rf "$prefix"
  # Per machine, the template boots on a display of its own, stopped once it is booted.
  if wine_per_machine; then
    mkdir -p "$WINE_ROOT/displays"
    wine_start_display >"$record" && display=":$(cut -d' ' -f1 "$record")"
  fi
  DISPLAY=$display WINEPREFIX="$prefix" wine wineboot --init </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&-
  # Marlett, the font that draws every caption button: Debian's Wine 8 looks for its own fonts
  # in a folder beside its data folder instead of in it (/usr/share/wine/../fonts), finds none,
  # and draws the buttons as the letters 0, 1 and r. In the machine's own Fonts folder it is
  # found. Only Marlett: the others would change every dialog's text and size, and each font
  # costs every new program of the machine time under the emulator.
  cp -n /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
  # No crash dialog waiting for a click; Wine draws title bars itself, as Windows does, so
  # that a program's own caption painting shows.
  DISPLAY=$display WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 7>&- 8>&- 9>&-
  DISPLAY=$display WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 7>&- 8>&- 9>&-
  WINEPREFIX="$prefix" wineserver -w
  wine_stop_display "$record"
  echo "$wine_template_mark" >"$prefix/.booted"
}

# Stops every machine's server and the displays this run started.
wine_stop_all() {
  local p n record
  for p in "$WINE_ROOT"/machines/*/; do
    [ -d "$p" ] || continue
    WINEPREFIX="${p%/}" wineserver -k 2>/dev/null || true
    rm -f "${p%/}/.session"
  done
  if [ -f "$WINE_ROOT/networks" ]; then
    sort -u "$WINE_ROOT/networks" | while read -r n; do ip netns del "$n" 2>/dev/null || true; done
    if [ -f "$WINE_ROOT/bridge" ]; then ip link del "$(cat "$WINE_ROOT/bridge")" 2>/dev/null || true; fi
    rm -f "$WINE_ROOT/networks" "$WINE_ROOT/bridge"
  fi
  rm -rf "$WINE_ROOT/addresses"
  for record in "$WINE_ROOT"/displays/* "$WINE_ROOT"/displays/.template "$WINE_ROOT/display"; do
    wine_stop_display "$record"
  done
}

# The Windows path of a Linux file, as Wine's Z: drive shows it.
wine_path() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }
