/*
 * Turns a phoneme list into MBROLA input lines in one pass. BuildPhonemeLines keeps stress, pitch
 * pattern, pitch state and word length in members, resetting them at each call. For each phoneme
 * it computes a scaled duration and asks PitchPoints, which advances the pitch state, for points.
 * DiphoneCheck then compares the phoneme with the previous one and inserts a bridge line first
 * when the voice lacks that transition.
 */
#include "tts/phoneme_lines.h"

#include <cmath>
#include <cstdint>

namespace tts {
namespace {

constexpr char kStress = '>';
constexpr char kEndOfStress = '\xA8';  // ¨
constexpr int kStressedPercent = 145;

// ms := (d x stressFactor x speed, truncated) div 100; a value past the int range is cut to it.
int Scaled(int duration, int stress_factor, double speed_factor) {
    const double product = std::trunc(static_cast<double>(duration) * stress_factor * speed_factor);
    // The negated test catches NaN as well as negative products, both giving 0.
    if (!(product >= 0.0)) return 0;
    if (product > 2e11) return 2000000000;
    // For example, 80 x 145 x 1.0 is 11600, which gives 116 ms.
    return static_cast<int>(static_cast<long long>(product) / 100);
}

bool IsMarker(const std::string& line) {
    // A marker is ";", three pattern characters, "|", then the word, as in ";555|casa".
    return line.size() >= 5 && line[0] == ';' && line[4] == '|';
}

}  // namespace

Lines PhonemeLineBuilder::BuildPhonemeLines(const Lines& phonemes, double speed_factor,
                                            double pitch_factor) {
    stressFactor_ = 100;
    pattern_ = "555";
    pitchState_ = 0;
    wordLength_ = 0;
    prevPhoneme_ = "_";
    Lines out;
    for (size_t i = 0; i < phonemes.size(); ++i) {
        std::string t = phonemes[i];
        // An empty next line, or none, marks the word's last phoneme, which takes the pattern's
        // last pitch point.
        const bool lastOfWord = i + 1 == phonemes.size() || phonemes[i + 1].empty();
        if (t.empty()) {
            stressFactor_ = 100;
            curPhoneme_.clear();
        } else if (IsMarker(t)) {
            pattern_ = t.substr(1, 3);
            t = ";" + t.substr(5);
            wordLength_ = t.size();
            pitchState_ = 0;
        } else {
            // Stress lasts until "¨" or the word's empty line, so the phonemes that follow keep
            // 145 %.
            if (t[0] == kStress) {
                stressFactor_ = kStressedPercent;
                t.erase(0, 1);
                if (!t.empty() && t[0] == kEndOfStress) t.erase(0, 1);
                pitchState_ = 2;
            } else if (t[0] == kEndOfStress) {
                t.erase(0, 1);
                stressFactor_ = 100;
            }
            int d = prosody_.DurationOf(t);
            if (!t.empty() && t[0] == '_') {
                if (t == "_") t = "_ 100";
                // "_ N" uses N when it is one to nine digits, so it fits an int; otherwise the
                // default duration is used.
                if (t.size() > 1 && t[1] == ' ') {
                    int given = 0;
                    const std::string_view number = Trim(std::string_view(t).substr(2));
                    d = ProsodyConfig::kDefaultDuration;
                    if (!number.empty() && number.size() <= 9 &&
                        number.find_first_not_of("0123456789") == std::string_view::npos) {
                        for (char c : number)
                            given = given * 10 + (c - '0');
                        d = given;
                    }
                } else {
                    d = prosody_.DurationOf(t);
                }
                t = "_";
            } else if (pitchState_ < 2) {
                // A duration of the file may be as large as an int: shorten it in 64 bits.
                const int percent = wordLength_ > 13 ? 80 : wordLength_ > 9 ? 90 : 100;
                d = static_cast<int>(static_cast<int64_t>(d) * percent / 100);
            }
            curPhoneme_ = t;
            t += " " + std::to_string(Scaled(d, stressFactor_, speed_factor));
            const std::string points = PitchPoints(lastOfWord, pitch_factor);
            if (!points.empty()) t += " " + points;
        }
        DiphoneCheck(t, out);
        out.push_back(std::move(t));
    }
    return out;
}

std::string PhonemeLineBuilder::PitchPoints(bool last_of_word, double pitch_factor) {
    int percent = 0;
    int position = 0;
    // State 0, the word start, gives the first point and moves to 1, which gives none. Stress sets
    // 2, which gives the middle point at 80 % and moves to 3. State 3 gives the last point only on
    // the word's last phoneme.
    switch (pitchState_) {
        case 0:
            percent = prosody_.PitchPercent(pattern_[0]);
            position = 50;
            pitchState_ = 1;
            break;
        case 2:
            percent = prosody_.PitchPercent(pattern_[1]);
            position = 80;
            pitchState_ = 3;
            break;
        case 3:
            if (last_of_word) {
                percent = prosody_.PitchPercent(pattern_[2]);
                position = 50;
            }
            break;
        default:
            break;
    }
    if (percent == 0) return {};
    // For example, 100 % of 230 Hz at factor 1.0 gives 230 Hz.
    const int hertz = Scaled(percent, prosody_.baseHertz(), pitch_factor);
    return std::to_string(position) + " " + std::to_string(hertz);
}

void PhonemeLineBuilder::DiphoneCheck(const std::string& line, Lines& out) {
    if (curPhoneme_.empty()) return;
    if (!diphones_.Contains(prevPhoneme_, curPhoneme_)) {
        // After "r2", a pause bridges when "r2" to "_" exists, before "y" is tried.
        if (prevPhoneme_ == "r2" && diphones_.Contains("r2", "_")) {
            out.push_back("_ 50");
        } else if (diphones_.Contains(prevPhoneme_, "y")) {
            out.push_back("y 50");
        } else {
            out.push_back("_ 50");
        }
    }
    if (!line.empty()) prevPhoneme_ = curPhoneme_;
}

}  // namespace tts
