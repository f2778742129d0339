#!/usr/bin/env python3
"""espeak-ng's own speech changed in one property toward the default voice, for the recogniser.

    espeak_factors.py FACTOR WPM FOLDER < items.tsv
    espeak_factors.py --names          (the factors, one a line)

Speaks every item (lines "id<TAB>kind<TAB>text", as the harness lists them) with espeak-ng's
library, Brazilian Portuguese at WPM words a minute, and writes FOLDER/id.wav (16-bit mono at
espeak-ng's rate). Every factor but "as-is" speaks on one flat pitch, as the voice's units do
(about 89 Hz), and changes one thing more, found from espeak-ng's phoneme marks:

    as-is             espeak-ng with its intonation, through the library
    flat              the flat pitch alone
    joined            cut before every phoneme that follows a vowel and joined again with
                      3 ms fades to silence, as units meet
    frozen            the last 30 ms of every vowel before a consonant replaced by an earlier
                      pitch period of it: no movement from the vowel into the consonant
    even-vowels       every vowel 120 ms long, whole pitch periods repeated or dropped
    even-loudness     every syllable (cut as for joined) brought to one loudness
    short-consonants  every consonant shortened to 60 % of its length from its middle

Needs espeak-ng's library (libespeak-ng1) and python3's standard library only.
"""
import ctypes
import math
import struct
import sys
import wave

FACTORS = ("as-is", "flat", "joined", "frozen", "even-vowels", "even-loudness",
           "short-consonants")
FLAT_HZ = 89.0  # espeak-ng's pitch 50 with no range: the units' pitch

# espeak-ng's API numbers (speak_lib.h)
AUDIO_OUTPUT_SYNCHRONOUS = 2
INITIALIZE_PHONEME_EVENTS = 1
EVENT_LIST_TERMINATED = 0
EVENT_PHONEME = 7
PARAM_RATE, PARAM_PITCH, PARAM_RANGE = 1, 3, 4
POS_CHARACTER = 1
CHARS_UTF8 = 1


class Event(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("unique_identifier", ctypes.c_uint),
                ("text_position", ctypes.c_int), ("length", ctypes.c_int),
                ("audio_position", ctypes.c_int), ("sample", ctypes.c_int),
                ("user_data", ctypes.c_void_p), ("id", ctypes.c_char * 8)]


CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int,
                            ctypes.POINTER(Event))


