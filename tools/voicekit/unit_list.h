// The list of units the default voice's database holds, generated from the notation: every
// onset with every vowel form, the vowels and the vowel + glide units alone, every consonant
// and glide alone, and the nasal murmur. Each unit comes with the espeak-ng phonemes of the
// carrier it is recorded in and which of them the unit is.
#pragma once

#include <string>
#include <vector>

#include "voicekit/notation.h"

namespace voicekit {

// Index records hold names of at most 8 bytes.
constexpr size_t kMostUnitNameBytes = 8;

enum class UnitKind {
    kSyllable,  // onset + vowel form: $KA, $NHECIRC, $TCHATIL
    kVowel,     // a vowel form alone: $A, $ECIRC, $ATIL
    kGlided,    // vowel + glide, its mark after the glide: $AW, $EYCIRC, $AWTIL
    kLone,      // a consonant or glide alone, for codas and cluster heads: $S, $T, $NH, $W
    kMurmur,    // the nasal murmur $NN
    kReduced,   // a reduced vowel after the stress, alone or with its onset: $UH, $TUH, $DJIH
};

struct UnitSpec {
    std::string name;     // "$KECIRC"
    std::string letters;  // "ke^"
    UnitKind kind = UnitKind::kSyllable;
    // What espeak-ng speaks, pauses included ("_:&k'e_:"), and how many of its sounding
    // phonemes stand before and after the unit: the unit runs from the phoneme after those
    // before to the first of those after, or to the pause that ends it.
    std::string carrier;
    size_t phonemes_before = 0;
    size_t phonemes_after = 0;
};

struct UnitList {
    std::vector<UnitSpec> units;        // sorted by name as the index is
    std::vector<std::string> too_long;  // names that do not fit a record, left out
    std::string error;                  // empty on success
    bool ok() const { return error.empty(); }
};

// "$" + the letters upper-cased, a final "^" written CIRC and a final "~" TIL, as the
// synthesizer names a segment.
std::string UnitName(const std::string& letters);

// How a database records the reduced vowels after the stress ($TUH, $DJIH, $ZAH). A fast
// database records them as the whole syllable of the full vowel ($TU, $DJI, $ZACIRC): a
// reduced vowel spoken fast, or cut by the speed, is too short to be heard.
enum class FinalVowels { kReduced, kWhole };

UnitList MakeUnitList(const Notation& notation, FinalVowels finals = FinalVowels::kReduced);

}  // namespace voicekit
