// The phoneme stream: every phoneme of the phoneme list gets its duration and pitch points,
// and transitions the voice lacks are bridged, giving the lines MBROLA reads:
//
//   ;casa          a comment: the token's text
//   k 60 50 230    phoneme, duration in ms, then pairs of position in % and pitch in Hz
//   a 116 80 230   the stressed phoneme: 145 % of its duration, the pattern's middle point
//   _ 50           a pause, or a bridge before a missing diphone ("y 50" where that exists)
//   (empty)        the end of a word; not sent, unless it is the last line
//
// With pitch table entry 5 = 100, base pitch 230 Hz, both factors 1.0, pattern "555", "a" of
// 80 ms and "k" of 60 ms, the word "casa" (k, >a, z, a and its end) gives ";casa",
// "k 60 50 230", "a 116 80 230", "z" at 145 % without a pitch point, "a 116 50 230", "".
#pragma once

#include <string>

#include "tts/prosody_config.h"
#include "tts/text_bytes.h"

namespace tts {

class PhonemeLineBuilder {
  public:
    PhonemeLineBuilder(const ProsodyConfig& prosody, const DiphoneList& diphones)
        : prosody_(prosody), diphones_(diphones) {}

    // The MBROLA lines of a phoneme list. The last phoneme of one call is remembered for the
    // transition into the next.
    Lines BuildPhonemeLines(const Lines& phonemes, double speed_factor, double pitch_factor);

  private:
    std::string PitchPoints(bool last_of_word, double pitch_factor);
    void DiphoneCheck(const std::string& line, Lines& out);

    const ProsodyConfig& prosody_;
    const DiphoneList& diphones_;
    int stressFactor_ = 100;
    std::string pattern_ = "555";
    int pitchState_ = 0;
    size_t wordLength_ = 0;
    std::string prevPhoneme_ = "_";
    std::string curPhoneme_;
};

}  // namespace tts
