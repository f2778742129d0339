// Measuring the default voice as the program speaks it: the built drive folder is loaded into
// the program's own translator and synthesizer, texts are spoken into memory, and the report
// gives the clicks at unit joins, each unit's loudness and the speech rate of every speed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "voicekit/unit_database.h"

namespace voicekit {

// The SINTETIZADOR keys of one speed, as the speech layer hands them on.
struct SpeedSettings {
    int cortefon = 0;
    int sobrafon = 0;
    int interpal = 0;
    bool cortafala = false;  // the player drops alternate pitch periods
    bool rapidinho = false;  // the player runs half again as fast
    std::string base;        // DIFONES<n>
};

// What the synthesizer played for one text.
struct SpokenText {
    std::vector<std::vector<uint8_t>> images;  // the samples of each buffer played, in order
    std::vector<std::string> units;            // the units as played, "$KA=3200" or "$X=missing"
    std::vector<std::pair<std::string, int>> copied;  // unit name and samples copied
    int syllables = 0;                                // vowels of the phonetic strings
};

class VoiceBench {
  public:
    explicit VoiceBench(std::string drive_folder);
    ~VoiceBench();
    VoiceBench(const VoiceBench&) = delete;
    VoiceBench& operator=(const VoiceBench&) = delete;

    // Reads the speed's keys from the drive's KORVAL.INI.
    SpeedSettings ReadSpeed(int speed) const;
    // Loads the synthesizer with the speed's database and cut parameters; false with `error`.
    bool Load(const SpeedSettings& speed, std::string& error);
    // Speaks a Windows-1252 text as the built-in speaking path speaks a run of words: each
    // run of letters and blanks translated and spoken; other characters only split the runs.
    SpokenText Speak(const std::string& text);

  private:
    struct Parts;
    std::string drive_;
    std::unique_ptr<Parts> parts_;
};

// The seconds a text lasts as the player plays it with the speed's period dropping and rate.
double PlayedSeconds(const SpokenText& spoken, const SpeedSettings& speed);

// The largest sample-to-sample step inside recorded units that a join may make before it
// counts as a click: the 99.9th percentile of the steps within the units themselves.
int ClickThreshold(const std::vector<StoredUnit>& units);

// The sample-to-sample step at every join in the played sound: at both ends of each unit,
// found by matching each copied unit's samples in order, a join shared by two units once.
std::vector<int> JoinSteps(const SpokenText& spoken, const std::vector<StoredUnit>& units);

// True for a unit that holds a vowel ("$KA", "$ECIRC", "$AWTIL"), false for a consonant alone
// ("$S", "$NH", "$W") and the nasal murmur "$NN", which keep the level they had beside the
// vowel of their carrier.
bool HoldsVowel(const std::string& name);

// True for a reduced vowel after the stress, alone or with its onset ("$UH", "$TUH", "$DJIH"),
// which a slow database keeps at the level it had after its carrier's stressed vowel.
bool IsReducedVowel(const std::string& name);

// Each unit's loudness (root mean square of its sounding frames) in dB against the median of
// the units that hold a full vowel.
std::vector<std::pair<std::string, double>> RelativeLoudness(const std::vector<StoredUnit>& units);

// The whole report as text: joins over `words`, loudness, and the rate of each speed on
// `paragraph` (all Windows-1252).
std::string VoiceReport(const std::string& drive_folder, const std::vector<std::string>& words,
                        const std::string& paragraph);

}  // namespace voicekit
