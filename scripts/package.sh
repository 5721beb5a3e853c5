#!/usr/bin/env bash
# Builds the Debian package from a clean clone of the committed HEAD, checks it with lintian,
# installs it, checks the installed files and runs the installed calendar on a virtual
# display (a door opened, so that the sound module is loaded from where it was installed),
# then purges the package and checks that nothing of it is left.
#
#   scripts/package.sh [--keep DIR]   --keep copies the built .deb files into DIR
#
# Needs root or sudo for installing; refuses to run when wintrelor is already installed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

keep=""
if [ "${1:-}" = "--keep" ] && [ -n "${2:-}" ]; then keep=$(realpath "$2"); fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

fail() {
  echo "package: FAIL: $*" >&2
  exit 1
}

if dpkg-query -W -f='${Status}' wintrelor 2>/dev/null | grep -q "installed"; then
  fail "wintrelor is installed already; remove it first (this script installs and purges its own build)"
fi

work=$(mktemp -d /tmp/wintrelor-package.XXXXXX)
xvfb_pid=""
app_pid=""
installed=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ -n "$installed" ]; then $SUDO dpkg --purge wintrelor >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== package: clone of $(git rev-parse --short HEAD)"
git clone -q --no-local "$root" "$work/src"
src="$work/src"

upstream=$(grep -oP '^project\(Wintrelor VERSION \K[0-9.]+' "$src/CMakeLists.txt")
debversion=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "${debversion%-*}" = "$upstream" ] ||
  fail "debian/changelog is at $debversion, the build at $upstream"

echo "== package: dpkg-buildpackage -us -uc -b ($debversion)"
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
# ccache, when present, through CMake's launcher variables. debhelper gives the build a home
# of its own, so the cache is named explicitly; and the clone's random path must not make every
# compile a miss: ccache sees paths relative to the clone, and dpkg-buildflags is given a fixed
# build path for its -ffile-prefix-map, so that the flags are the same every run.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  CCACHE_DIR=$(ccache -k cache_dir)
  export CCACHE_DIR CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1 DEB_BUILD_PATH=/build/wintrelor
fi
(cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) || {
  tail -n 60 "$work/build.log" >&2
  fail "dpkg-buildpackage failed (log above)"
}
arch=$(dpkg --print-architecture)
deb="$work/wintrelor_${debversion}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") was built"
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp "$work"/*.deb "$keep"/
fi

echo "== package: lintian"
# Errors and warnings fail; informational tags are shown but allowed.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian found errors or warnings"

echo "== package: install"
installed=yes
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log" >&2
  fail "the package does not install"
}
mapfile -t files < <(dpkg -L wintrelor)

triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
id=$(sed -n 's|^/usr/share/metainfo/\(.*\)\.metainfo\.xml$|\1|p' <(printf '%s\n' "${files[@]}"))
[ -n "$id" ] || fail "no metainfo installed"
expected=(
  /usr/bin/wintrelor
  /usr/bin/gifinfo
  "/usr/lib/$triplet/wintrelor/libwintrelor_sound.so"
  "/usr/share/applications/$id.desktop"
  "/usr/share/metainfo/$id.metainfo.xml"
  /usr/share/man/man1/wintrelor.1.gz
  /usr/share/man/man1/gifinfo.1.gz
  /usr/share/doc/wintrelor/copyright
)
for size in 16 24 32 48 64 128 256; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for path in "${expected[@]}"; do [ -f "$path" ] || fail "$path is not installed"; done
for path in "${files[@]}"; do
  case "$path" in
    *test* | *bench* | *fuzz* | *make-assets* | *.a | *.h | *cmake*) fail "$path does not belong in the package" ;;
  esac
done

[ "$(wintrelor --version)" = "wintrelor $upstream" ] || fail "wintrelor --version says '$(wintrelor --version)'"
grep -q "<release version=\"$upstream\"" "/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo's release is not $upstream"
appstreamcli validate --no-net --pedantic "/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  fail "appstreamcli validate"
}
desktop-file-validate "/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
for page in wintrelor gifinfo; do
  warnings=$(MANWIDTH=80 man --warnings "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
gifinfo "$src/assets/GIF/BILD1.gif" >/dev/null ||
  fail "the installed gifinfo cannot read a picture"

echo "== package: the installed calendar under Xvfb"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
# A home of its own: the calendar writes nothing by default, and must not find a user's settings.
mkdir -p "$work/home"
year=$(date +%Y)
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8 \
  /usr/bin/wintrelor --date "$year-12-24" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "Wintrelor" | head -n 1) ||
  fail "no calendar window appeared ($(cat "$work/app.log"))"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "package: window $window at $X,$Y, ${WIDTH}x$HEIGHT"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 500 ] || fail "the window is ${WIDTH}x$HEIGHT, not 800x500"
# Door 1's number (left 96, top 128, 11 x 18 in the window): opening it plays the door sound,
# which loads the sound module.
xdotool mousemove "$((X + 101))" "$((Y + 137))" click 1
module="/usr/lib/$triplet/wintrelor/libwintrelor_sound.so"
for _ in $(seq 50); do grep -q "$module" "/proc/$app_pid/maps" 2>/dev/null && break; sleep 0.1; done
grep -q "$module" "/proc/$app_pid/maps" || fail "the calendar did not load $module"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
# Its settings file appears only when the user asks it to remember doors (the audio library
# may keep files of its own under the home).
[ ! -e "$work/home/.config/wintrelor" ] || fail "the calendar wrote its settings unasked"

echo "== package: purge"
$SUDO dpkg --purge wintrelor >/dev/null
installed=""
for path in "${files[@]}"; do
  [ -f "$path" ] || [ -L "$path" ] && fail "$path is left after purging"
done
for dir in "/usr/lib/$triplet/wintrelor" /usr/share/doc/wintrelor; do
  [ -e "$dir" ] && fail "$dir is left after purging"
done
if compgen -G "/var/lib/dpkg/info/wintrelor.*" >/dev/null; then fail "dpkg still keeps wintrelor's files"; fi

echo "package: wintrelor_${debversion}_${arch}.deb built, lintian-clean, installed, run and purged"
