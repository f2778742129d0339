// The unit database's pipeline from carrier recordings to stored units.
#include "voicekit/unit_builder.h"

#include "voicekit/loudness.h"
#include "voicekit/resampler.h"
#include "voicekit/unit_cutter.h"
#include "voicekit/wave_file.h"

namespace voicekit {
namespace {

bool IsPause(const PhonemeMark& mark) {
    return !mark.name.empty() && mark.name[0] == '_';
}

}  // namespace

RecorderSettings UnitRecorderSettings() {
    RecorderSettings settings;
    settings.words_per_minute = 165;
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
        // of the cut.
        const uint32_t rate = recorder.SampleRate();
        const std::vector<float> carrier = Resample(recording->samples, rate, kKitRate);
        const auto at_kit_rate = [rate](size_t sample) {
            return static_cast<size_t>(static_cast<uint64_t>(sample) * kKitRate / rate);
        };
        std::vector<float> unit =
            CutUnit(carrier, {at_kit_rate(start), at_kit_rate(end), entry.phonemes_before > 0});
        if (unit.empty()) {
            result.error = entry.name + ": no sound between its marks in \"" + entry.carrier + "\"";
            return result;
        }
        NormaliseLoudness(unit);
        result.units.push_back({entry.name, ToUnsigned8(unit)});
    }
    return result;
}

}  // namespace voicekit
