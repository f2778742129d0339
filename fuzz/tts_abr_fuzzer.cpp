// portug.abr: any bytes as the text-to-speech engine's abbreviations, its other files as shipped.
// At most 2 000 entries (one message past them), expansions of at most 999 bytes, and the
// input's own first bytes, followed by full stops, spoken through every stage.
#include "fuzz_support.h"
#include "tts/text_bytes.h"
#include "tts_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const fuzz::TtsLoad load = fuzz::LoadTtsTables(tts::DataFile::Abbreviations, bytes);
    const tts::VoiceTables& tables = *load.tables;
    fuzz::Check(load.loaded, "an abbreviation file that exists loads");
    fuzz::Check(tables.abbreviations.Count() <= tts::AbbreviationTable::kCapacity,
                "at most 2 000 abbreviations");
    fuzz::Check(load.messages <= 1, "at most one message");
    // The keys of the first lines, each expanded as a text would ("key. ").
    std::string text = fuzz::kTtsSentence;
    size_t start = 0;
    for (int line = 0; line < 64 && start < bytes.size(); ++line) {
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view key = tts::Trim(
            bytes.substr(start, end - start).substr(0, bytes.substr(start, end - start).find('=')));
        fuzz::Check(tables.abbreviations.LookUpAbbreviation(key).size() <=
                        tts::AbbreviationTable::kExpansionLength,
                    "an expansion keeps to 999 bytes");
        if (text.size() < 512) text += std::string(key) + ". ";
        start = end + 1;
    }
    fuzz::SpeakText(tables, text, false);
    return 0;
}
