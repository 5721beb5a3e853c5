#!/usr/bin/env bash
# Packs the Windows build for its users: the per-user installer (Wintrelor-VERSION-x64.msi,
# built with wixl) and the portable Wintrelor-VERSION-windows-x64.zip (wintrelor.exe,
# gifinfo.exe and a read-me).
#
#   scripts/package-windows.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR is the Windows build (default build-windows, made by scripts/build-windows.sh),
# OUT_DIR where the packages go (default BUILD_DIR/package). Version, publisher and home page
# are the build's own (its CMake cache), so the installer can never disagree with the
# program's version record or the Debian package.
#
# Test hooks: WINTRELOR_MSI_VERSION overrides the installer's version (an upgrade is tried by
# packing the same build twice); WINTRELOR_PACKAGE_BIN takes the programs from another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build-windows}")
out=$(realpath -m "${2:-$build/package}")
bin=${WINTRELOR_PACKAGE_BIN:-$build/bin}

fail() {
  echo "package-windows: FAIL: $*" >&2
  exit 1
}

cache="$build/CMakeCache.txt"
[ -f "$cache" ] || fail "$cache is missing: build for Windows first (scripts/build-windows.sh)"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
version=${WINTRELOR_MSI_VERSION:-$(cached CMAKE_PROJECT_VERSION)}
publisher=$(cached MakerDomain)
homepage=$(cached HomepageURL)
[ -n "$version" ] && [ -n "$publisher" ] && [ -n "$homepage" ] || fail "the build's cache lacks version, MakerDomain or HomepageURL"

for exe in wintrelor.exe gifinfo.exe; do
  [ -f "$bin/$exe" ] || fail "$bin/$exe is missing"
  # Runnable from a bare folder: every DLL it imports is one that Windows itself ships.
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | gdi32.dll | shell32.dll | shlwapi.dll | advapi32.dll | ole32.dll | \
        oleaut32.dll | oleacc.dll | uxtheme.dll | comctl32.dll | winmm.dll | msvcrt.dll | ws2_32.dll | \
        bcrypt.dll | uiautomationcore.dll | shcore.dll | dwmapi.dll | imm32.dll | version.dll | msimg32.dll | \
        comdlg32.dll | crypt32.dll | rpcrt4.dll | setupapi.dll | dbghelp.dll | psapi.dll | userenv.dll) ;;
      *) fail "$exe needs $dll, which Windows does not ship" ;;
    esac
  done < <(x86_64-w64-mingw32-objdump -p "$bin/$exe" | sed -n 's/^\s*DLL Name: //p')
done

work=$(mktemp -d /tmp/wintrelor-package-windows.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
# The packages carry the programs without their debugging information (the build keeps it),
# as the Debian package does.
mkdir "$work/bin"
for exe in wintrelor.exe gifinfo.exe; do
  x86_64-w64-mingw32-strip --strip-debug -o "$work/bin/$exe" "$bin/$exe" || fail "$exe could not be stripped"
done
bin="$work/bin"

echo "== package-windows: Wintrelor-$version-x64.msi"
msi="$out/Wintrelor-$version-x64.msi"
# wixl takes the sources' paths relative to the folder it runs in. Apps shows the program's
# icon from the pictures the .exe's icon group is made of (a copy of the whole program as the
# icon would double the package).
cp "$bin/wintrelor.exe" "$work/"
convert "$root"/packaging/icons/{16x16,24x24,32x32,48x48,256x256}.png "$work/wintrelor.ico" ||
  fail "the icon could not be made"
(cd "$work" && wixl --arch x64 -D Version="$version" -D Publisher="$publisher" -D Homepage="$homepage" \
  -D BinDir=. -D IconFile=wintrelor.ico -o "$msi" "$root/packaging/windows/wintrelor.wxs") || fail "wixl failed"

# What wixl cannot say, added to its tables with msibuild:
# - the remembered doors, removed when the calendar is (RemoveFile rows: the settings file and
#   the temporary file it is replaced through, when an interrupted write left one); an upgrade
#   installs the new version before it removes the old one and the component stays, and
#   with it the files;
# - the upgrade: Windows Installer compares the first three fields of a version only, and our
#   versions may differ in the fourth alone, so an installed version equal in the first three
#   is replaced too (WiX's AllowSameVersionUpgrades; 1 migrates the features, 512 includes the
#   maximum).
idt() { # table, key columns, column names, column types, rows...
  local table=$1 keys=$2 names=$3 types=$4
  shift 4
  {
    printf '%s\r\n%s\r\n%s\t%s\r\n' "$names" "$types" "$table" "$keys"
    for row in "$@"; do printf '%s\r\n' "$row"; done
  } >"$work/$table.idt"
}
T=$'\t'
mapfile -t remove_rows < <(msiinfo export "$msi" RemoveFile | tail -n +4 | tr -d '\r')
idt RemoveFile FileKey "FileKey${T}Component_${T}FileName${T}DirProperty${T}InstallMode" "s72${T}s72${T}L255${T}s72${T}i2" \
  "${remove_rows[@]}" \
  "RemoveSettingsFile${T}Settings${T}wintrelor.conf${T}SettingsFolder${T}2" \
  "RemoveSettingsTemp${T}Settings${T}wintrelor.conf.new${T}SettingsFolder${T}2"
mapfile -t upgrade_rows < <(msiinfo export "$msi" Upgrade | tail -n +4 | tr -d '\r' |
  awk -F'\t' 'BEGIN { OFS = "\t" } $7 == "WIX_UPGRADE_DETECTED" { $5 = 513 } { print }')
idt Upgrade "UpgradeCode${T}VersionMin${T}VersionMax${T}Language${T}Attributes" \
  "UpgradeCode${T}VersionMin${T}VersionMax${T}Language${T}Attributes${T}Remove${T}ActionProperty" \
  "s38${T}S20${T}S20${T}S255${T}i4${T}S255${T}s72" "${upgrade_rows[@]}"
(cd "$work" && msibuild "$msi" -i RemoveFile.idt -i Upgrade.idt) || fail "msibuild failed"
# (Read whole first: grep -q leaving early would fail msiinfo's write, and with it the pipe.)
[[ $(msiinfo export "$msi" RemoveFile) == *RemoveSettingsFile* ]] || fail "the RemoveFile rows did not go in"
[[ $(msiinfo export "$msi" Upgrade) == *$'\t513\t'* ]] || fail "the Upgrade row did not change"

echo "== package-windows: Wintrelor-$version-windows-x64.zip"
zip="$out/Wintrelor-$version-windows-x64.zip"
folder="$work/Wintrelor-$version"
mkdir "$folder"
cp "$bin/wintrelor.exe" "$bin/gifinfo.exe" "$folder/"
# Notepad's way: CRLF lines, and a byte-order mark so that older ones read the umlauts.
{
  printf '\xef\xbb\xbf'
  sed -e "s|@VERSION@|$version|g" -e "s|@HOMEPAGE@|$homepage|g" -e 's/$/\r/' "$root/packaging/windows/README.txt"
} >"$folder/README.txt"
rm -f "$zip"
(cd "$work" && zip -q -X -r "$zip" "Wintrelor-$version") || fail "zip failed"

echo "package-windows: $msi"
echo "package-windows: $zip"
