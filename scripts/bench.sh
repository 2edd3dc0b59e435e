#!/usr/bin/env bash
# Builds Release with benchmarks (the "bench" preset) and runs every bench_* program, keeping
# each one's console table and JSON in bench/results/<date>_<commit>/ beside a description
# of the machine. Arguments go to every benchmark program, for example:
#   scripts/bench.sh --benchmark_filter=Ui --benchmark_repetitions=5
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh

BUILD_DIR="${VORNHAL_BENCH_BUILD_DIR:-build/bench}"
RESULTS_ROOT="${VORNHAL_BENCH_RESULTS:-bench/results}"
JOBS="${VORNHAL_JOBS:-$(nproc)}"

cmake --preset bench -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"

shopt -s nullglob
benches=("$BUILD_DIR"/bench/bench_*)
shopt -u nullglob
programs=()
for b in "${benches[@]}"; do
    [ -f "$b" ] && [ -x "$b" ] && programs+=("$b")
done
if [ ${#programs[@]} -eq 0 ]; then
    echo "bench: no bench_* programs in $BUILD_DIR/bench" >&2
    exit 1
fi

commit="$(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
out="$RESULTS_ROOT/$(date -u +%Y-%m-%d_%H%M)_$commit"
mkdir -p "$out"

# Figures only compare with figures taken on the same machine under the same load.
{
    echo "date:     $(date -u +%Y-%m-%dT%H:%M:%SZ)"
    echo "commit:   $(git rev-parse HEAD 2>/dev/null || echo unknown)"
    if [ -n "$(GIT_OPTIONAL_LOCKS=0 git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
        echo "          (with uncommitted changes)"
    fi
    echo "host:     $(uname -n)"
    echo "cpu:      $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1), $(nproc) cores available"
    echo "memory:   $(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
    echo "system:   $(sed -n 's/^PRETTY_NAME="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/os-release 2>/dev/null), $(uname -srm)"
    echo "compiler: $("$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")" --version | head -n1)"
    echo "build:    $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")"
    echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the start"
    echo "args:     ${*:-(none)}"
} >"$out/machine.txt"
cat "$out/machine.txt"

# No display and no sound card: the offscreen renderer and the null audio device, as in tests.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
unset DISPLAY WAYLAND_DISPLAY || true

status=0
for b in "${programs[@]}"; do
    name="$(basename "$b")"
    echo
    echo "== $name"
    if ! "$b" --benchmark_color=false --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" | tee "$out/$name.txt"; then
        echo "bench: $name failed" >&2
        status=1
    fi
done

echo
echo "results in $out"
exit $status
