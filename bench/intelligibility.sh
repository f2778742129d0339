#!/usr/bin/env bash
# Intelligibility of the default voice at each of the five speeds, measured by a speech
# recogniser (the shared intelligibility harness: PocketSphinx with its English acoustic model,
# a Portuguese dictionary made by its own spelling rules, a closed vocabulary) side by side
# with espeak-ng put through the voice's own format (11 025 Hz, 8 bits). One line per speed and
# list: nouns understood (1 of N), and the word error of the sentences with a free word loop
# and with a context language model; then the same for espeak-ng slowed or sped up to the pace
# of that speed (the recogniser's sentence error grows as speech slows, for espeak-ng as well,
# so the slow speeds are also compared with espeak-ng at their own pace).
#
#   bench/intelligibility.sh [BUILD]     (default: build, configured and built here if needed)
#
#   SPEEDS="1 3"        the speeds measured (default 1 2 3 4 5)
#   LISTS="harness"     the lists: "harness" (the harness's own), "ours" (bench/intelligibility/:
#                       the game's card words and everyday sentences), "more" (141 more everyday
#                       nouns, none a card word nor in the harness's list, and 30 more sentences:
#                       a larger list, so smaller differences stand out of the recogniser's
#                       noise), or several (default: all three)
#   INTELLIGIBILITY=DIR the harness (default: shared/tools/intelligibility one or two folders up)
#   KEEP=DIR            keep the recordings and reports there (report.md per list)
#   VOICE=DIR           measure the voice of another build folder as it is, without building
#   FACTORS="flat joined" also espeak-ng at the first speed's pace changed in one property at a
#                       time toward the voice (bench/espeak_factors.py lists them), one line
#                       each: what the gap between the voice and espeak-ng is made of; "all"
#                       for every factor
#   SHIFTS="0 3.3 6.6"  milliseconds of silence added before every recording, each recognised
#                       on its own, the figures their mean (default 0: one pass). The
#                       recogniser reads sound in 10 ms frames, and the same speech a few
#                       milliseconds later can gain or lose several nouns of 60, so a
#                       comparison of two voices that differ little needs the mean of a few
#                       shifts
#
# Needs pocketsphinx, pocketsphinx-en-us, sox, espeak-ng and python3. It runs at the lowest
# priority and takes about 3 minutes per speed and list on a 2-core machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
harness=${INTELLIGIBILITY:-}
if [ -z "$harness" ]; then
    for up in .. ../..; do
        [ -f "$root/$up/shared/tools/intelligibility/asr.py" ] && harness=$root/$up/shared/tools/intelligibility && break
    done
