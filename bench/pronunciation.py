#!/usr/bin/env python3
"""How well the default voice's rules pronounce: a fixed sample of words from Debian's
Brazilian word list is translated by our rules and exceptions and by espeak-ng (pt-br); both
are written as phones of our notation (voice/notacao.txt) and compared.

Reported: the share of words whose phones agree exactly (target 90 %), the share whose stressed
syllable agrees (target 95 %), and the most common disagreements, ours -> espeak-ng, with a few
words of each. espeak-ng is a yardstick, not the truth: where it is wrong, the rules keep ours.

    bench/pronunciation.py                  (build/korval, the rules of voice/)
    bench/pronunciation.py --korval build-mine/korval
    bench/pronunciation.py --list words.txt --show 50
    bench/pronunciation.py --translator "COMMAND"

The words go through `korval translate` (words on stdin, one a line, each phonetic string on its
own line), given the rule and exception files of voice/ so that an edit is measured without a
rebuild; --rules and --exceptions name others. Python 3 standard library only.
"""

import argparse
import collections
import difflib
import os
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Phones of our notation, longest first, for cutting a phone string.
OUR_PHONES = ["tch", "dj", "nh", "lh", "rr", "a^", "a~", "e^", "e~", "o^", "o~", "i~", "u~",
              "uh", "ih", "ah"]
# The reduced final vowels are the vowels espeak-ng writes U, y and & there.
REDUCED_AS = {"uh": "u", "ih": "i", "ah": "a^"}
NUCLEI = {"a", "a^", "a~", "e", "e^", "e~", "i", "i~", "o", "o^", "o~", "u", "u~"}

# espeak-ng's pt-br mnemonics as they appear in `espeak-ng -x` output, longest first. The marks
# "," (secondary stress), ";" (a vowel kept in hiatus), "#" and "_" are dropped, and so is the
# short vowel "@-" that espeak-ng puts after a tap before a consonant ("porta" p'O*@-t&).
ESPEAK_SYMBOLS = ["&U~", "&~", "e~", "i~", "o~", "u~", "tS", "dZ", "n^", "l^", "@-"]
ESPEAK_DROPPED = set(",#_:-@")

# espeak-ng phoneme -> our phone, where the mapping needs no context.
ESPEAK_PLAIN = {
    "a": "a", "&": "a^", "E": "e", "e": "e^", "i": "i", "O": "o", "o": "o^", "u": "u",
    "&~": "a~", "e~": "e~", "i~": "i~", "o~": "o~", "u~": "u~",
    "p": "p", "b": "b", "t": "t", "d": "d", "k": "k", "g": "g", "f": "f", "v": "v",
    "s": "s", "z": "z", "S": "x", "Z": "j", "m": "m", "n": "n", "n^": "nh", "l": "l",
    "l^": "lh", "r": "r", "*": "r", "R": "r", "x": "rr", "h": "rr",
    "tS": "tch", "dZ": "dj",
}
NASAL_OF = {"a": "a~", "a^": "a~", "e": "e~", "e^": "e~", "i": "i~", "o": "o~", "o^": "o~",
            "u": "u~"}
ORAL_OF = {"a~": "a^", "e~": "e^", "i~": "i", "o~": "o^", "u~": "u"}


def cut_espeak(text, known=ESPEAK_SYMBOLS, dropped=ESPEAK_DROPPED):
    """espeak-ng output -> (its symbols without marks, index of the symbol that begins the
    stressed syllable or None). `known` lists its symbols of more than one character (longest
    first where one begins another); `dropped` the marks left out."""
    symbols = []
    stress_at = None
    i = 0
    while i < len(text):
        if text[i] == "'":
            stress_at = len(symbols)
            i += 1
            continue
        for s in known:
            if text.startswith(s, i):
                break
        else:
            s = text[i]
        i += len(s)
        if s != "@-" and s not in dropped and not s.isspace():
            symbols.append(s)
    return symbols, stress_at


FULL_VOWELS = {"a", "&", "E", "e", "i", "O", "o", "u", "&~", "e~", "i~", "o~", "u~"}
ESPEAK_VOWELS = {"a", "&", "E", "e", "i", "O", "o", "u", "U", "I", "y", "&~", "e~", "i~", "o~",
                 "u~", "&U~"}


