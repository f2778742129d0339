#!/usr/bin/env bash
# The soak: GAMES whole games (default 1000) on the virtual backend under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer, with random object lists, KORVAL.INI values and
# keys of every kind, each game checked as it goes and at its end. Prints each finding with the
# seed that plays its game again, then the figures: games, keys, findings, peak memory.
#
#   bash scripts/soak.sh [GAMES]
#   build-sanitize/fuzz/duplora_soak 1 --seed S     # one game again
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-1000}

bash scripts/install-deps.sh >&2
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# The sanitizer build of the test command, with the same settings.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDUPLORA_SANITIZE=ON \
      -DDUPLORA_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
nice -n 19 cmake --build build-sanitize -j2 --target duplora_soak >&2

if [[ -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start=$(date +%s)
status=0
nice -n 19 build-sanitize/fuzz/duplora_soak "$games" || status=$?
echo "time: $(( $(date +%s) - start )) s"
exit "$status"
