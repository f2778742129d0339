#!/usr/bin/env python3
"""Writes portug.dfn: every diphone the engine can ask the voice for. The words of Debian's
Brazilian word list, the voice's own texts (objects, characters, number words) and every
character name go through `korval tts phonemes` with the data files of this folder; the
diphones are the neighbours inside each word, every last phoneme of a word (r2 and s2 also
as the r and z they become before a vowel) before every first one, and silence on both sides.

    voice/irematts/diphones.py [--korval build/korval] > voice/irematts/portug.dfn
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BASE = os.path.join(HERE, "portug")


def phoneme_lists(korval, texts):
    args = [korval, "tts"] + ["--%s=%s.%s" % (e, BASE, e) for e in ("nrl", "exc", "abr", "pro",
                                                                      "dfn")] + ["phonemes"]
    out = subprocess.run(args, input="".join(t + "\n" for t in texts), capture_output=True,
                         text=True, check=True).stdout.split("\n")
    word = []
    for line in out:
        if line.startswith(";") or line.startswith("_"):
            continue
        if line == "":
            if word:
                yield word
            word = []
            continue
        word.append(line.lstrip(">").replace("\xa8", ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--korval", default=os.path.join(ROOT, "build", "korval"))
    parser.add_argument("--words", default="/usr/share/dict/brazilian")
    args = parser.parse_args()
    texts = []
    for path in (args.words, os.path.join(ROOT, "voice", "objetos.txt"),
                 os.path.join(ROOT, "voice", "caracteres.txt"),
                 os.path.join(ROOT, "voice", "palavras.txt")):
        with open(path, encoding="utf-8", errors="replace") as f:
            texts += [line.strip() for line in f if line.strip() and not line.startswith("#")]
    texts += [chr(c) for c in list(range(33, 127)) + list(range(161, 256))]
    inside, first, last = set(), set(), set()
    for word in phoneme_lists(args.korval, texts):
        first.add(word[0])
        last.add(word[-1])
        inside.update(zip(word, word[1:]))
    last |= {"r" for p in last if p == "r2"} | {"z" for p in last if p == "s2"}
    pairs = inside | {(a, b) for a in last for b in first}
    pairs |= {("_", b) for b in first} | {(a, "_") for a in last} | {("_", "_")}
    print("; portug.dfn: the diphones of the voice br4 that the Portuguese text-to-speech engine")
    print("; asks for, one a line: the first phoneme, a blank, the second. Lines beginning with")
    print("; \";\", \"!\" or \"*\" are comments; anything after the two names is ignored. Where a")
    print("; diphone is missing, the engine bridges it with a short y or a short silence.")
    print("; Written by voice/irematts/diphones.py from the rules of this folder and Debian's")
    print("; Brazilian word list: %d diphones." % len(pairs))
    for a, b in sorted(pairs):
        print("%s %s" % (a, b))


if __name__ == "__main__":
    sys.exit(main())
