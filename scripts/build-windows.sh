#!/usr/bin/env bash
# Builds for Windows (x86-64) with Debian's mingw-w64: the libraries, the calendar
# (wintrelor.exe, the Win32 binding), gifinfo.exe and the unit test programs in
# build-windows/bin. scripts/setup.sh prepares the
# machine; libjpeg, libpng, zlib and GoogleTest come from Debian's sources, built once into
# build-windows/deps. scripts/test.sh runs the tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cross-build.sh
cross_build "${1:-build-windows}" cmake/toolchain-mingw64.cmake -DWINTRELOR_GUI=ON
