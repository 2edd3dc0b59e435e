#!/usr/bin/env bash
# Builds the game in Release and starts it, passing every argument through
# (for example: scripts/run.sh --headless --frames 120).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh

BUILD_DIR="${VORNHAL_RUN_BUILD_DIR:-build/release}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVORNHAL_BUILD_TESTS=OFF -DVORNHAL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target vornhal

exec "$BUILD_DIR/app/vornhal" "$@"
