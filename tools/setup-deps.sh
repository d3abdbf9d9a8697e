#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all is present.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev googletest
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386 wine64 wine64-tools
  xvfb xauth openbox x11-apps x11-utils imagemagick xdotool iproute2
  python3 python3-impacket
)
# Wine's 32-bit loader runs under qemu's user-mode emulator where the kernel cannot run
# 32-bit code itself (some virtual machines lack the compatibility mode); the emulator
# from bookworm-backports, since 7.2 spends a minute per process in Wine's address-space setup.
backports_packages=(qemu-user-static)

sudo=""
if [ "$(id -u)" != 0 ]; then sudo=sudo; fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done

i386_missing=no
dpkg --print-foreign-architectures | grep -qx i386 || i386_missing=yes

backports_list=/etc/apt/sources.list.d/bookworm-backports.list
qemu_new=yes
ver=$(dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null || true)
if [ -z "$ver" ] || dpkg --compare-versions "$ver" lt 1:8; then qemu_new=no; fi

if [ "$i386_missing" = yes ] || [ ${#missing[@]} -gt 0 ] || [ "$qemu_new" = no ]; then
  [ "$i386_missing" = yes ] && $sudo dpkg --add-architecture i386
  if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo 'deb http://deb.debian.org/debian bookworm-backports main' | $sudo tee "$backports_list" >/dev/null
  fi
  echo "Installing: ${missing[*]} ${backports_packages[*]}"
  $sudo apt-get update -q
  export DEBIAN_FRONTEND=noninteractive
  [ ${#missing[@]} -gt 0 ] && $sudo -E apt-get install -y -q --no-install-recommends "${missing[@]}"
  [ "$qemu_new" = no ] && $sudo -E apt-get install -y -q --no-install-recommends -t bookworm-backports "${backports_packages[@]}"
fi

# Can this kernel run Wine's 32-bit loader? If not, hand i386 executables to qemu.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  bm=/proc/sys/fs/binfmt_misc
  [ -e $bm/register ] || $sudo mount -t binfmt_misc binfmt_misc $bm
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  for kind in exec:02 dyn:03; do
    name=i386-${kind%%:*}-via-qemu
    m=${magic/\\x02\\x00\\x03/\\x${kind##*:}\\x00\\x03}
    [ -e $bm/$name ] && echo -1 | $sudo tee $bm/$name >/dev/null
    echo ":$name:M::$m:$mask:/usr/bin/qemu-i386-static:F" | $sudo tee $bm/register >/dev/null
  done
  /usr/lib/wine/wine --version >/dev/null || { echo "32-bit Wine cannot run on this machine" >&2; exit 1; }
fi
