#!/usr/bin/env bash
# Installs what is missing, builds the game, korval and the drive folder (the voice kit) and
# starts Duplora. Tests and benchmarks are left to scripts/test.sh, so the first start builds
# only what the player needs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUPLORA_BUILD_BENCH=OFF
cmake --build build -j2 --target duplora korval duplora_mbrola drive
export KORVAL_DRIVE_C="${KORVAL_DRIVE_C:-$PWD/build/drive}"
exec build/duplora "$@"
