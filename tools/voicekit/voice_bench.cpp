// The default voice measured through the program's own synthesizer.
#include "voicekit/voice_bench.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "diphone/synthesizer.h"
#include "diphone/translator.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "voicekit/loudness.h"
#include "wave/wave_player.h"

namespace voicekit {
namespace {

constexpr uint32_t kRate = 11025;
constexpr size_t kHeader = 44;
constexpr size_t kMostPiece = 999;  // the speaking path translates at most this much at once

// Keeps each played image, less its header, as a separate buffer, so that the samples can be timed
// one image at a time.
class ImageSink : public diphone::SoundSink {
  public:
    void PlayImageAndWait(const uint8_t* image, size_t size) override {
        if (size > kHeader) images.emplace_back(image + kHeader, image + size);
    }
    bool SpeechBusy() override { return false; }
    void WaitMessage() override {}

    std::vector<std::vector<uint8_t>> images;
};

// The speaking path's word characters: the blank, ASCII letters and every byte from 128 up.
bool IsWordCharacter(char c) {
    const auto b = static_cast<uint8_t>(c);
    return b == ' ' || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 128;
}

// Counts vowel letters as syllables, so a diphthong such as "ka~w" counts once because w is no
// vowel letter; the character after an underscore is skipped, so "_a" adds nothing.
int CountVowels(const std::string& phonetic) {
    int vowels = 0;
    for (size_t i = 0; i < phonetic.size(); ++i) {
        if (phonetic[i] == '_') {
            ++i;  // a spelled character, not a sound of the string
        } else if (std::string_view("aeiouAEIOU").find(phonetic[i]) != std::string_view::npos) {
            ++vowels;
        }
    }
    return vowels;
}

// An empty value is off, and so is any value starting with N or n; "S" is on and "N" is off.
bool IsSwitchOn(const std::string& value) {
    return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) != 'N';
}

// Maps the unsigned 8-bit samples around 128: 128 becomes 0, 255 becomes 1.0 and 0 becomes about
// -1.008.
std::vector<float> ToFloat(const std::vector<uint8_t>& samples) {
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = (static_cast<float>(samples[i]) - 128.0f) / 127.0f;
    return out;
}

// `value` with `decimals` digits after the point, and a sign when `sign` is set.
std::string Fixed(double value, int decimals, bool sign = false) {
    char text[64];
    // The `*` takes `decimals` as the precision; text longer than 63 characters is cut to fit the
    // buffer.
    std::snprintf(text, sizeof text, sign ? "%+.*f" : "%.*f", decimals, value);
    return text;
}

}  // namespace

// Members are built in the order they are declared, so paths, profile and sink all exist before
// the synthesizer, which is handed all three.
struct VoiceBench::Parts {
    explicit Parts(const std::string& drive)
        : paths({{'C', drive}}), profile(paths), synth(paths, profile, sink) {}
    platform::Paths paths;
    platform::Profile profile;
    ImageSink sink;
    diphone::Synthesizer synth;
    std::vector<diphone::UnitEvent> events;
};

VoiceBench::VoiceBench(std::string drive_folder)
    : drive_(std::move(drive_folder)), parts_(std::make_unique<Parts>(drive_)) {
    // The observer is set once; each Speak clears the events before it speaks.
    parts_->synth.SetUnitObserver(&parts_->events);
}

VoiceBench::~VoiceBench() = default;

// Reads keys such as CORTEFON3 from the SINTETIZADOR section of KORVAL.INI. A missing key reads as
// empty, so it gives 0 or off, and the database name is cut to 8 characters.
SpeedSettings VoiceBench::ReadSpeed(int speed) const {
    const std::string n = std::to_string(speed);
    const auto value = [&](const char* key) {
        return parts_->profile.GetString("KORVAL.INI", "SINTETIZADOR", key + n, "", 255);
    };
    SpeedSettings s;
    s.cortefon = std::atoi(value("CORTEFON").c_str());
    s.sobrafon = std::atoi(value("SOBRAFON").c_str());
    s.interpal = std::atoi(value("INTERPAL").c_str());
    s.cortafala = IsSwitchOn(value("CORTAFALA"));
    s.rapidinho = IsSwitchOn(value("RAPIDINHO"));
    s.base = value("DIFONES").substr(0, 8);
    return s;
}

bool VoiceBench::Load(const SpeedSettings& speed, std::string& error) {
    parts_->synth.baseName = speed.base;
    // The base name and cut parameters are set before LoadSynthesizer is called.
    parts_->synth.SetCutParameters(speed.cortefon, speed.sobrafon, speed.interpal);
    const int result = parts_->synth.LoadSynthesizer();
    if (result != 0) {
        error = "the voice in " + drive_ + " does not load (" + std::to_string(result) + ")";
    }
    return result == 0;
}