def espeak_to_ours(text):
    """espeak-ng's phonemes of one word -> (our phones, index of the stressed phone or None).

    Distinctions our notation does not make are merged: a vowel before a nasal onset is oral
    ("cama" k'&~m& is ka^ma^), a nasal coda N or a coda m before p or b nasalises the vowel
    ("campo" k'&~mpU is ka~pu, "bem" b'eIN is be~y), the reduced vowels y, I, U are i and u
    after a consonant and glides after a vowel, a glide j or w after a consonant is the vowel
    i or u ("seria" s'E*j& is seria^) except in the onsets kw and gw, and lj before a vowel is
    lh, which is how espeak-ng writes it ("filho" f'iljU)."""
    raw, stress_at = cut_espeak(text)
    phones = []
    stressed = None
    pending = False
    hiatus = False
    for k, s in enumerate(raw):
        nxt = raw[k + 1] if k + 1 < len(raw) else ""
        after = raw[k + 2] if k + 2 < len(raw) else ""
        pending = pending or k == stress_at
        if s == ";":
            hiatus = True
            continue
        # A reduced vowel glides after a full vowel only: "oI" of noite is o^y, while the
        # "IU" of Antonio and a vowel after ";" (espeak-ng's hiatus mark) stay vowels.
        after_vowel = bool(phones) and phones[-1] in NUCLEI and not hiatus and \
            k > 0 and raw[k - 1] in FULL_VOWELS
        hiatus = False
        if s == "&U~":
            out = ["a~", "w"]
        elif s in ("U", "w"):
            onset = s == "w" and phones and phones[-1] in ("k", "g") and nxt in ESPEAK_VOWELS
            out = ["w"] if after_vowel or onset else ["u"]
        elif s in ("I", "y", "j"):
            if after_vowel:
                out = ["y"]
            elif s == "j" and phones and phones[-1] == "l" and nxt in ESPEAK_VOWELS:
                phones[-1] = "lh"
                out = []
            else:
                out = ["i"]
        elif s == "N" or (s == "m" and nxt in ("p", "b")):
            # A nasal coda: the vowel before it (past the i glide of espeak-ng's "eI") turns
            # nasal; "eIN" at the end of a word, or before a final s, is the diphthong e~y.
            if len(phones) >= 2 and phones[-1] == "y" and phones[-2] in NASAL_OF:
                final = nxt == "" or (nxt in ("s", "z") and after == "")
                phones[-2] = NASAL_OF[phones[-2]]
                if not final:
                    phones.pop()
            elif phones and phones[-1] in NASAL_OF:
                phones[-1] = NASAL_OF[phones[-1]]
            out = []
        else:
            out = [ESPEAK_PLAIN.get(s, s)]
        for o in out:
            if pending and o in NUCLEI:
                stressed = len(phones)
                pending = False
            phones.append(o)
    # A nasal vowel before a nasal onset is an oral one in our notation.
    for k in range(len(phones) - 2):
        if phones[k] in ORAL_OF and phones[k + 1] in ("m", "n", "nh") and \
                phones[k + 2] in NUCLEI:
            phones[k] = ORAL_OF[phones[k]]
    if stressed is None and sum(p in NUCLEI for p in phones) == 1:
        stressed = next(i for i, p in enumerate(phones) if p in NUCLEI)
    return phones, stressed


def ours_to_phones(phonetic):
    """Our phonetic string -> (phones, index of the stressed phone or None). Spelled
    characters stay as "_" + the character, so they never agree with a phone."""
    text = phonetic.replace("[", "").replace("]", "").replace("/", "").replace(" ", "")
    phones = []
    stressed = None
    i = 0
    while i < len(text):
        if text[i] == "_" and i + 1 < len(text):
            phones.append(text[i:i + 2])
            i += 2
            continue
        low = text[i:].lower()
        for p in OUR_PHONES:
            if low.startswith(p):
                break
        else:
            p = low[0]
        if text[i] in "AEIOU" and stressed is None:
            stressed = len(phones)
        phones.append(REDUCED_AS.get(p, p))
        i += len(p)
    if stressed is None and sum(p in NUCLEI for p in phones) == 1:
        stressed = next(i for i, p in enumerate(phones) if p in NUCLEI)
    return phones, stressed