class Speaker:
    """espeak-ng speaking into memory, with the start of every phoneme."""

    def __init__(self, wpm, flat):
        self.lib = ctypes.CDLL("libespeak-ng.so.1")
        self.rate = self.lib.espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, None,
                                               INITIALIZE_PHONEME_EVENTS)
        if self.rate <= 0:
            sys.exit("espeak_factors: espeak-ng did not start")
        self.samples, self.marks = [], []
        self.callback = CALLBACK(self.collect)  # kept alive as long as the library holds it
        self.lib.espeak_SetSynthCallback(self.callback)
        if self.lib.espeak_SetVoiceByName(b"pt-br") != 0:
            sys.exit("espeak_factors: no pt-br voice")
        self.lib.espeak_SetParameter(PARAM_RATE, wpm, 0)
        if flat:
            self.lib.espeak_SetParameter(PARAM_RANGE, 0, 0)
            self.lib.espeak_SetParameter(PARAM_PITCH, 50, 0)

    def collect(self, wav, count, events):
        i = 0
        while events[i].type != EVENT_LIST_TERMINATED:
            if events[i].type == EVENT_PHONEME:
                name = events[i].id.split(b"\0")[0].decode("latin-1")
                self.marks.append((events[i].audio_position * self.rate // 1000, name))
            i += 1
        if wav and count > 0:
            self.samples.extend(wav[:count])
        return 0

    def speak(self, text):
        """The samples and the sounding phonemes (start, name) of `text`."""
        self.samples, self.marks = [], []
        data = text.encode("utf-8") + b"\0"
        self.lib.espeak_Synth(data, len(data), 0, POS_CHARACTER, 0, CHARS_UTF8, None, None)
        self.lib.espeak_Synchronize()
        phonemes = [(at, name) for at, name in self.marks
                    if name and not name.startswith("_") and name not in ("'", ",")]
        return list(self.samples), phonemes


def flat_period(rate):
    """Samples in one pitch period of the flat pitch."""
    return round(rate / FLAT_HZ)


def is_vowel(name):
    return name[0] in "aeiouEOIU&@"


def segments(samples, phonemes):
    """(start, end, name) of every sounding phoneme."""
    ends = [at for at, _ in phonemes[1:]] + [len(samples)]
    return [(at, end, name) for (at, name), end in zip(phonemes, ends) if end > at]


def syllable_cuts(samples, phonemes):
    """Where the voice's units would meet: before every phoneme that follows a vowel."""
    return [b for (a, name), (b, _) in zip(phonemes, phonemes[1:])
            if is_vowel(name) and 0 < b < len(samples)]


def join(x, rate, phonemes):
    fade = int(0.003 * rate)
    for cut in syllable_cuts(x, phonemes):
        for k in range(fade):
            gain = k / fade
            if cut - 1 - k >= 0:
                x[cut - 1 - k] = int(x[cut - 1 - k] * gain)
            if cut + k < len(x):
                x[cut + k] = int(x[cut + k] * gain)
    return x


def freeze(x, rate, phonemes):
    period = flat_period(rate)
    for (start, name), (end, next_name) in zip(phonemes, phonemes[1:]):
        if not is_vowel(name) or is_vowel(next_name) or end > len(x):
            continue
        tail = min(int(0.030 * rate), (end - start) // 2)
        if end - tail - period < start:
            continue
        held = x[end - tail - period:end - tail]
        for k in range(tail):
            x[end - tail + k] = held[k % period]
    return x


def even_vowels(x, rate, phonemes):
    period = flat_period(rate)
    target = int(0.120 * rate)
    out, last = [], 0
    for start, end, name in segments(x, phonemes):
        if not is_vowel(name) or end - start < 3 * period:
            continue
        out.extend(x[last:start])
        vowel = x[start:end]
        middle = vowel[period:len(vowel) - period]
        periods = [middle[i:i + period] for i in range(0, len(middle) - period + 1, period)]
        periods = periods or [middle]
        wanted = max(target - 2 * period, period)
        grown, k = [], 0
        while len(grown) < wanted:
            grown.extend(periods[min(k * len(periods) * period // wanted, len(periods) - 1)])
            k += 1
        out.extend(vowel[:period] + grown[:wanted] + vowel[len(vowel) - period:])
        last = end
    return out + x[last:]


def even_loudness(x, rate, phonemes):
    bounds = [0] + syllable_cuts(x, phonemes) + [len(x)]
    for a, b in zip(bounds, bounds[1:]):
        piece = x[a:b]
        peak = max((abs(v) for v in piece), default=0)
        sounding = [v for v in piece if abs(v) > 0.02 * peak]
        if not sounding:
            continue
        gain = 4000.0 / math.sqrt(sum(v * v for v in sounding) / len(sounding))
        for i in range(a, b):
            x[i] = max(-32768, min(32767, int(x[i] * gain)))
    return x


def short_consonants(x, rate, phonemes):
    out, last = [], 0
    for start, end, name in segments(x, phonemes):
        if is_vowel(name):
            continue
        drop = int((end - start) * 0.4)
        cut = start + (end - start - drop) // 2
        out.extend(x[last:cut])
        last = cut + drop
    return out + x[last:]


CHANGES = {"joined": join, "frozen": freeze, "even-vowels": even_vowels,
           "even-loudness": even_loudness, "short-consonants": short_consonants}


def main():
    if sys.argv[1:] == ["--names"]:
        print("\n".join(FACTORS))
        return
    if len(sys.argv) != 4 or sys.argv[1] not in FACTORS or not sys.argv[2].isdigit():
        sys.exit("usage: espeak_factors.py {%s} WPM FOLDER < items.tsv" % "|".join(FACTORS))
    factor, wpm, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    speaker = Speaker(wpm, flat=factor != "as-is")
    for line in sys.stdin:
        fields = line.rstrip("\n").split("\t")
        if len(fields) != 3:
            continue
        item, _, text = fields
        samples, phonemes = speaker.speak(text)
        if factor in CHANGES:
            samples = CHANGES[factor](samples, speaker.rate, phonemes)
        with wave.open("%s/%s.wav" % (folder, item), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(speaker.rate)
            w.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main()