// Splits the text into runs of word characters, cutting each run to kMostPiece bytes; any other
// byte only separates runs. "Ola, mundo" gives "Ola" and " mundo", since the comma ends the first
// run and the blank starts the next. Runs of blanks alone are skipped.
SpokenText VoiceBench::Speak(const std::string& text) {
    parts_->sink.images.clear();
    parts_->events.clear();
    SpokenText spoken;
    for (size_t at = 0; at < text.size();) {
        if (!IsWordCharacter(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && IsWordCharacter(text[end]))
            ++end;
        const std::string run = text.substr(at, std::min(end - at, kMostPiece));
        at = end;
        if (run.find_first_not_of(' ') == std::string::npos) continue;
        const std::string phonetic = diphone::TranslateText(parts_->synth.Tables(), run);
        spoken.syllables += CountVowels(phonetic);
        parts_->synth.SpeakPhonetic(phonetic, false);
    }
    spoken.images = std::move(parts_->sink.images);
    // Each unit is reported as "name=samples" or "name=missing"; only the units that were found go
    // into `copied`, which JoinSteps uses.
    for (const diphone::UnitEvent& e : parts_->events) {
        spoken.units.push_back(e.name + "=" +
                               (e.missing ? std::string("missing") : std::to_string(e.samples)));
        if (!e.missing) spoken.copied.emplace_back(e.name, e.samples);
    }
    return spoken;
}

double PlayedSeconds(const SpokenText& spoken, const SpeedSettings& speed) {
    // With RAPIDINHO the rate is 11 025 * 3 / 2, which integer division makes 16 537.
    const uint32_t rate = speed.rapidinho ? kRate * 3 / 2 : kRate;
    double samples = 0;
    // Each image is taken by value, so whatever CutPeriods does to the buffer leaves `spoken` as
    // it was.
    for (std::vector<uint8_t> image : spoken.images) {
        const auto length = static_cast<uint32_t>(image.size());
        samples +=
            speed.cortafala ? wave::WavePlayer::CutPeriods(image.data(), length, 8, rate) : length;
    }
    return samples / rate;
}

// The 99.9th percentile of the absolute steps between neighbouring samples inside the units. With
// 10 000 steps, the threshold is the step at index 9 990 once partly sorted. Units shorter than 2
// samples add no steps, and no steps at all gives 0.
int ClickThreshold(const std::vector<StoredUnit>& units) {
    std::vector<int> steps;
    for (const StoredUnit& u : units) {
        for (size_t i = 1; i < u.samples.size(); ++i)
            steps.push_back(std::abs(u.samples[i] - u.samples[i - 1]));
    }
    if (steps.empty()) return 0;
    const size_t at = steps.size() * 999 / 1000;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at), steps.end());
    return steps[at];
}

std::vector<int> JoinSteps(const SpokenText& spoken, const std::vector<StoredUnit>& units) {
    std::map<std::string, const StoredUnit*> by_name;
    for (const StoredUnit& u : units)
        by_name[u.name] = &u;
    std::vector<uint8_t> sound;
    for (const auto& image : spoken.images)
        sound.insert(sound.end(), image.begin(), image.end());
    // Outside the sound, and before its first sample, the level is 128, the 8-bit midpoint.
    const auto at = [&](size_t i) { return i < sound.size() ? int{sound[i]} : 128; };
    // Two units played back to back share one join: steps are kept by position.
    std::map<size_t, int> steps;
    const auto join_at = [&](size_t i) { steps[i] = std::abs(at(i) - (i == 0 ? 128 : at(i - 1))); };
    size_t cursor = 0;
    // Each copied unit is looked up by the first `count` samples of its stored unit, searching
    // from the end of the last unit found, so the units are matched in play order. A unit that is
    // not found is skipped and the cursor stays put. The step is recorded where the unit starts
    // and where it ends.
    for (const auto& [name, count] : spoken.copied) {
        const auto unit = by_name.find(name);
        if (unit == by_name.end() || count <= 0) continue;  // a letter file, or nothing copied
        const auto head = unit->second->samples.begin();
        const auto found = std::search(sound.begin() + static_cast<std::ptrdiff_t>(cursor),
                                       sound.end(), head, head + count);
        if (found == sound.end()) continue;
        const auto start = static_cast<size_t>(found - sound.begin());
        cursor = start + static_cast<size_t>(count);
        join_at(start);
        join_at(cursor);
    }
    std::vector<int> list;
    for (const auto& step : steps)
        list.push_back(step.second);
    return list;
}

