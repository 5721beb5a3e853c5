#!/usr/bin/env bash
# Installs what is missing, builds, and opens the calendar.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --run
cmake -S . -B build -G Ninja -DWINTRELOR_GUI=ON -DWINTRELOR_TESTS=OFF >/dev/null
cmake --build build --target wintrelor
exec build/bin/wintrelor "$@"