def stress_agrees(ours, our_stress, theirs, their_stress):
    """True when our stressed vowel lines up with espeak-ng's in an alignment of the phones,
    so that a disagreement elsewhere in the word does not move the comparison."""
    if our_stress is None or their_stress is None:
        return False
    matcher = difflib.SequenceMatcher(None, ours, theirs, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if i1 <= our_stress < i2:
            if tag in ("equal", "replace") and i2 - i1 == j2 - j1:
                return their_stress == j1 + (our_stress - i1)
            # Unequal blocks: compare by the count of vowels before the stressed one.
            n_ours = sum(p in NUCLEI for p in ours[:our_stress])
            n_theirs = sum(p in NUCLEI for p in theirs[:their_stress])
            return n_ours == n_theirs
    return False


def differences(ours, theirs):
    """The edits from our phones to espeak-ng's, as "ours -> theirs" texts."""
    matcher = difflib.SequenceMatcher(None, ours, theirs, autojunk=False)
    found = []
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag != "equal":
            found.append("%s -> %s" % (" ".join(ours[i1:i2]) or "-",
                                       " ".join(theirs[j1:j2]) or "-"))
    return found


def sample_words(path, count):
    """Every (n / count)-th word of the list: the same sample on every run."""
    with open(path, encoding="utf-8") as f:
        words = [w.strip() for w in f if w.strip()]
    if count >= len(words):
        return words
    return [words[i * len(words) // count] for i in range(count)]


def run_lines(command, words):
    """Feeds the words to a command, one a line, and returns its lines of output."""
    with tempfile.TemporaryFile("w+", encoding="utf-8") as inp:
        inp.write("".join(w + "\n" for w in words))
        inp.seek(0)
        out = subprocess.run(command, stdin=inp, stdout=subprocess.PIPE, check=True)
    lines = out.stdout.decode("utf-8", "replace").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) != len(words):
        sys.exit("%s gave %d lines for %d words" % (command[0], len(lines), len(words)))
    return lines


def espeak_phonemes(words, cache_path):
    """espeak-ng -x for every word, each as a sentence of its own so that no word changes its
    neighbour; batched in one process. A cache file (word TAB phonemes) saves repeated runs."""
    cache = {}
    if cache_path and os.path.exists(cache_path):
        with open(cache_path, encoding="utf-8") as f:
            for line in f:
                word, _, phonemes = line.rstrip("\n").partition("\t")
                cache[word] = phonemes
    missing = [w for w in dict.fromkeys(words) if w not in cache]
    if missing:
        lines = run_lines(["espeak-ng", "-v", "pt-br", "-x", "-q"], [w + "." for w in missing])
        for word, line in zip(missing, lines):
            cache[word] = line.strip()
        if cache_path:
            with open(cache_path, "a", encoding="utf-8") as f:
                for word in missing:
                    f.write("%s\t%s\n" % (word, cache[word]))
    return [cache[w] for w in words]


def translator_command(args):
    if args.translator:
        return shlex.split(args.translator)
    if not os.access(args.korval, os.X_OK):
        sys.exit("no translator: build korval (cmake --build build --target korval), or pass "
                 "--korval or --translator")
    return [args.korval, "translate", "--rules", args.rules, "--exceptions", args.exceptions]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--words", default="/usr/share/dict/brazilian")
    parser.add_argument("--count", type=int, default=5000)
    parser.add_argument("--list", help="compare the words of this file instead of the sample")
    parser.add_argument("--korval", default=os.path.join(ROOT, "build", "korval"),
                        help="the korval tool whose translate command is used")
    parser.add_argument("--translator", help="command: words on stdin, phonetic strings out")
    parser.add_argument("--rules", default=os.path.join(ROOT, "voice", "regras.rgr"))
    parser.add_argument("--exceptions", default=os.path.join(ROOT, "voice", "portug.exc"))
    parser.add_argument("--cache", help="file keeping espeak-ng's answers between runs")
    parser.add_argument("--top", type=int, default=30)
    parser.add_argument("--examples", type=int, default=4)
    parser.add_argument("--show", type=int, default=0, help="list this many disagreeing words")
    parser.add_argument("--dump", help="write word, ours, espeak-ng and the verdicts (TSV)")
    args = parser.parse_args()

    if args.list:
        with open(args.list, encoding="utf-8") as f:
            words = [w.strip() for w in f if w.strip() and not w.startswith("#")]
    else:
        words = sample_words(args.words, args.count)
    ours_lines = run_lines(translator_command(args), words)
    espeak_lines = espeak_phonemes(words, args.cache)

    exact = stress = both = 0
    counts = collections.Counter()
    examples = collections.defaultdict(list)
    shown = []
    dump = open(args.dump, "w", encoding="utf-8") if args.dump else None
    for word, mine, theirs_text in zip(words, ours_lines, espeak_lines):
        ours, our_stress = ours_to_phones(mine)
        theirs, their_stress = espeak_to_ours(theirs_text)
        same = ours == theirs
        stressed = stress_agrees(ours, our_stress, theirs, their_stress)
        exact += same
        stress += stressed
        both += same and stressed
        if not same:
            for d in dict.fromkeys(differences(ours, theirs)):
                counts[d] += 1
                if len(examples[d]) < args.examples:
                    examples[d].append(word)
        if (not same or not stressed) and len(shown) < args.show:
            shown.append((word, mine, theirs_text, " ".join(ours), " ".join(theirs)))
        if dump:
            dump.write("\t".join([word, mine, theirs_text, " ".join(ours), " ".join(theirs),
                                  str(int(same)), str(int(stressed))]) + "\n")
    if dump:
        dump.close()

    n = len(words)
    print("words compared:        %d" % n)
    print("phones agree exactly:  %5.1f %%  (target 90 %%)" % (100.0 * exact / n))
    print("stressed vowel agrees: %5.1f %%  (target 95 %%)" % (100.0 * stress / n))
    print("both:                  %5.1f %%" % (100.0 * both / n))
    print()
    print("most common disagreements, ours -> espeak-ng (words, examples):")
    for d, c in counts.most_common(args.top):
        print("  %-22s %5d  %s" % (d, c, ", ".join(examples[d])))
    if shown:
        print()
        print("disagreeing words: word, ours, espeak-ng, our phones | espeak-ng's phones")
        for word, mine, theirs_text, ours, theirs in shown:
            print("  %-18s %-28s %-22s %s | %s" % (word, mine, theirs_text, ours, theirs))


if __name__ == "__main__":
    main()