// CIRC and TIL both contain an I, so they are removed first; otherwise a lone consonant such as
// "$STIL" would read as holding a vowel.
bool HoldsVowel(const std::string& name) {
    std::string letters = name;
    for (const char* mark : {"CIRC", "TIL"}) {
        for (size_t at = letters.find(mark); at != std::string::npos; at = letters.find(mark))
            letters.erase(at, std::string(mark).size());
    }
    return letters.find_first_of("AEIOU") != std::string::npos;
}

// Names ending in AH, IH or UH, such as $UH or $TUH.
bool IsReducedVowel(const std::string& name) {
    const size_t n = name.size();
    return n >= 3 && name[n - 1] == 'H' &&
           (name[n - 2] == 'A' || name[n - 2] == 'I' || name[n - 2] == 'U');
}

// Each unit's ActiveRms, given in dB against the median of the full-vowel units, or of all the
// units when there are none. A level twice the median gives +6.0 dB, and a level of zero gives
// minus infinity. For an even count, the median is the upper of the two middle values.
std::vector<std::pair<std::string, double>> RelativeLoudness(const std::vector<StoredUnit>& units) {
    std::vector<std::pair<std::string, double>> levels;
    for (const StoredUnit& u : units)
        levels.emplace_back(u.name, ActiveRms(ToFloat(u.samples), LoudnessTarget{}));
    if (levels.empty()) return levels;
    std::vector<double> sorted;
    for (const auto& level : levels) {
        if (HoldsVowel(level.first) && !IsReducedVowel(level.first)) sorted.push_back(level.second);
    }
    if (sorted.empty()) {
        for (const auto& level : levels)
            sorted.push_back(level.second);
    }
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (auto& level : levels)
        level.second =
            level.second > 0 && median > 0 ? 20 * std::log10(level.second / median) : -INFINITY;
    return levels;
}

}  // namespace voicekit

namespace voicekit {
namespace {

struct JoinSummary {
    int largest = 0;
    size_t joins = 0;
    size_t clicks = 0;
};

// A click is a step strictly larger than the threshold.
JoinSummary SummariseJoins(const std::vector<int>& steps, int threshold) {
    JoinSummary s;
    s.joins = steps.size();
    for (int step : steps) {
        s.largest = std::max(s.largest, step);
        if (step > threshold) ++s.clicks;
    }
    return s;
}

// Reduced vowels are tested first, because their names also hold a vowel; the remaining units are
// split into those with a vowel and consonants alone.
std::string LoudnessSection(const std::string& base, const std::vector<StoredUnit>& units) {
    const auto levels = RelativeLoudness(units);
    std::string out = "Loudness of each unit of " + base +
                      " against the median (root mean square of its sounding frames):\n";
    size_t voiced = 0;
    size_t outside = 0;
    double lowest = 0;
    double highest = 0;
    size_t alone = 0;
    double alone_lowest = 0;
    double alone_highest = -INFINITY;
    size_t reduced = 0;
    double reduced_lowest = 0;
    double reduced_highest = -INFINITY;
    std::string table;
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto& [name, db] = levels[i];
        if (IsReducedVowel(name)) {
            ++reduced;
            reduced_lowest = std::min(reduced_lowest, db);
            reduced_highest = std::max(reduced_highest, db);
        } else if (HoldsVowel(name)) {
            ++voiced;
            // Counts full-vowel units more than 3 dB above or below the median.
            if (std::abs(db) > 3) ++outside;
            lowest = std::min(lowest, db);
            highest = std::max(highest, db);
        } else {
            ++alone;
            alone_lowest = std::min(alone_lowest, db);
            alone_highest = std::max(alone_highest, db);
        }
        // Names are padded to 9 columns, and a new line starts after every fifth cell and after
        // the last one.
        std::string cell = name + std::string(name.size() < 9 ? 9 - name.size() : 0, ' ') +
                           Fixed(db, 1, true) + " dB";
        table += cell + (i % 5 == 4 || i + 1 == levels.size() ? "\n" : "   ");
    }
    out += "  " + std::to_string(voiced) + " units, from " + Fixed(lowest, 1, true) + " dB to " +
           Fixed(highest, 1, true) + " dB, " + std::to_string(outside) + " beyond 3 dB\n";
    if (reduced > 0) {
        out += "  " + std::to_string(reduced) + " reduced final vowels: from " +
               Fixed(reduced_lowest, 1, true) + " dB to " + Fixed(reduced_highest, 1, true) +
               " dB\n";
    }
    if (alone > 0) {
        out += "  " + std::to_string(alone) + " consonants alone, at their carrier's level: from " +
               Fixed(alone_lowest, 1, true) + " dB to " + Fixed(alone_highest, 1, true) + " dB\n";
    }
    return out + table;
}

}  // namespace

