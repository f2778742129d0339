// Recording speech with espeak-ng's Brazilian Portuguese voice into memory. The engine keeps
// its state inside the library, so a program holds at most one open recorder at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voicekit {

struct RecorderSettings {
    std::string voice = "pt-br";
    int words_per_minute = 145;  // a little slower than the engine's 175, for clear single words
};

class SpeechRecorder {
  public:
    SpeechRecorder() = default;
    SpeechRecorder(const SpeechRecorder&) = delete;
    SpeechRecorder& operator=(const SpeechRecorder&) = delete;
    ~SpeechRecorder();

    // Starts the engine with the voice; false when the engine or the voice is missing.
    bool Open(const RecorderSettings& settings);
    // Samples per second of what Record returns; 0 before Open.
    uint32_t SampleRate() const { return rate_; }
    // The speech of `text` (UTF-8) as samples in [-1, 1); nullopt when synthesis fails.
    std::optional<std::vector<float>> Record(const std::string& text);

  private:
    bool open_ = false;
    uint32_t rate_ = 0;
};

}  // namespace voicekit
