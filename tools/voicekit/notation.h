// The phonetic notation of the default voice (voice/notacao.txt): which letters the rule file
// writes and the espeak-ng phonemes that record each of them. The unit list is made from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voicekit {

struct NotationEntry {
    std::string letters;   // lower case: "a", "a^", "ew^", "tch", "nn"
    std::string phonemes;  // espeak-ng mnemonics for [[...]] input: "&", "eU", "tS"
};

struct Notation {
    std::vector<NotationEntry> entries;  // in file order

    // The phonemes of a run of letters, read from the left with the longest entry that matches
    // at each place; nullopt when some letter has no entry. Case does not matter.
    std::optional<std::string> PhonemesOf(std::string_view letters) const;
    const NotationEntry* Find(std::string_view letters) const;
};

struct NotationResult {
    Notation notation;
    std::string error;  // "line N: ..." when the table is refused
    bool ok() const { return error.empty(); }
};

NotationResult ParseNotation(std::string_view text);

}  // namespace voicekit
