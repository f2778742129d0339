#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once in a normal build and once more
# under AddressSanitizer and UndefinedBehaviorSanitizer; then the Windows build's under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
bash scripts/install-deps.sh --windows-tests

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
(cd build && ctest --output-on-failure -j2)

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDUPLORA_SANITIZE=ON \
      -DDUPLORA_BUILD_BENCH=OFF
cmake --build build-sanitize -j2
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j2)
# The Windows build under Wine, the lean part (scripts/windows-tests.sh says which); skipped with
# a line saying so where Wine or mingw-w64 is missing.
bash scripts/windows-tests.sh --lean
echo "All tests passed."
