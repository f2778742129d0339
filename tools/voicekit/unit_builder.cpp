// The unit database's pipeline from carrier recordings to stored units.
#include "voicekit/unit_builder.h"

#include <algorithm>

#include "voicekit/loudness.h"
#include "voicekit/resampler.h"
#include "voicekit/unit_cutter.h"
#include "voicekit/wave_file.h"

namespace voicekit {
namespace {

// Where a vowel + glide unit starts: the first point at which its vowel reaches this share of
// its peak, past the rise that espeak-ng gives a vowel after a pause.
constexpr float kGlidedOnsetLevel = 0.8f;

bool IsPause(const PhonemeMark& mark) {
    return !mark.name.empty() && mark.name[0] == '_';
}

// The start of the last sounding phoneme before `end`: the vowel of a syllable's carrier.
size_t LastSoundingMark(const std::vector<PhonemeMark>& marks, size_t end) {
    size_t at = 0;
    for (const PhonemeMark& mark : marks) {
        if (!IsPause(mark) && mark.sample < end) at = mark.sample;
    }
    return at;
}

}  // namespace

RecorderSettings UnitRecorderSettings(int words_per_minute) {
    RecorderSettings settings;
    settings.words_per_minute = words_per_minute;
    settings.pitch_range = 0;
    return settings;
}

bool FindUnitMarks(const std::vector<PhonemeMark>& marks, size_t before, size_t after,
                   size_t& start, size_t& end) {
    std::vector<size_t> sounding;  // indexes of the marks that are not pauses
    for (size_t i = 0; i < marks.size(); ++i) {
        if (!IsPause(marks[i])) sounding.push_back(i);
    }
    if (sounding.size() <= before + after) return false;
    const size_t first = sounding[before];
    start = marks[first].sample;
    if (after > 0) {
        end = marks[sounding[sounding.size() - after]].sample;
        return end > start;
    }
    size_t i = first + 1;
    while (i < marks.size() && !IsPause(marks[i]))
        ++i;
    if (i == marks.size()) return false;
    end = marks[i].sample;
    return end > start;
}

UnitBuildResult RecordUnits(SpeechRecorder& recorder, std::span<const UnitSpec> list) {
    UnitBuildResult result;
    for (const UnitSpec& entry : list) {
        const std::optional<Recording> recording = recorder.RecordPhonemes(entry.carrier);
        size_t start = 0;
        size_t end = 0;
        if (!recording || !FindUnitMarks(recording->marks, entry.phonemes_before,
                                         entry.phonemes_after, start, end)) {
            result.error = entry.name + ": espeak-ng did not speak \"" + entry.carrier + "\"";
            return result;
        }
        // The whole carrier is resampled, so that the filter sees real sound on both sides
        // of the cut, with the long kernel that keeps the hiss of s and x up to 5.3 kHz.
        const uint32_t rate = recorder.SampleRate();
        std::vector<float> carrier = Resample(recording->samples, rate, kKitRate, kSpeechBand);
        // A consonant alone keeps the level it has beside its carrier's vowel: brought to a
        // vowel's loudness, an s or a t would stand out of every word as a hiss or a knock. A
        // reduced final vowel keeps the level it has after its carrier's stressed vowel, so that
        // the stress of "dado" is heard on its first syllable.
        const bool at_carrier_level = entry.kind == UnitKind::kLone ||
                                      entry.kind == UnitKind::kMurmur ||
                                      entry.kind == UnitKind::kReduced;
        if (at_carrier_level) NormaliseLoudness(carrier);
        const auto at_kit_rate = [rate](size_t sample) {
            return static_cast<size_t>(static_cast<uint64_t>(sample) * kKitRate / rate);
        };
        // A consonant alone ends where the next phoneme of its carrier begins: any slack would
        // take the start of that vowel along, a faint vowel after every coda.
        CutSettings cut;
        if (entry.phonemes_after > 0) cut.end_slack = 0;
        // After a consonant a diphthong is played as the consonant's syllable cut short, then
        // this unit: from the vowel's rise it would be heard twice ("te-ei", "go-ao").
        if (entry.kind == UnitKind::kGlided) cut.onset_level = kGlidedOnsetLevel;
        size_t cut_start = 0;
        std::vector<float> unit =
            CutUnit(carrier, {at_kit_rate(start), at_kit_rate(end), entry.phonemes_before > 0}, cut,
                    &cut_start);
        if (unit.empty()) {
            result.error = entry.name + ": no sound between its marks in \"" + entry.carrier + "\"";
            return result;
        }
        if (!at_carrier_level) NormaliseLoudness(unit);
        StoredUnit stored{entry.name, ToUnsigned8(unit)};
        if (entry.kind == UnitKind::kSyllable || entry.kind == UnitKind::kReduced) {
            const size_t vowel = at_kit_rate(LastSoundingMark(recording->marks, end));
            stored.vowel = vowel > cut_start ? std::min(vowel - cut_start, unit.size()) : 0;
        }
        result.units.push_back(std::move(stored));
    }
    return result;
}

}  // namespace voicekit