// Reads each speed's database once and takes the click threshold from all their units together.
// Then, for each speed, it loads that speed's settings, speaks every word and the paragraph, and
// gathers the join steps. The speech rate is measured on the paragraph alone.
std::string VoiceReport(const std::string& drive_folder, const std::vector<std::string>& words,
                        const std::string& paragraph) {
    VoiceBench bench(drive_folder);
    std::string error;
    // Each speed speaks from its own database; a click is judged against the steps inside all.
    std::map<std::string, std::vector<StoredUnit>> databases;
    std::vector<StoredUnit> every_unit;
    for (int speed = 1; speed <= 5; ++speed) {
        const std::string base = bench.ReadSpeed(speed).base;
        // Speeds that share a database read it only once.
        if (databases.count(base)) continue;
        const auto units = ReadUnitDatabase(drive_folder + "/tarvel/som/difones", base);
        if (!units) return "the unit database " + base + " cannot be read\n";
        databases[base] = *units;
        every_unit.insert(every_unit.end(), units->begin(), units->end());
    }
    const int threshold = ClickThreshold(every_unit);

    std::string out = "Joins, over " + std::to_string(words.size()) +
                      " words and the paragraph; a click is a step larger than " +
                      std::to_string(threshold) +
                      " (99.9 % of the steps inside the units are smaller):\n";
    std::string speeds =
        "Speech rate of the paragraph (syllables per second of sound, "
        "pauses for punctuation left out):\n";
    std::map<std::string, int> missing;
    for (int speed = 1; speed <= 5; ++speed) {
        const SpeedSettings settings = bench.ReadSpeed(speed);
        if (!bench.Load(settings, error)) return error + "\n";
        const std::vector<StoredUnit>& units = databases[settings.base];
        std::vector<int> steps;
        for (const std::string& word : words) {
            const SpokenText spoken = bench.Speak(word);
            const std::vector<int> more = JoinSteps(spoken, units);
            steps.insert(steps.end(), more.begin(), more.end());
            for (const std::string& unit : spoken.units) {
                // Missing units are counted only at speed 1, so each word counts once and not five
                // times.
                if (speed == 1 && unit.ends_with("=missing")) {
                    ++missing[unit.substr(0, unit.find('='))];
                }
            }
        }
        const SpokenText spoken = bench.Speak(paragraph);
        const std::vector<int> more = JoinSteps(spoken, units);
        steps.insert(steps.end(), more.begin(), more.end());
        const JoinSummary joins = SummariseJoins(steps, threshold);
        // A speed with no joins reports 0 % instead of dividing by zero.
        const double share =
            joins.joins == 0 ? 0.0 : 100.0 * static_cast<double>(joins.clicks) / joins.joins;
        out += "  speed " + std::to_string(speed) + ": " + std::to_string(joins.joins) +
               " joins, largest step " + std::to_string(joins.largest) + ", " +
               std::to_string(joins.clicks) + " above the threshold (" + Fixed(share, 2) + " %)\n";
        const double seconds = PlayedSeconds(spoken, settings);
        speeds += "  speed " + std::to_string(speed) + ": " + std::to_string(spoken.syllables) +
                  " syllables in " + Fixed(seconds, 2) + " s, " +
                  Fixed(seconds > 0 ? spoken.syllables / seconds : 0.0, 2) + " per second (" +
                  settings.base + " CORTEFON " + std::to_string(settings.cortefon) + " SOBRAFON " +
                  std::to_string(settings.sobrafon) + " INTERPAL " +
                  std::to_string(settings.interpal) + (settings.cortafala ? " CORTAFALA" : "") +
                  (settings.rapidinho ? " RAPIDINHO" : "") + ")\n";
    }
    // The missing units are listed after all five speeds' join lines and before the speech-rate
    // section.
    if (!missing.empty()) {
        out += "  units asked for but not in the database:";
        for (const auto& [name, times] : missing)
            out += " " + name + " (" + std::to_string(times) + ")";
        out += "\n";
    }
    out += speeds;
    for (const auto& [base, units] : databases)
        out += LoudnessSection(base, units);
    return out;
}

}  // namespace voicekit
