#!/usr/bin/env python3
"""The Portuguese text-to-speech engine's figures, against espeak-ng (pt-br) in the same run:

1. speed: 5 000 words of Debian's Brazilian word list turned into MBROLA lines by
   `korval tts pho` (one process, the words on its input), against `espeak-ng -v pt-br -x -q`
   on the same words; CPU seconds of each, words per second, and the ratio (target: 20 times);
2. agreement: 5 000 random words (a fixed seed, so every run takes the same) transcribed by
   `korval tts phonemes` and by espeak-ng, written in the phonemes of the voice br4 and
   compared: the share of words whose phones are identical (target 95 %), the share whose
   stressed vowel is the same (target 99 %), and the most common disagreements.

    bench/tts_figures.py [--korval build/korval] [--show 40] [--dump FILE]

The engine reads the data files of voice/irematts/ (so an edit counts without a rebuild).
espeak-ng is a yardstick, not the truth: where it is wrong the rules keep their own reading,
and voice/irematts/README.md says where. Python 3 standard library only.
"""

import argparse
import collections
import difflib
import os
import random
import resource
import subprocess
import sys
import tempfile
import time

import pronunciation

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "voice", "irematts", "portug")

VOWELS = {"a", "e", "ee", "i", "o", "oo", "u", "@", "en", "in", "on", "un"}
GLIDES = {"w", "y", "m2"}

# espeak-ng's pt-br mnemonics as `espeak-ng -x` writes them, longest first. Stress marks are
# read apart; ",", ";", "#" and "_" are dropped, and so is the "@-" espeak-ng puts after a tap
# before a consonant ("porta" p'O*@-t&), which is br4's r2.
ESPEAK_SYMBOLS = ["&U~", "&~", "e~", "i~", "o~", "u~", "tS", "dZ", "n^", "l^", "*@-", "i;",
                  "@-"]
ESPEAK_PLAIN = {
    "a": "a", "&": "a", "E": "ee", "e": "e", "i": "i", "i;": "i", "O": "oo", "o": "o",
    "u": "u", "&~": "@", "e~": "en", "i~": "in", "o~": "on", "u~": "un",
    "p": "p", "b": "b", "t": "t", "d": "d", "k": "k", "g": "g", "f": "f", "v": "v",
    "s": "s", "z": "z", "S": "x", "Z": "j", "m": "m", "n": "n", "n^": "nh", "l": "l",
    "l^": "lh", "*": "r", "R": "r", "r": "r2", "*@-": "r2", "x": "rr", "h": "rr",
}
NASAL_OF = {"a": "@", "e": "en", "i": "in", "o": "on", "u": "un", "ee": "en", "oo": "on"}
ORAL_CONSONANTS = {"p", "b", "t", "d", "k", "g", "f", "v", "s", "z", "x", "j", "l", "lh", "r",
                   "rr", "r2", "s2"}


def cut_espeak(text):
    """espeak-ng output -> (symbols without marks, index of the first symbol of the stressed
    syllable or None); "@" stays a symbol here, ";" goes with the marks."""
    return pronunciation.cut_espeak(text, ESPEAK_SYMBOLS, set(",;#_:-"))


