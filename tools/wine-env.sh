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

wine_lock() { mkdir -p "$WINE_ROOT"; exec 9>"$WINE_ROOT/.lock"; flock 9; }
wine_unlock() { flock -u 9; exec 9>&-; }

# A virtual display unless the caller has one; shared by every machine of the run.
wine_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  wine_lock
  local n pid
  if [ -f "$WINE_ROOT/display" ]; then
    read -r n pid <"$WINE_ROOT/display"
    if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"; wine_unlock; return 0
    fi
  fi
  n=91
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
  # A window manager makes focus and activation behave as on a desktop.
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    echo $! >"$WINE_ROOT/wm.pid"
  fi
  echo "$n $pid" >"$WINE_ROOT/display"
  wine_unlock
}

# A machine's own network: a namespace with loopback and one address (10.250.0.N) on a
# bridge shared by the run's machines, as PCs on one LAN. Prints the namespace's name.
# Names carry a tag of WINE_ROOT, so that runs from different build trees (two checkouts
# tested at once) each have a LAN of their own.
wine_lan_tag() { printf '%s' "$WINE_ROOT" | cksum | awk '{ printf "%04x", $1 % 65536 }'; }

wine_network() {
  local address=$1 n ns tag bridge
  n=${address##*.}
  tag=$(wine_lan_tag)
  ns="wine-$tag-$n"
  bridge="wlan$tag"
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

# Boots the machine's prefix once, then keeps its wineserver up for the session.
wine_machine() {
  local machine=${1:-default}
  export WINEPREFIX="$WINE_ROOT/machines/$machine"
  local session="$WINE_SESSION ${WINE_ADDRESS:-host}"
  if ! wine_is_booted "$WINEPREFIX" || [ "$(cat "$WINEPREFIX/.session" 2>/dev/null)" != "$session" ]; then
    wine_lock
    if ! wine_is_booted "$WINEPREFIX"; then
      WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
      rm -rf "$WINEPREFIX"
      mkdir -p "$WINE_ROOT/machines"
      wine_is_booted "$WINE_ROOT/template" || wine_boot "$WINE_ROOT/template"
      wine_clone "$WINE_ROOT/template" "$WINEPREFIX"
    fi
    if [ "$(cat "$WINEPREFIX/.session" 2>/dev/null)" != "$session" ]; then
      # Wine's service processes inherit the first program's output; start them here with
      # output discarded so that a test runner never waits on them. The server creates the
      # sockets, so it runs in the machine's network.
      [ -n "${WINE_ADDRESS:-}" ] && wine_network "$WINE_ADDRESS" >/dev/null
      WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
      wine_in_network wineserver -p </dev/null >/dev/null 2>&1
      wine_in_network wine cmd /c exit </dev/null >/dev/null 2>&1 || true
      echo "$session" >"$WINEPREFIX/.session"
    fi
    wine_unlock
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
  local prefix=$1
  rm -rf "$prefix"
  WINEPREFIX="$prefix" wine wineboot --init >/dev/null 2>&1
  # Marlett, the font that draws every caption button: Debian's Wine 8 looks for its own fonts
  # in a folder beside its data folder instead of in it (/usr/share/wine/../fonts), finds none,
  # and draws the buttons as the letters 0, 1 and r. In the machine's own Fonts folder it is
  # found. Only Marlett: the others would change every dialog's text and size, and each font
  # costs every new program of the machine time under the emulator.
  cp -n /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
  # No crash dialog waiting for a click; Wine draws title bars itself, as Windows does, so
  # that a program's own caption painting shows.
  WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w
  echo "$wine_template_mark" >"$prefix/.booted"
}

# Stops every machine's server and the display this run started.
wine_stop_all() {
  local p n pid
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
  if [ -f "$WINE_ROOT/wm.pid" ]; then kill "$(cat "$WINE_ROOT/wm.pid")" 2>/dev/null || true; rm -f "$WINE_ROOT/wm.pid"; fi
  if [ -f "$WINE_ROOT/display" ]; then
    read -r n pid <"$WINE_ROOT/display"
    kill "$pid" 2>/dev/null || true
    rm -f "$WINE_ROOT/display"
  fi
}

# The Windows path of a Linux file, as Wine's Z: drive shows it.
wine_path() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }
