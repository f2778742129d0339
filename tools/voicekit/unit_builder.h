// Recording the unit database: each unit of the list spoken by espeak-ng in its carrier,
// resampled to 11 025 Hz, cut between its phoneme marks, brought to the common loudness and
// stored as 8-bit samples.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "voicekit/speech_recorder.h"
#include "voicekit/unit_database.h"
#include "voicekit/unit_list.h"

namespace voicekit {

// How the units are spoken: one flat pitch, so that joins do not jump in pitch and the
// player's period dropping finds even periods. The rate sets how long each unit lasts: at the
// usual 165 words a minute a stressed syllable lasts about a quarter of a second, so that
// speed 1 (nothing cut) speaks about 3.5 syllables a second; the faster speeds have units of
// their own, recorded faster, so that their cuts leave every syllable its vowel.
constexpr int kUnitWordsPerMinute = 165;
RecorderSettings UnitRecorderSettings(int words_per_minute = kUnitWordsPerMinute);

struct UnitBuildResult {
    std::vector<StoredUnit> units;
    std::string error;  // the first unit that could not be made, and why
    bool ok() const { return error.empty(); }
};

UnitBuildResult RecordUnits(SpeechRecorder& recorder, std::span<const UnitSpec> list);

// Where the unit lies in its carrier (see UnitSpec): from the sounding phoneme after the first
// `before` ones to the first of the last `after` ones, or with `after` 0 to the next pause
// ("_", "_:" ...). False when the marks do not show it.
bool FindUnitMarks(const std::vector<PhonemeMark>& marks, size_t before, size_t after,
                   size_t& start, size_t& end);

}  // namespace voicekit
