#!/usr/bin/env bash
# Builds the Debian package of Duplora with CPack: the game, korval, the program's own MBROLA
# library, the drive folder, the desktop entry, the metainfo, the icon and the man pages.
#
#   bash scripts/package.sh [BUILD_DIR]
#
# BUILD_DIR (default build-package) is made with Debian's hardening flags when it does not
# exist yet; an existing build folder (the tests' own) is packaged as it was built. The path of
# the .deb is the last line printed. Install it with: apt install ./build-package/duplora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-package}"
bash scripts/install-deps.sh
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  eval "$(dpkg-buildflags --export=sh)"
  # CMake reads CFLAGS, CXXFLAGS and LDFLAGS; the preprocessor's flags go with the compiler's.
  export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUPLORA_BUILD_BENCH=OFF
fi
cmake --build "$build" -j2 --target duplora korval duplora_mbrola drive packaging_files
rm -f "$build"/duplora_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/duplora_*.deb
