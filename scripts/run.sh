#!/usr/bin/env bash
# Builds the game in Release and starts it, passing every argument through
# (for example: scripts/run.sh --headless --frames 120).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh

BUILD_DIR="${VORNHAL_RUN_BUILD_DIR:-build/release}"
cmake --preset release -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"${VORNHAL_JOBS:-$(nproc)}" --target vornhal

exec "$BUILD_DIR/app/vornhal" "$@"
