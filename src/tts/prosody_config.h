// The prosody configuration (".pro"): the duration of every phoneme, the key classes of words,
// the intonation patterns chosen from the classes of a token and its neighbours, and the pitch
// scale. Its loader shows what is wrong in a message box.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tts/message_sink.h"

namespace tts {

// A word of the key table and its two-byte class.
struct TChave {
    std::string word;      // upper case
    std::string keyClass;  // upper case, at most 2 bytes
};

// A pattern record: the classes of the previous, the current and the next token (empty: any)
// and the three-digit pattern chosen for the current one.
struct TProsodia {
    std::string prevClass, curClass, nextClass;  // at most 3 bytes each, upper case
    std::string pattern;                         // three bytes: digits, the first may be "?"
};

class ProsodyConfig {
  public:
    static constexpr size_t kDurationCapacity = 100;
    static constexpr size_t kKeyCapacity = 1000;
    static constexpr size_t kPatternCapacity = 300;
    static constexpr int kDefaultHertz = 230;
    static constexpr int kDefaultDuration = 100;

    // Replaces the durations, keys and patterns (and the base pitch, and the pitch table when
    // the file has one) by the file's. false, after a message, when the file or one of its
    // sections is missing or a line is malformed.
    bool LoadProsody(const std::string& native, const MessageSink& show);

    // The class of `word` (any case), or "".
    std::string LookUpKeyClass(std::string_view word) const;
    // The duration of `phoneme` (compared with case), or 100 ms.
    int DurationOf(std::string_view phoneme) const;
    // Whether the duration table names `phoneme` (compared with case).
    bool HasDuration(std::string_view phoneme) const;
    const std::vector<TProsodia>& Patterns() const { return patterns_; }
    int baseHertz() const { return baseHertz_; }
    // The percentage of the base pitch for a pattern digit; 0 (no pitch point) for any other
    // byte.
    int PitchPercent(char digit) const;

  private:
    bool ReadDurations(const std::vector<std::string>& lines, const MessageSink& show);
    bool ReadKeys(const std::vector<std::string>& lines, const MessageSink& show);
    bool ReadPatterns(const std::vector<std::string>& lines, const MessageSink& show);

    std::vector<std::pair<std::string, int>> durations_;  // file order
    std::vector<TChave> keys_;                            // sorted by word
    std::vector<TProsodia> patterns_;                     // file order
    int baseHertz_ = kDefaultHertz;
    std::array<int, 10> pitchTable_{};
};

// The diphones of the MBROLA voice (".dfn"), each "A-B", found without regard to case.
class DiphoneList {
  public:
    // false when the file does not exist or cannot be read.
    bool LoadDiphones(const std::string& native);
    void ReleaseDiphones() { entries_.clear(); }
    bool Contains(std::string_view first, std::string_view second) const;
    size_t Count() const { return entries_.size(); }
    const std::vector<std::string>& Entries() const { return entries_; }

  private:
    std::vector<std::string> entries_;  // upper case, sorted
};

}  // namespace tts
