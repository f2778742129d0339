// The default voice: a phonetic string cut into tokens and segments, each segment named as a
// recorded unit ("$KA", "$KECIRC", "$AWTIL") looked up in the index, its samples copied from the
// data file into a 64 000-byte buffer that is played whenever it fills and at the end. All sound
// is 8-bit unsigned mono at 11 025 Hz, so every count here is of samples and of bytes alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "diphone/rule_tables.h"
#include "platform/data_file.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/random.h"

namespace diphone {

// What the synthesizer needs from the speech layer above it.
class SoundSink {
  public:
    virtual ~SoundSink() = default;
    // Plays a WAVE image (44-byte header filled by the synthesizer) and returns when it has
    // been heard or stopped.
    virtual void PlayImageAndWait(const uint8_t* image, size_t size) = 0;
    virtual bool SpeechBusy() = 0;
    virtual void WaitMessage() = 0;
};

constexpr int kOutputBufferSize = 64000;

// One unit as SpeakPhonetic played it (for tests and the `korval units` tool): every name
// looked up in the index or the letters folder, with the samples it gave.
struct UnitEvent {
    std::string name;     // upper case, as looked up ("$KA", "_44")
    int32_t samples = 0;  // samples copied; 0 when missing
    bool missing = false;
};

class Synthesizer {
  public:
    Synthesizer(platform::Paths& paths, const platform::Profile& profile, SoundSink& sink);
    ~Synthesizer();
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    // 0 loaded; 1 a folder is missing or the index or data file does not open; 2 the rule or
    // exception file does not load. The current folders are restored on every path.
    int LoadSynthesizer();
    void CloseSynthesizer();
    void SetCutParameters(int32_t cortefon, int32_t sobrafon, int32_t interpal);
    // Returns when the last buffer has been played; plays nothing unless loaded.
    void SpeakPhonetic(std::string_view phonetic, bool spell_punctuation);

    std::string baseName = "DIFONES2";
    const RuleTables& Tables() const { return tables_; }
    // The letters folder read at loading ("c:\tarvel\som\letras\" by default), a Windows path.
    const std::string& LettersFolder() const { return lettersFolder_; }
    bool Loaded() const { return loaded_; }
    // What the last LoadSynthesizer looked for and could not open or load, as an absolute
    // Windows path ("C:\tarvel\som\difones\DUPLORA.IND"); empty after a load that succeeded.
    const std::string& MissingPath() const { return missingPath_; }
    // What is wrong with the loaded unit database, for the tools of voice authors: empty when
    // the index holds units, each named by 1 to 8 characters, sorted, of at least one sample,
    // and inside the data file.
    // The program speaks from a database as it stands (a unit it cannot find falls back to
    // smaller ones, and at last to noise), so a broken one is heard only as noise.
    std::string DatabaseFault() const;

    // When set, every unit played is appended to `events`; nullptr stops the reports.
    void SetUnitObserver(std::vector<UnitEvent>* events) { unitEvents_ = events; }

  private:
    struct Record {
        uint32_t length = 0;
        uint32_t offset = 0;
    };

    int OpenDatabase();
    // Notes `path` as what could not be opened and returns `code`.
    int Missing(const std::string& path, int code);
    size_t ReadToken(std::string_view phonetic, size_t pos, std::string& token,
                     bool spell_punctuation);
    void SynthesizeToken(const std::string& token, double scale);
    void PlaySegment(const std::string& segment, double scale);
    bool PlayDiphone(const std::string& name, int stress, double scale);
    int64_t CopyDiphone(const std::string& name, int stress, double scale);
    bool FindRecord(const std::string& name, Record& record) const;
    int64_t PlayLetterFile(const std::string& name);
    int64_t AppendFromFile(std::FILE* file, int64_t count);
    void AddSilence(int32_t samples);
    void AddNoise(int32_t samples);
    void MakeRoom(int32_t samples);
    void Flush();

    platform::Paths& paths_;
    const platform::Profile& profile_;
    SoundSink& sink_;
    RuleTables tables_;
    std::string lettersFolder_;
    std::string diphoneFolder_;
    std::string missingPath_;
    int32_t cortefon_ = 400;
    int32_t sobrafon_ = 0;
    int32_t interpal_ = 100;
    std::vector<uint8_t> index_;
    int32_t recordCount_ = 0;
    platform::DataFile data_;
    uint64_t dataSize_ = 0;
    std::vector<uint8_t> output_;
    int32_t writePos_ = 44;
    int stressState_ = 1;
    bool loaded_ = false;
    platform::Lcg noise_{1};
    std::vector<UnitEvent>* unitEvents_ = nullptr;
};

}  // namespace diphone
