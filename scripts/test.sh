#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the Windows build with its
# unit tests under Wine, then the Windows calendar, its installer and its zip under Wine, the
# arm64 build with its unit tests under qemu and the unit tests with the scalar kernels; then
# the unit and GUI tests, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the calendar under ThreadSanitizer, a short fuzz smoke run,
# then the Debian package built, checked, installed, run and purged.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)

echo "== Windows build, its unit tests under Wine"
JOBS=$jobs scripts/build-windows.sh build-windows
(
  # A prefix of our own in the build folder; console programs need no display. Wine is told
  # not to offer its Mono and Gecko add-ons, which it would fetch from outside.
  export WINEPREFIX=$PWD/build-windows/wine-prefix WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  # One server of this prefix for the whole run (a left-over one ended first, since a second
  # cannot start), so that parallel tests never race to start it.
  mkdir -p "$WINEPREFIX"
  wineserver -k 2>/dev/null || true
  wineserver -p
  # Wine's own processes (services and the like) start here, with their output discarded:
  # started by the first test, they would keep its output open and ctest would wait for it.
  if [ -f "$WINEPREFIX/system.reg" ]; then wineboot >/dev/null 2>&1; else wineboot -i >/dev/null 2>&1; fi
  status=0
  ctest --test-dir build-windows --output-on-failure -j "$jobs" -L unit || status=$?
  wineserver -k || true  # this prefix's server only
  exit $status
)

echo "== the Windows calendar under Wine: GUI scenarios, the installer and the zip"
scripts/test-windows-gui.sh build-windows

echo "== arm64 build, its unit tests under qemu"
JOBS=$jobs scripts/build-arm64.sh build-arm64
ctest --test-dir build-arm64 --output-on-failure -j "$jobs" -L unit

echo "== unit tests with the scalar kernels (WINTRELOR_SIMD=OFF)"
cmake -S . -B build-scalar -G Ninja -DWINTRELOR_GUI=ON -DWINTRELOR_TESTS=ON -DWINTRELOR_SIMD=OFF \
  -DWINTRELOR_SANITIZE= >/dev/null
cmake --build build-scalar -j "$jobs"
ctest --test-dir build-scalar --output-on-failure -j "$jobs" -L unit

echo "== build and test"
cmake -S . -B build -G Ninja -DWINTRELOR_GUI=ON -DWINTRELOR_TESTS=ON -DWINTRELOR_SANITIZE= >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== unit tests under ASan + UBSan"
cmake -S . -B build-asan -G Ninja -DWINTRELOR_GUI=OFF -DWINTRELOR_SANITIZE=address,undefined \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit

echo "== the calendar under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DWINTRELOR_GUI=ON -DWINTRELOR_TESTS=ON -DWINTRELOR_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target wintrelor
ctest --test-dir build-tsan --output-on-failure -L tsan

if [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "== fuzz smoke"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DWINTRELOR_GUI=OFF -DWINTRELOR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j "$jobs" --target gif_fuzzer
  ctest --test-dir build-fuzz --output-on-failure -L fuzz
fi

echo "== Debian package"
scripts/package.sh
