// Where a diphone lies in its carrier recording: from the middle of its first phoneme to the
// middle of its second, with the border between them. espeak-ng's phoneme events give the
// phonemes' starts; a voiceless stop's event marks its burst, so its silent closure is found in
// the sound; a pause side is a short stretch of the silence before or after the word.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "diphonekit/carrier.h"
#include "diphonekit/espeak_recorder.h"

namespace diphonekit {

struct CutPoints {
    size_t start = 0;
    size_t border = 0;
    size_t end = 0;
};

struct CutResult {
    CutPoints points;
    std::string error;  // why the events do not show the diphone
    bool ok() const { return error.empty(); }
};

struct CutSettings {
    double pause_ms = 25;             // how much of a pause a diphone keeps
    double closure_ms = 60;           // silence taken as the closure of a stop that opens the word
    double longest_closure_ms = 120;  // how far back a stop's closure is looked for
};

// The starts of the carrier's phonemes in the recording, plus where the word's sound ends;
// empty (and `error` set) when the events do not match the carrier.
std::vector<size_t> FindPhonemeStarts(const Recording& recording, const Carrier& carrier,
                                      uint32_t rate, const CutSettings& settings,
                                      std::string& error);

// Where voicing begins in the recording: the start of every voiced phoneme (vowel, glide,
// voiced consonant) that follows a voiceless one or opens the word; empty when the events do not
// match the carrier.
std::vector<size_t> FindVoicingOnsets(const Recording& recording, const Carrier& carrier);

CutResult FindCut(const Recording& recording, const Carrier& carrier, uint32_t rate,
                  CutSettings settings = {});

}  // namespace diphonekit
