#!/bin/sh
# The default voice's four figures, measured on the build's own voice (BUILD/drive), one short
# line each: the words of Debian's Brazilian word list spoken without a missing unit (and the
# units most often missing), agreement with espeak-ng, clicks at unit joins and the loudness of
# the units, and the speaking rate of each speed.
#
#   bench/voice_figures.sh [BUILD]      (default: build; configured here when it is not yet)
#
# Needs the wbrazilian list (/usr/share/dict/brazilian), espeak-ng and python3.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
words=/usr/share/dict/brazilian
paragraph=$root/bench/voice_quality.txt

[ -r "$words" ] || { echo "voice_figures: $words is missing (apt-get install wbrazilian)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; exit 1; }
fi
if ! cmake --build "$build" --target korval voicekit drive -j2 >"$tmp/log" 2>&1; then
    cat "$tmp/log" >&2
    exit 1
fi
korval=$build/korval
drive=$build/drive

# 1. Coverage: every word of the list translated and joined from the unit database.
"$korval" --drive "$drive" coverage "$words" >"$tmp/coverage"
awk '
    /^words read:/ { read = $3 }
    /^words with no missing unit:/ { share = $7; gsub(/[()]/, "", share) }
    /^most frequent missing units:/ { listing = 1; missing = ($5 == "none") ? " none" : ""; next }
    listing && NF == 2 && shown < 10 { missing = missing " " $1 " (" $2 ")"; shown++ }
    END {
        printf "coverage:      %s of %d words with no missing unit (target 99.5 %%)\n", share, read
        printf "  most frequent missing units:%s\n", missing
    }' "$tmp/coverage"

# 2. Pronunciation: a fixed sample of 5 000 words against espeak-ng, through korval translate.
python3 "$root/bench/pronunciation.py" --korval "$korval" --top 0 >"$tmp/pronunciation"
awk '
    /^words compared:/ { n = $3 }
    /^phones agree exactly:/ { exact = $4 }
    /^stressed vowel agrees:/ { stress = $4 }
    END {
        printf "pronunciation: %s %% of %d words as espeak-ng says them (target 90 %%), %s %% on the stressed vowel (target 95 %%)\n", exact, n, stress
    }' "$tmp/pronunciation"

# 3. Joins and loudness: every tenth word of the list and the paragraph at each speed, through
# the program's own translator and synthesizer (voicekit report).
awk 'NF && NR % 10 == 1' "$words" >"$tmp/sample"
"$build/tools/voicekit" report "$drive" "$tmp/sample" "$paragraph" >"$tmp/report"
awk '
    /^Joins, over/ { words = $3; threshold = $0; sub(/.*larger than /, "", threshold); sub(/ .*/, "", threshold) }
    /^  speed [1-5]: [0-9]+ joins,/ {
        joins += $3
        step = $7; sub(/,/, "", step)
        if (step + 0 > largest) largest = step + 0
        clicks += $8
    }
    /^Loudness of each unit of / { base = $6 }
    /^  [0-9]+ units, from/ {
        units += $1; low = $4 + 0; high = $7 + 0; beyond += $9; bases = bases " " base
        if (!seen || low < lowest) lowest = low
        if (!seen || high > highest) highest = high
        seen = 1
    }
    /^  [0-9]+ reduced final vowels/ {
        reduced += $1; rlow = $6 + 0; rhigh = $9 + 0
        if (!rseen || rlow < rlowest) rlowest = rlow
        if (!rseen || rhigh > rhighest) rhighest = rhigh
        rseen = 1
    }
    /^  [0-9]+ consonants alone/ {
        alone += $1; alow = $9 + 0; ahigh = $12 + 0
        if (!aseen || alow < alowest) alowest = alow
        if (!aseen || ahigh > ahighest) ahighest = ahigh
        aseen = 1
    }
    END {
        printf "joins:         largest step %d of 255, %d of %d joins (%.2f %%) above the click threshold %s (%d words and the paragraph, speeds 1 to 5)\n", largest, clicks, joins, joins ? 100 * clicks / joins : 0, threshold, words
        printf "loudness:      %d units of%s, from %+.1f dB to %+.1f dB of their database'"'"'s median, %d beyond 3 dB (target within 3 dB)\n", units, bases, lowest, highest, beyond
        if (rseen) printf "               %d reduced final vowels at their carrier'"'"'s level, from %+.1f dB to %+.1f dB\n", reduced, rlowest, rhighest
        if (aseen) printf "               %d consonants alone at their carrier'"'"'s level, from %+.1f dB to %+.1f dB\n", alone, alowest, ahighest
    }' "$tmp/report"

# 4. Speaking rate: the paragraph spoken by `korval say --wav` at each speed, chosen through a
# copy of the drive's KORVAL.INI with VELOCIDADE of section TRADUTOR set. Its punctuation marks
# are turned into blanks first: the speaking path says each mark by name from a recording and
# then pauses, and neither is the voice's rate. Syllables are the vowels of the phonetic string.
text=$(tr '\n.,;:()' '        ' <"$paragraph")
mkdir "$tmp/drive" "$tmp/drive/WINDOWS"
ln -s "$(cd "$drive" && pwd)/tarvel" "$tmp/drive/tarvel"
"$korval" --drive "$drive" translate "$text" >"$tmp/phonetic"
for speed in 1 2 3 4 5; do
    awk -v speed="$speed" '
        /^\[/ { section = toupper($0) }
        section ~ /^\[TRADUTOR\]/ && toupper($0) ~ /^VELOCIDADE *=/ { printf "VELOCIDADE=%d\r\n", speed; next }
        { print }' "$drive/WINDOWS/KORVAL.INI" >"$tmp/drive/WINDOWS/KORVAL.INI"
    "$korval" --drive "$tmp/drive" say --wav "$tmp/speed$speed.wav" "$text"
done
python3 - "$tmp/phonetic" "$tmp"/speed1.wav "$tmp"/speed2.wav "$tmp"/speed3.wav \
    "$tmp"/speed4.wav "$tmp"/speed5.wav <<'EOF'
import sys
import wave


def syllables(phonetic):
    count = 0
    skip = False
    for c in phonetic:
        if skip:
            skip = False
        elif c == "_":
            skip = True  # a spelled character, not a sound of the voice
        elif c in "aeiouAEIOU":
            count += 1
    return count


def seconds(path):
    with wave.open(path) as w:
        return w.getnframes() / w.getframerate()


with open(sys.argv[1], encoding="utf-8") as f:
    count = syllables(f.read())
rates = []
for path in sys.argv[2:]:
    length = seconds(path)
    rates.append("%.2f" % (count / length if length else 0.0))
print("speech rate:   %s syllables per second at speeds 1 to 5 (%d syllables; targets about "
      "3.5 and 8)" % (" ".join(rates), count))
EOF