fi
speeds=${SPEEDS:-1 2 3 4 5}
lists=${LISTS:-harness ours more}
factors=${FACTORS:-}
[ "$factors" = all ] && factors=$(python3 "$root/bench/espeak_factors.py" --names)
shifts=${SHIFTS:-0}
for shift in $shifts; do
    [[ $shift =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "intelligibility: SHIFTS takes milliseconds, not \"$shift\"" >&2; exit 2; }
done

for p in pocketsphinx_continuous sox espeak-ng python3; do
    command -v "$p" >/dev/null ||
        { echo "intelligibility: $p is missing (apt-get install pocketsphinx pocketsphinx-en-us sox espeak-ng)" >&2; exit 2; }
done
[ -n "$harness" ] && [ -f "$harness/asr.py" ] || { echo "intelligibility: no harness in $harness (set INTELLIGIBILITY)" >&2; exit 2; }
harness=$(cd "$harness" && pwd)

if [ -n "${KEEP:-}" ]; then
    work=$KEEP
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT INT TERM
fi

if [ -n "${VOICE:-}" ]; then
    build=$VOICE
else
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
    fi
    if ! nice -n 19 cmake --build "$build" --target korval drive -j2 >"$work/build.log" 2>&1; then
        cat "$work/build.log" >&2
        exit 1
    fi
fi
# The drives below link to the build's folder, so it must be named from the root.
build=$(cd "$build" && pwd)
korval=$build/korval

# One drive per speed: the build's own, with VELOCIDADE of [TRADUTOR] (the first in the file)
# set to the speed.
for speed in $speeds; do
    drive=$work/drive$speed
    rm -rf "$drive"
    mkdir -p "$drive/WINDOWS"
    ln -s "$build/drive/tarvel" "$drive/tarvel"
    awk -v speed="$speed" '!done && /^VELOCIDADE=/ { sub(/=[0-9]+/, "=" speed); done = 1 } { print }' \
        "$build/drive/WINDOWS/KORVAL.INI" >"$drive/WINDOWS/KORVAL.INI"
done

# A recording put through the voice's own format.
to_11k() {
    sox -R "$1" -r 11025 -b 8 "$2" 2>>"$out/log/sox.log"
}

# espeak-ng (pt-br, with options such as -s WPM) speaking $text, put through the voice's own
# format into the file named last.
espeak_11k() {
    nice -n 19 espeak-ng -v pt-br "${@:1:$#-1}" -w "$out/log/_e.wav" "$text"
    to_11k "$out/log/_e.wav" "${*: -1}"
}

# The harness's channel, as its run.sh has it: 16 kHz mono 16-bit, peak-normalised to -3 dBFS,
# 0.3 s of silence around, and a fixed white-noise floor.
noise=${NOISE:-0.003}
# channel WAV OUT LEAD: LEAD seconds of silence before the recording instead of 0.3.
channel() {
    local tmp=$out/log/_t.wav floor=$out/log/_n.wav
    sox -R "$1" -r 16000 -c 1 -b 16 "$tmp" norm -3 pad "$3" 0.3 2>>"$out/log/sox.log"
    sox -R "$tmp" "$floor" synth whitenoise vol "$noise"
    sox -m -v 1 "$tmp" -v 1 "$floor" -b 16 "$2" 2>>"$out/log/sox.log"
}

# The silence before a recording at each shift, in seconds, worked out once.
leads=$(for shift in $shifts; do awk -v ms="$shift" 'BEGIN { printf "%.4f\n", 0.3 + ms / 1000 }'; done)

# The recogniser's names of SYSTEM, one per shift: the system's own for the first, then
# SYSTEM~2, SYSTEM~3 ...
shifted_names() {
    local j=0 lead
    for lead in $leads; do
        j=$((j + 1))
        if [ "$j" = 1 ]; then echo "$1"; else echo "$1~$j"; fi
    done
}

# channels WAV SYSTEM ID: the recording through the channel at every shift.
channels() {
    local name lead
    while read -r name lead; do
        mkdir -p "$out/wav16/$name"
        channel "$1" "$out/wav16/$name/$3.wav" "$lead"
    done < <(paste -d ' ' <(shifted_names "$2") <(echo "$leads"))
}

for list in $lists; do
    case $list in
        harness) unset SENTENCES WORDS ;;
        ours) export SENTENCES=$root/bench/intelligibility/sentences.txt
              export WORDS=$root/bench/intelligibility/nouns.txt ;;
        more) export SENTENCES=$root/bench/intelligibility/more-sentences.txt
              export WORDS=$root/bench/intelligibility/more-nouns.txt ;;
        *) echo "intelligibility: no list named $list" >&2; exit 2 ;;
    esac
    out=$work/$list
    rm -rf "$out"
    mkdir -p "$out/log"
    systems="espeak11k"
    for speed in $speeds; do systems="$systems korval$speed"; done
    for s in $systems; do mkdir -p "$out/wav/$s"; done
    python3 "$harness/asr.py" build "$out" >"$out/log/build.log"
    python3 "$harness/asr.py" items >"$out/items.tsv"
    while IFS=$'\t' read -r id kind text; do
        espeak_11k "$out/wav/espeak11k/$id.wav"
        for speed in $speeds; do
            if ! KORVAL_DRIVE_C=$work/drive$speed nice -n 19 "$korval" say --wav \
                "$out/wav/korval$speed/$id.wav" "$text" >>"$out/log/korval.log" 2>&1; then
                echo "intelligibility: korval failed at speed $speed on \"$text\" (see $out/log/korval.log)" >&2
                exit 1
            fi
        done
        for s in $systems; do
            [ -f "$out/wav/$s/$id.wav" ] && channels "$out/wav/$s/$id.wav" "$s" "$id"
        done
    done <"$out/items.tsv"

    # espeak-ng at each speed's pace: its words a minute scaled by how much longer the voice
    # sounds than espeak-ng's default 175 over the same sentences (pauses left out), which
    # matches the syllable rate within a few percent.
    paces=$(python3 - "$out" $speeds <<'PY'
import struct, sys, wave
out, speeds = sys.argv[1], sys.argv[2:]
def sounding_seconds(path):
    # 10 ms frames whose peak passes 5 % of the recording's peak
    with wave.open(path) as w:
        n, rate, width = w.getnframes(), w.getframerate(), w.getsampwidth()
        raw = w.readframes(n)
    samples = [b - 128 for b in raw] if width == 1 else struct.unpack('<%dh' % n, raw)
    hop = rate // 100
    peak = max((abs(x) for x in samples), default=0)
    frames = sum(1 for i in range(0, len(samples) - hop, hop)
                 if max(abs(x) for x in samples[i:i + hop]) > 0.05 * peak)
    return frames / 100
ids = [line.split('\t')[0] for line in open(out + '/items.tsv') if line.split('\t')[1] == 'sentence']
def total(system):
    return sum(sounding_seconds('%s/wav/%s/%s.wav' % (out, system, i)) for i in ids)
espeak = total('espeak11k')
for speed in speeds:
    print(speed, max(80, min(450, round(175 * espeak / total('korval' + speed)))))
PY
)
    while read -r speed wpm; do
        mkdir -p "$out/wav/espeakpace$speed"
        echo "$speed $wpm" >>"$out/paces.txt"
        while IFS=$'\t' read -r id kind text; do
            espeak_11k -s "$wpm" "$out/wav/espeakpace$speed/$id.wav"
            channels "$out/wav/espeakpace$speed/$id.wav" "espeakpace$speed" "$id"
        done <"$out/items.tsv"
        systems="$systems espeakpace$speed"
    done <<<"$paces"

    # espeak-ng changed in one property at a time toward the voice, at the first speed's pace.
    read -r factor_speed factor_wpm <<<"$paces"
    for f in $factors; do
        s=factor-$f
        mkdir -p "$out/wav/$s" "$out/log/$s"
        nice -n 19 python3 "$root/bench/espeak_factors.py" "$f" "$factor_wpm" "$out/log/$s" <"$out/items.tsv"
        while IFS=$'\t' read -r id kind text; do
            to_11k "$out/log/$s/$id.wav" "$out/wav/$s/$id.wav"
            channels "$out/wav/$s/$id.wav" "$s" "$id"
        done <"$out/items.tsv"
        systems="$systems $s"
    done

    names=$(for s in $systems; do shifted_names "$s"; done)
    for s in $names; do nice -n 19 python3 "$harness/asr.py" recog "$out" "$s"; done
    python3 "$harness/asr.py" score "$out" $names >/dev/null

    # A row of the report: | system | loop WER (e/n) / kept | context WER (e/n) / kept | ok/N (p%) |
    # A system's rows at every shift (SYSTEM, SYSTEM~2 ...) add up to their mean.
    awk -F'|' -v list="$list" -v factor_speed="$factor_speed" '
        function first(cell) { match(cell, /[0-9.]+%/); return substr(cell, RSTART, RLENGTH - 1) }
        function speed_of(cell) { gsub(/[^1-5]/, "", cell); return cell }
        function add(name) {
            if (!(name in count)) names[++n] = name
            count[name]++
            match($5, /[0-9]+\/[0-9]+/)
            split(substr($5, RSTART, RLENGTH), ok, "/")
            right[name] += ok[1]; total[name] = ok[2]
            loop[name] += first($3); ctx[name] += first($4)
        }
        # nouns "44/60", or "43.7/60" when shifts were averaged
        function nouns(name) {
            if (!(name in count)) return "-"
            if (count[name] == 1) return right[name] "/" total[name]
            return sprintf("%.1f/%d", right[name] / count[name], total[name])
        }
        function mean(sum, name) {
            if (!(name in count)) return "-"
            return sprintf("%.1f", sum / count[name])
        }
        FILENAME ~ /paces.txt$/ { wpm[$0 + 0] = substr($0, index($0, " ") + 1); next }
        $2 ~ /^ (espeak11k|korval[1-5]|espeakpace[1-5]|factor-[a-z-]+)(~[0-9]+)? / {
            name = $2; gsub(/^ | +$/, "", name); sub(/~[0-9]+$/, "", name); add(name)
        }
        END {
            for (i = 1; i <= n; ++i) {
                if (names[i] !~ /^korval/) continue
                s = speed_of(names[i]); k = names[i]; p = "espeakpace" s
                printf "speed %s, %s lists: nouns %s (espeak-ng 11 kHz 8-bit: %s); sentence word error, word loop %s %% (%s %%), context %s %% (%s %%)\n",
                    s, list, nouns(k), nouns("espeak11k"), mean(loop[k], k), mean(loop["espeak11k"], "espeak11k"),
                    mean(ctx[k], k), mean(ctx["espeak11k"], "espeak11k")
                printf "    espeak-ng 11 kHz 8-bit at the pace of speed %s (%s words a minute): nouns %s; word loop %s %%, context %s %%\n",
                    s, wpm[s], nouns(p), mean(loop[p], p), mean(ctx[p], p)
            }
            for (i = 1; i <= n; ++i) {
                if (names[i] !~ /^factor-/) continue
                f = names[i]; sub(/^factor-/, "", f)
                printf "    espeak-ng at the pace of speed %s (%s words a minute), %s: nouns %s; word loop %s %%, context %s %%\n",
                    factor_speed, wpm[factor_speed], f, nouns(names[i]), mean(loop[names[i]], names[i]), mean(ctx[names[i]], names[i])
            }
        }' "$out/paces.txt" "$out/report.md"
done
