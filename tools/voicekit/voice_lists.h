// The lists of what the kit records: the names of the characters (voice/caracteres.txt) and
// the words of spoken numbers and time with the other named sounds (voice/palavras.txt). Both
// are UTF-8 text; their grammar is written at the top of voice_lists.cpp and of each file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voicekit {

struct Utterance {
    std::string file;    // file name without folder and ".wav" ("_65", "_trezent", "_MENOS")
    std::string spoken;  // UTF-8 text handed to the speech engine
};

struct ListResult {
    std::vector<Utterance> utterances;
    std::string error;  // "line N: ..." when the list is refused; empty on success
    bool ok() const { return error.empty(); }
};

ListResult ParseCharacterList(std::string_view text);
ListResult ParseWordList(std::string_view text);

// The file the program plays a number word from: "ã" -> "a", "õ" -> "o", "dezessete" ->
// "dezeset", then "_" + word cut to 8 characters ("trezentos" -> "_trezent", "trilhões" ->
// "_trilhoe"). `word` is UTF-8; nullopt when the name would not be plain ASCII letters.
std::optional<std::string> NumberWordFile(std::string_view word);

}  // namespace voicekit
