#!/bin/sh
# The diphone voice's figures (the text-to-speech engine's own voice, C:\tarvel\irematts\br4),
# measured on the build's own voice over the 200 sentences of bench/frases.txt, one short line
# each: rendering speed against espeak-ng, pitch and duration accuracy, steps at diphone joins.
#
#   bench/diphone_figures.sh [BUILD]      (default: build; configured here when it is not yet)
#
# The engine turns each sentence into MBROLA lines (korval tts pho); diphone_bench renders them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
sentences=$root/bench/frases.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; exit 1; }
fi
if ! cmake --build "$build" --target korval diphone_bench drive -j2 >"$tmp/log" 2>&1; then
    cat "$tmp/log" >&2
    exit 1
fi
drive=$build/drive

# One utterance per sentence, each ended by MBROLA's flush line "#".
while IFS= read -r sentence; do
    [ -n "$sentence" ] || continue
    "$build/korval" --drive "$drive" tts pho "$sentence" >>"$tmp/corpus"
    echo "#" >>"$tmp/corpus"
done <"$sentences"

"$build/bench/diphone_bench" "$drive/tarvel/irematts/br4" "$tmp/corpus" "$sentences"
