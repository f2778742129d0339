#!/bin/sh
# Builds the benchmarks (and the voice they speak with) if needed, runs them and prints each
# figure on one line. The whole Google Benchmark table goes to BUILD/bench/bench.log.
#
#   bench/run.sh [BUILD_DIR] [benchmark options...]   e.g. bench/run.sh build --benchmark_filter=Key
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
case "${1:-}" in
    "" | -*) ;;
    *) build=$1; shift ;;
esac
jobs=${JOBS:-2}

if [ ! -f "$build/CMakeCache.txt" ] ||
    ! grep -q '^DUPLORA_BUILD_BENCH:BOOL=ON' "$build/CMakeCache.txt"; then
    cmake -S "$root" -B "$build" -DDUPLORA_BUILD_BENCH=ON >/dev/null
fi
# The drive target lays out the voice; it is missing when the build leaves the voice out.
targets=duplora_bench
if grep -q '^DUPLORA_BUILD_VOICE:BOOL=ON' "$build/CMakeCache.txt"; then
    targets="$targets drive"
fi
log="$build/bench/bench.log"
mkdir -p "$build/bench"
for target in $targets; do
    if ! cmake --build "$build" --target "$target" -j"$jobs" >"$log" 2>&1; then
        cat "$log" >&2
        exit 1
    fi
done

if ! "$build/bench/duplora_bench" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
sed -n '/^Figures:/,$p' "$log" | tail -n +2 | sed 's/^  //'
