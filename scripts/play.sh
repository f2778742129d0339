#!/usr/bin/env bash
# Installs what is missing, builds the game and its voice kit, lays out the drive folder and
# starts Duplora.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUPLORA_BUILD_BENCH=OFF
cmake --build build -j2
export KORVAL_DRIVE_C="${KORVAL_DRIVE_C:-$PWD/build/drive}"
exec build/duplora
