#!/usr/bin/env bash
# The Windows calendar under Wine: packs the Windows build (scripts/package-windows.sh), and
# twice more as later versions for the upgrades, builds the probe the scenarios ask Windows with,
# and runs tests/windows/wine_gui_test.py on the built and on the installed program, in a
# Wine prefix, on an X display and under a window manager of its own.
#
#   scripts/test-windows-gui.sh [BUILD_DIR [SCENARIO...]]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
shift || true
work="$build/wine-gui"

[ -f "$build/bin/wintrelor.exe" ] || {
  echo "test-windows-gui: FAIL: no $build/bin/wintrelor.exe (scripts/build-windows.sh builds it)" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
scripts/package-windows.sh "$build" "$work/package" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
next="${version%.*}.$((${version##*.} + 1))"
WINTRELOR_MSI_VERSION=$next scripts/package-windows.sh "$build" "$work/next" >/dev/null
IFS=. read -r major minor patch tweak <<<"$version"
later="$major.$minor.$((patch + 1)).${tweak:-0}"
WINTRELOR_MSI_VERSION=$later scripts/package-windows.sh "$build" "$work/later" >/dev/null
x86_64-w64-mingw32-gcc -std=c11 -O2 -Wall -Wextra -Werror -o "$work/probe.exe" tests/windows/ProbeWin32.c \
  -loleacc -lole32 -loleaut32

# The scenarios keep their own time limits; this one holds should Wine hang past them.
timeout --kill-after=30 600 python3 tests/windows/wine_gui_test.py --exe "$build/bin/wintrelor.exe" \
  --probe "$work/probe.exe" --source . --work "$work/run" \
  --msi "$work/package/Wintrelor-$version-x64.msi" --msi-next "$work/next/Wintrelor-$next-x64.msi" \
  --msi-later "$work/later/Wintrelor-$later-x64.msi" \
  --zip "$work/package/Wintrelor-$version-windows-x64.zip" "$@"
