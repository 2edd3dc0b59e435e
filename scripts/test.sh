#!/usr/bin/env bash
# Builds everything (Debug, AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors), runs every test with CTest, then checks the C++ formatting. Installs what it needs
# first. Arguments go to ctest, for example: scripts/test.sh -L content
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh

BUILD_DIR="${VORNHAL_TEST_BUILD_DIR:-build/debug}"
JOBS="${VORNHAL_JOBS:-$(nproc)}"

# The "debug" preset in CMakePresets.json; the benchmarks are built too, so they keep compiling.
cmake --preset debug -B "$BUILD_DIR"
cmake --build "$BUILD_DIR" -j"$JOBS"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}"
# No display, no sound card: the same code runs on SDL's dummy drivers.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
unset DISPLAY WAYLAND_DISPLAY || true

status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" --timeout 600 "$@" || status=$?

# Formatting is checked after the tests so that a stray space never hides a test result.
scripts/check-format.sh || status=$?
exit "$status"