def espeak_to_br4(text, word):
    """espeak-ng's phonemes of one word -> (br4 phonemes, index of the stressed vowel)."""
    raw, stress_at = cut_espeak(text)
    out, stressed, pending = [], None, False
    for k, s in enumerate(raw):
        nxt = raw[k + 1] if k + 1 < len(raw) else ""
        pending = pending or k == stress_at
        after_vowel = bool(out) and out[-1] in VOWELS
        if s == "&U~":
            ph = ["@", "m2" if word.lower().endswith("am") else "w"]
        elif s in ("U", "w"):
            ph = ["w"]
            if s == "U" and not after_vowel and nxt not in ("", "s", "z"):
                ph = ["u"]
        elif s in ("I", "y"):
            ph = ["y"]
            if not after_vowel and nxt not in ("", "s", "z"):
                ph = ["i"]
        elif s == "j":
            if out and out[-1] == "l":
                out[-1] = "lh"
                ph = []
            elif after_vowel or nxt == "":
                ph = ["y"]
            else:
                ph = ["i"]
        elif s == "N" or (s == "m" and nxt in ("p", "b")):
            # A nasal coda nasalises the vowel before it (past espeak-ng's glide of "eIN");
            # "eIN" at the end of a word or before a final s is en y.
            if len(out) >= 2 and out[-1] == "y" and out[-2] in NASAL_OF:
                final = nxt == "" or (nxt in ("s", "z") and k + 2 == len(raw))
                out[-2] = NASAL_OF[out[-2]]
                if not final:
                    out.pop()
            elif out and out[-1] in NASAL_OF:
                out[-1] = NASAL_OF[out[-1]]
            ph = []
        elif s in ("tS", "dZ"):
            ph = ["t", "x"] if s == "tS" else ["d", "j"]
        else:
            ph = [ESPEAK_PLAIN.get(s, s)]
        for p in ph:
            if pending and p in VOWELS:
                stressed, pending = len(out), False
            out.append(p)
    # An s or z before a consonant or at the end is s2; a final l is w.
    for k, p in enumerate(out):
        nxt = out[k + 1] if k + 1 < len(out) else ""
        if p in ("s", "z") and (nxt == "" or (nxt not in VOWELS and nxt not in GLIDES)):
            out[k] = "s2"
        if p == "l" and nxt == "":
            out[k] = "w"
    if stressed is None and sum(p in VOWELS for p in out) == 1:
        stressed = next(i for i, p in enumerate(out) if p in VOWELS)
    return out, stressed


def parse_phoneme_lists(lines):
    """`korval tts phonemes` output for words given one a line -> per word (phonemes, index
    of the stressed phoneme or None). Each word's list ends with the "__" that follows the
    empty line of its last word."""
    words, current, stressed, prev = [], [], None, None
    for line in lines:
        if line == "__" and prev == "":
            words.append((current, stressed))
            current, stressed = [], None
        elif line and not line.startswith(";") and line != "__" and not line.startswith("_"):
            symbol = line.replace("\xa8", "").replace("¨", "")
            if symbol.startswith(">"):
                symbol = symbol[1:]
                stressed = len(current)
            current.append(symbol)
        prev = line
    return words


