// Numbers and the time of day as Portuguese words, spoken by joining recorded word files
// ("_" + word cut to 8 characters + ".wav") into one sound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace speech {

class SpeechLayer;

// "vinte e um", "mil " (trailing blank kept), "um milhão " ... for 0 <= n < 10^15.
std::string NumberWords(uint64_t n);

// The file name (without folder and ".wav") a word is played from: "_trezent", "_dezeset".
std::string NumberWordFile(std::string_view word);

class NumberSpeaker {
  public:
    explicit NumberSpeaker(SpeechLayer& layer);
    void SpeakNumberWords(std::string_view words, bool feminine);
    void SayTime();

  private:
    void PlayBuffer();
    void AppendWordFile(const std::string& file);
    SpeechLayer& layer_;
    std::string buffer_;  // 44-byte header + up to 30000 samples
    size_t length_ = 0;
};

}  // namespace speech
