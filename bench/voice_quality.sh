#!/bin/sh
# Measures the default voice as the program speaks it: the clicks at unit joins over the object
# words and a fixed paragraph (bench/voice_quality.txt), the loudness of every unit against the
# median, and the speech rate of each speed of KORVAL.INI.
#
#   bench/voice_quality.sh [BUILD_FOLDER]      (default: build)
#
# The build folder must hold the voicekit tool and the drive folder (cmake --build ... --target
# drive); the script builds them when the folder is a configured build.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" --target voicekit drive -j2 >/dev/null
fi
exec "$build/tools/voicekit" report "$build/drive" "$root/voice/objetos.txt" \
  "$root/bench/voice_quality.txt"
