// Recording speech with espeak-ng's Brazilian Portuguese voice into memory. The engine keeps
// its state inside the library, so a program holds at most one open recorder, and only once:
// the engine does not start again in a process that has stopped it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voicekit {

struct RecorderSettings {
    // The Brazilian voice through espeak-ng's Klatt synthesizer (its fourth voice source): cut
    // into syllables and joined again, its units were understood far better by a speech
    // recogniser than those of the voice's default synthesizer, in words and above all in
    // sentences, and the letters and words come from the same voice so that the game speaks
    // with one voice.
    std::string voice = "pt-br+klatt4";
    int words_per_minute = 145;  // a little slower than the engine's 175, for clear single words
    // 0 speaks on one pitch (about 89 Hz), which the player's period dropping relies on;
    // nullopt keeps the voice's own intonation.
    std::optional<int> pitch_range;
};

// Where espeak-ng began a phoneme: its mnemonic ("k", "aU", "_:" for a pause) and the sample
// it starts at.
struct PhonemeMark {
    std::string name;
    size_t sample = 0;
};

struct Recording {
    std::vector<float> samples;  // in [-1, 1)
    std::vector<PhonemeMark> marks;
};

class SpeechRecorder {
  public:
    SpeechRecorder() = default;
    SpeechRecorder(const SpeechRecorder&) = delete;
    SpeechRecorder& operator=(const SpeechRecorder&) = delete;
    ~SpeechRecorder();

    // Starts the engine with the voice, or gives the started engine new settings; false when
    // the engine, the voice or the voice's variant is missing.
    bool Open(const RecorderSettings& settings);
    // Samples per second of what Record returns; 0 before Open.
    uint32_t SampleRate() const { return rate_; }
    // The speech of `text` (UTF-8) as samples in [-1, 1); nullopt when synthesis fails.
    std::optional<std::vector<float>> Record(const std::string& text);
    // The speech of espeak-ng phoneme mnemonics (spoken as "[[phonemes]]") with the start of
    // every phoneme; nullopt when synthesis fails.
    std::optional<Recording> RecordPhonemes(const std::string& phonemes);

  private:
    std::optional<Recording> Synthesize(const std::string& text, unsigned flags);

    bool open_ = false;
    uint32_t rate_ = 0;
};

}  // namespace voicekit
