// Recording phonemes with espeak-ng's Brazilian Portuguese voice spoken by a voice variant of
// our own (voice/br4/variante.txt). espeak-ng finds variants only in its data folder, so the
// recorder lays out a folder of its own for the time it is open: links to the system's data
// files and the variant beside them. The engine keeps its state inside the library, so a
// program opens one recorder, once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace diphonekit {

struct RecorderOptions {
    std::string system_data;  // the system's espeak-ng-data folder
    std::string variant;      // the text of the variant file
    int words_per_minute = 120;
};

// Where espeak-ng began a phoneme: its mnemonic and the sample it starts at.
struct PhonemeEvent {
    std::string name;
    size_t sample = 0;
};

struct Recording {
    std::vector<float> samples;  // in [-1, 1)
    std::vector<PhonemeEvent> events;
};

class EspeakRecorder {
  public:
    EspeakRecorder() = default;
    EspeakRecorder(const EspeakRecorder&) = delete;
    EspeakRecorder& operator=(const EspeakRecorder&) = delete;
    ~EspeakRecorder();

    // Starts the engine with the variant on one flat pitch; `error` says why it cannot.
    bool Open(const RecorderOptions& options, std::string& error);
    uint32_t SampleRate() const { return rate_; }
    // The speech of espeak-ng phoneme mnemonics (spoken as "[[phonemes]]") with the start of
    // every phoneme; nullopt when synthesis fails.
    std::optional<Recording> RecordPhonemes(const std::string& phonemes);

  private:
    bool open_ = false;
    uint32_t rate_ = 0;
    std::string folder_;  // the data folder laid out for the engine; removed on close
};

// The system's espeak-ng-data folder: the first of the usual places that holds "phontab".
std::string FindSystemEspeakData();

}  // namespace diphonekit
