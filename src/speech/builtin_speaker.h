// The built-in speaking path: a text cut into pieces, each spoken its own way (words through
// the rule translator and the diphone synthesizer, numbers as recorded words, symbols from
// their character files, punctuation with its pause), stopped at once by a waiting key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace speech {

class SpeechLayer;

// Where the built-in path sends words: the rule translator and the synthesizer.
class PhoneticVoice {
  public:
    virtual ~PhoneticVoice() = default;
    virtual std::string TranslateText(std::string_view text) = 0;
    virtual void SpeakPhonetic(std::string_view phonetic, bool spell_punctuation) = 0;
};

class BuiltInSpeaker {
  public:
    BuiltInSpeaker(SpeechLayer& layer, PhoneticVoice& voice);
    void SpeakBuiltIn(std::string_view text);
    void PunctuationPause(std::string_view rest);
    void Pause(int milliseconds);

  private:
    void SpeakWords(std::string_view run);
    void SpeakSymbol(std::string_view rest, uint8_t& last_symbol, int& repeats);
    SpeechLayer& layer_;
    PhoneticVoice& voice_;
};

}  // namespace speech
