#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit and GUI tests, then the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the calendar
# under ThreadSanitizer, a short fuzz smoke run, then the Debian package built, checked,
# installed, run and purged.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)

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

# After the Windows build and its unit tests (which make build-windows/bin/wintrelor.exe).
if [ -x scripts/build-windows.sh ]; then
  echo "== the Windows calendar under Wine: GUI scenarios, the installer"
  scripts/test-windows-gui.sh build-windows
fi
