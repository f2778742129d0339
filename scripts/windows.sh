#!/usr/bin/env bash
# Cross-builds Duplora for Windows with mingw-w64 and makes the players' zip:
#
#   out/duplora-windows.zip   Duplora/duplora.exe, korval.exe (static: no DLL beyond Windows'
#                             own), mbrola.dll (the program's own MBROLA library, which the
#                             text-to-speech engine loads from beside the game), instalar.bat,
#                             KORVAL.INI, LEIAME.txt and tarvel/ (the word list, the sounds and
#                             the voice, C:\tarvel once installed)
#
# The voice kit is recorded once, by the Linux build (build/): the zip holds the same bytes as
# its drive folder. The Windows build goes to build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh --windows

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target drive windows_korval_ini
drive=$root/build/drive

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUPLORA_LINUX_BUILD="$root/build"
cmake --build build-windows -j2 --target duplora korval duplora_mbrola

# Windows' own DLLs are the only ones the programs may need.
allowed='^(kernel32|user32|gdi32|winmm|ole32|oleaut32|advapi32|msvcrt)\.dll$'
for exe in build-windows/duplora.exe build-windows/korval.exe build-windows/mbrola.dll; do
  while read -r dll; do
    if ! grep -qiE "$allowed" <<<"$dll"; then
      echo "windows.sh: $exe needs $dll, which Windows does not ship" >&2
      exit 1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done

stage=$root/out/windows
rm -rf "$stage"
mkdir -p "$stage/Duplora"
x86_64-w64-mingw32-strip -o "$stage/Duplora/duplora.exe" build-windows/duplora.exe
x86_64-w64-mingw32-strip -o "$stage/Duplora/korval.exe" build-windows/korval.exe
x86_64-w64-mingw32-strip -o "$stage/Duplora/mbrola.dll" build-windows/mbrola.dll
cp -r "$drive/tarvel" "$stage/Duplora/tarvel"
# KORVAL.INI with its comments in Windows words (voice/KORVAL.INI.in's ";@windows" blocks).
cp build/voice/windows/KORVAL.INI "$stage/Duplora/KORVAL.INI"
# Notepad and cmd.exe read these as they are on a Brazilian Windows: the guide as UTF-8 with a
# byte-order mark, the batch file in the console's code page 850; both with CR LF lines.
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' windows/LEIAME.txt; } >"$stage/Duplora/LEIAME.txt"
iconv -f UTF-8 -t CP850 windows/instalar.bat | sed 's/$/\r/' >"$stage/Duplora/instalar.bat"

rm -f out/duplora-windows.zip
(cd "$stage" && cmake -E tar cf "$root/out/duplora-windows.zip" --format=zip Duplora)
echo "Made out/duplora-windows.zip"
