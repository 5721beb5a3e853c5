#!/usr/bin/env bash
# Cross-builds the libraries, gifinfo and the unit test programs for Linux on arm64 with
# Debian's aarch64 compiler into build-arm64/bin; libjpeg, libpng, zlib and GoogleTest come
# from Debian's sources, built once into build-arm64/deps. scripts/test.sh runs the tests
# under qemu-aarch64-static.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cross-build.sh
cross_build "${1:-build-arm64}" cmake/toolchain-aarch64.cmake
