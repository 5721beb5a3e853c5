#!/usr/bin/env bash
# Installs the Debian packages Wintrelor needs; skips what is present.
#   scripts/setup.sh --run   what building and running the calendar needs (scripts/run.sh)
#   scripts/setup.sh         that and everything the tests need (scripts/test.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-multimedia-dev qt6-wayland libwayland-dev
  libjpeg-dev libjpeg62-turbo-dev libpng-dev libxcb1-dev fonts-dejavu-core
)
test_packages=(
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgif-dev
  xvfb xauth xdotool imagemagick faketime pulseaudio pulseaudio-utils sox
  wixl msitools zip unzip locales
  desktop-file-utils python3
  weston openbox x11-utils
  at-spi2-core python3-pyatspi dbus
  mutter pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-plugins-base gir1.2-gstreamer-1.0
  python3-gi python3-dbus python3-numpy
  debhelper dpkg-dev lintian appstream man-db git
  g++-mingw-w64-x86-64-posix wine wine64 g++-aarch64-linux-gnu qemu-user-static googletest
)

case "${1:-}" in
  --run) ;;
  "") packages+=("${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--run]" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The Windows and arm64 builds compile libjpeg from Debian's own source package, which
# `apt-get source` fetches only with a deb-src entry: the machine's own Debian entries
# (deb822 form, as Debian 12 installs them) are repeated for sources.
need_update=0
if [ "${1:-}" != --run ] &&
  ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    echo "setup: adding deb-src entries beside the machine's Debian entries"
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/wintrelor-deb-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    echo "setup: adding deb-src lines beside the machine's Debian lines"
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list |
      $SUDO tee /etc/apt/sources.list.d/wintrelor-deb-src.list >/dev/null
  fi
  need_update=1
fi

# Wine takes the user's language from the locale, and the Windows calendar's tests want it
# German: without the locale Wine falls back to English.
german_locale() {
  [ "${1:-}" != --run ] || return 0
  if ! grep -qix 'de_DE.utf-\?8' <<<"$(locale -a 2>/dev/null)"; then
    echo "setup: making the de_DE.UTF-8 locale"
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  if [ "$need_update" -eq 1 ]; then $SUDO apt-get update -qq; fi
  german_locale "${1:-}"
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
german_locale "${1:-}"
