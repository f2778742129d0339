// The engine's two dictionaries: whole-word exceptions the letter rules get wrong (".exc"),
// and the spoken expansions of abbreviations (".abr").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tts/message_sink.h"
#include "tts/text_bytes.h"

namespace tts {

class ExceptionDictionary {
  public:
    static constexpr size_t kCapacity = 15000;

    // Replaces the dictionary by the file's entries; false when it cannot be opened (the
    // dictionary is then empty). Entries past the capacity are not taken, and `show` says so.
    bool LoadExceptions(const std::string& native, const MessageSink& show);
    // Replaces the upper-case `word` by its respelling when the dictionary has it, trying it
    // again without each final S or M in turn ("TAXIS": the respelling of TAXI, then "S").
    void LookUpException(std::string& word) const;
    size_t Count() const { return entries_.size(); }

  private:
    struct Entry {
        std::string word, respelling;
    };
    const Entry* Find(std::string_view word) const;
    std::vector<Entry> entries_;  // sorted by word
};

class AbbreviationTable {
  public:
    static constexpr size_t kCapacity = 2000;
    static constexpr size_t kExpansionLength = 999;

    // Replaces the table by the file's entries; false when the file cannot be opened. Entries
    // past the capacity are not taken, and `show` says so.
    bool LoadAbbreviations(const std::string& native, const MessageSink& show);
    // The expansion of `word` (any case), or "".
    std::string LookUpAbbreviation(std::string_view word) const;
    size_t Count() const { return entries_.size(); }

  private:
    struct Entry {
        std::string key, expansion;
    };
    std::vector<Entry> entries_;  // file order
};

}  // namespace tts