def stress_agrees(ours, our_stress, theirs, their_stress):
    """True when our stressed phoneme lines up with espeak-ng's in an alignment of the two, so
    that a difference elsewhere in the word (a glide against a vowel) does not move it."""
    if our_stress is None or their_stress is None:
        return False
    matcher = difflib.SequenceMatcher(None, ours, theirs, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if i1 <= our_stress < i2:
            if tag in ("equal", "replace") and i2 - i1 == j2 - j1:
                return their_stress == j1 + (our_stress - i1)
            vowels = VOWELS | GLIDES
            return (sum(p in vowels for p in ours[:our_stress]) ==
                    sum(p in vowels for p in theirs[:their_stress]))
    return False


def differences(ours, theirs):
    matcher = difflib.SequenceMatcher(None, ours, theirs, autojunk=False)
    return ["%s -> %s" % (" ".join(ours[i1:i2]) or "-", " ".join(theirs[j1:j2]) or "-")
            for tag, i1, i2, j1, j2 in matcher.get_opcodes() if tag != "equal"]


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(command, words):
    """Runs `command` with the words on its input, one a line; (output lines, CPU seconds)."""
    with tempfile.TemporaryFile("w+", encoding="utf-8") as inp:
        inp.write("".join(w + "\n" for w in words))
        inp.seek(0)
        before = child_cpu()
        out = subprocess.run(command, stdin=inp, stdout=subprocess.PIPE, check=True)
        spent = child_cpu() - before
    return out.stdout.decode("utf-8", "replace").split("\n"), spent


def korval_command(args, stage):
    return [args.korval, "tts"] + ["--%s=%s.%s" % (e, DATA, e)
                                   for e in ("nrl", "exc", "abr", "pro", "dfn")] + [stage]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--words", default="/usr/share/dict/brazilian")
    parser.add_argument("--count", type=int, default=5000)
    parser.add_argument("--korval", default=os.path.join(ROOT, "build", "korval"))
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("--show", type=int, default=0, help="list this many disagreeing words")
    parser.add_argument("--dump", help="write word, ours, espeak-ng's and the verdicts (TSV)")
    parser.add_argument("--list", help="compare the words of this file instead")
    args = parser.parse_args()
    if not os.access(args.korval, os.X_OK):
        sys.exit("build korval first: cmake --build build --target korval")
    with open(args.words, encoding="utf-8") as f:
        all_words = [w.strip() for w in f if w.strip()]

    # 1. Speed: the first 5 000 words of the list.
    words = all_words[:args.count]
    _, ours_cpu = run(korval_command(args, "pho"), words)
    _, espeak_cpu = run(["espeak-ng", "-v", "pt-br", "-x", "-q"], [w + "." for w in words])
    print("speed: %d words to MBROLA lines in %.2f s CPU (%.0f words/s); espeak-ng -x %.2f s "
          "(%.0f words/s): %.1f times faster (target 20)" %
          (len(words), ours_cpu, len(words) / ours_cpu, espeak_cpu, len(words) / espeak_cpu,
           espeak_cpu / ours_cpu))

    # 2. Agreement: 5 000 random words, the same on every run.
    if args.list:
        with open(args.list, encoding="utf-8") as f:
            words = [w.strip() for w in f if w.strip() and not w.startswith("#")]
    else:
        words = random.Random(11).sample(all_words, min(args.count, len(all_words)))
    lines, _ = run(korval_command(args, "phonemes"), words)
    ours = parse_phoneme_lists(lines)
    if len(ours) != len(words):
        sys.exit("korval gave %d phoneme lists for %d words" % (len(ours), len(words)))
    espeak, _ = run(["espeak-ng", "-v", "pt-br", "-x", "-q"], [w + "." for w in words])
    same = stress = 0
    counts = collections.Counter()
    examples = collections.defaultdict(list)
    shown = []
    dump = open(args.dump, "w", encoding="utf-8") if args.dump else None
    for word, (mine, my_stress), text in zip(words, ours, espeak):
        theirs, their_stress = espeak_to_br4(text.strip(), word)
        phones_same = mine == theirs
        stress_same = stress_agrees(mine, my_stress, theirs, their_stress)
        # A word of one vowel and no stress mark (a function word) is stressed the same.
        if my_stress is None and sum(p in VOWELS for p in mine) <= 1:
            stress_same = True
        same += phones_same
        stress += stress_same
        if not phones_same:
            for d in dict.fromkeys(differences(mine, theirs)):
                counts[d] += 1
                if len(examples[d]) < 4:
                    examples[d].append(word)
        if not (phones_same and stress_same) and len(shown) < args.show:
            shown.append((word, " ".join(mine), text.strip(), " ".join(theirs), my_stress,
                          their_stress))
        if dump:
            dump.write("\t".join([word, " ".join(mine), text.strip(), " ".join(theirs),
                                  str(int(phones_same)), str(int(stress_same)), str(my_stress),
                                  str(their_stress)]) + "\n")
    n = len(words)
    print("agreement: %.1f %% of %d random words phone-identical with espeak-ng (target 95 %%), "
          "%.1f %% stress-identical (target 99 %%)" % (100.0 * same / n, n, 100.0 * stress / n))
    if args.top:
        print("most common disagreements, ours -> espeak-ng's:")
        for d, c in counts.most_common(args.top):
            print("  %-24s %5d  %s" % (d, c, ", ".join(examples[d])))
    for word, mine, text, theirs, a, b in shown:
        print("  %-18s %-30s | %-30s %s  (stress %s / %s)" % (word, mine, theirs, text, a, b))


if __name__ == "__main__":
    main()
