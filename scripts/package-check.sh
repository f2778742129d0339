#!/usr/bin/env bash
# The package test's first step, run by CTest in a build folder that is already built: makes
# the .deb into OUT_DIR, checks it with lintian (an error fails; warnings are printed, and the
# package's own overrides say why it keeps the ones it has), checks that it holds what a player needs, and unpacks
# it into OUT_DIR/root, where the installed-game test plays it. Nothing is installed on this
# machine.
#
#   bash scripts/package-check.sh BUILD_DIR OUT_DIR
set -euo pipefail
build="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log"
deb=$(ls "$out"/duplora_*.deb)
echo "$deb"
lintian --fail-on error "$deb"

dpkg-deb -c "$deb" | awk '{print $6}' >"$out/contents"
for file in ./usr/games/duplora ./usr/bin/korval ./usr/share/applications/duplora.desktop \
            ./usr/share/metainfo/duplora.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/duplora.svg \
            ./usr/share/man/man6/duplora.6.gz ./usr/share/man/man1/korval.1.gz \
            ./usr/share/games/duplora/drive/WINDOWS/KORVAL.INI \
            ./usr/share/games/duplora/drive/tarvel/duplora.mem; do
  grep -qxF "$file" "$out/contents" || { echo "missing from the package: $file"; exit 1; }
done
grep -q '/libduplora-mbrola\.so$' "$out/contents" || { echo "missing: the MBROLA library"; exit 1; }
[[ "$(dpkg-deb -f "$deb" Depends)" == *libsdl2-2.0-0* ]] || { echo "no SDL dependency"; exit 1; }

dpkg-deb -x "$deb" "$out/root"
# --help and --version answer without a window or a terminal screen.
game="$out/root/usr/games/duplora"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --version </dev/null)
[[ "$version" =~ ^Duplora\ [0-9.]+$ ]] || { echo "duplora --version: $version"; exit 1; }
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --help </dev/null)
[[ "$help" == *KORVAL_DRIVE_C* ]] || { echo "duplora --help: $help"; exit 1; }
echo "The package holds the game and lintian finds no error in it; unpacked in $out/root."
