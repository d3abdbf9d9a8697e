#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all is present.
# SETUP_APT_DIR and SETUP_WINE_LOADER exist so that a test can run this against stand-ins.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev googletest
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 wine64-tools fonts-wine
  xvfb xauth openbox x11-apps x11-utils imagemagick xdotool iproute2
  python3 python3-impacket nsis zip unzip
)
# Wine's 32-bit loader runs under qemu's user-mode emulator where the kernel cannot run
# 32-bit code itself (some virtual machines lack the compatibility mode); the emulator
# from bookworm-backports, since 7.2 spends a minute per process in Wine's address-space setup.
backports_packages=(qemu-user-static)

apt_dir=${SETUP_APT_DIR:-/etc/apt}
wine_loader=${SETUP_WINE_LOADER:-/usr/lib/wine/wine}

# As root (a fresh machine has no sudo) run commands directly; otherwise through sudo.
as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo -E "$@"; fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done

i386_missing=no
dpkg --print-foreign-architectures | grep -qx i386 || i386_missing=yes

backports_list=$apt_dir/sources.list.d/bookworm-backports.list
qemu_new=yes
ver=$(dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null || true)
if [ -z "$ver" ] || dpkg --compare-versions "$ver" lt 1:8; then qemu_new=no; fi

if [ "$i386_missing" = yes ] || [ ${#missing[@]} -gt 0 ] || [ "$qemu_new" = no ]; then
  if [ "$i386_missing" = yes ]; then as_root dpkg --add-architecture i386; fi
  if ! grep -rqs 'bookworm-backports' "$apt_dir/sources.list" "$apt_dir/sources.list.d/"; then
    echo 'deb http://deb.debian.org/debian bookworm-backports main' | as_root tee "$backports_list" >/dev/null
  fi
  echo "Installing: ${missing[*]} ${backports_packages[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  if [ ${#missing[@]} -gt 0 ]; then
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if [ "$qemu_new" = no ]; then
    as_root apt-get install -y -q --no-install-recommends -t bookworm-backports "${backports_packages[@]}"
  fi
fi

# Can this kernel run Wine's 32-bit loader? If not, hand i386 executables to qemu.
if ! "$wine_loader" --version >/dev/null 2>&1; then
  bm=/proc/sys/fs/binfmt_misc
  [ -e $bm/register ] || as_root mount -t binfmt_misc binfmt_misc $bm
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  for kind in exec:02 dyn:03; do
    name=i386-${kind%%:*}-via-qemu
    m=${magic/\\x02\\x00\\x03/\\x${kind##*:}\\x00\\x03}
    if [ -e $bm/$name ]; then echo -1 | as_root tee $bm/$name >/dev/null; fi
    echo ":$name:M::$m:$mask:/usr/bin/qemu-i386-static:F" | as_root tee $bm/register >/dev/null
  done
  "$wine_loader" --version >/dev/null || { echo "32-bit Wine cannot run on this machine" >&2; exit 1; }
fi
