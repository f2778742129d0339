#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and run (and, with --test, to be tested;
# with --windows, to be cross-built for Windows; with --windows-tests, to run the Windows build's
# tests under Wine), asking apt only when something is missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev
          fonts-dejavu-core fonts-liberation espeak-ng libespeak-ng-dev libgtest-dev libgmock-dev
          libbenchmark-dev wbrazilian libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng)
# The Windows cross-build (scripts/windows.sh); its tests run under Wine.
windows=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
         googletest)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(xvfb x11-apps imagemagick xdotool pulseaudio lintian)
fi
if [[ "${1:-}" == "--windows" ]]; then
  packages+=("${windows[@]}")
fi
if [[ "${1:-}" == "--windows-tests" ]]; then
  packages+=("${windows[@]}" wine wine64 xvfb xdotool pulseaudio x11-apps imagemagick
             fonts-dejavu-core)
fi
# scripts/fuzz.sh: clang with libFuzzer and the sanitizers' run-time, llvm-symbolizer.
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang-14 libclang-rt-14-dev llvm-14)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
