// portug.dfn: any bytes as the text-to-speech engine's diphone list, its other files as shipped.
// The list is upper case and sorted, each entry is found again, and a sentence is spoken
// through every stage, its missing diphones bridged.
#include <algorithm>

#include "fuzz_support.h"
#include "tts/text_bytes.h"
#include "tts_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const fuzz::TtsLoad load = fuzz::LoadTtsTables(tts::DataFile::Diphones, bytes);
    const tts::VoiceTables& tables = *load.tables;
    fuzz::Check(load.loaded, "a diphone list that exists loads");
    const std::vector<std::string>& entries = tables.diphones.Entries();
    fuzz::Check(std::is_sorted(entries.begin(), entries.end()), "the list is sorted");
    for (size_t i = 0; i < entries.size() && i < 64; ++i) {
        const std::string& entry = entries[i];
        fuzz::Check(entry == tts::Upper(entry), "the list is upper case");
        const size_t dash = entry.find('-');
        fuzz::Check(dash != std::string::npos, "an entry is two names");
        fuzz::Check(
            tables.diphones.Contains(tts::Lower(entry.substr(0, dash)), entry.substr(dash + 1)),
            "every diphone is found in any case");
    }
    fuzz::SpeakText(tables, fuzz::kTtsSentence, false);
    return 0;
}
