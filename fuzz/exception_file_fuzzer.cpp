// portug.exc: any bytes as the exception file, loaded after the voice's own rules. The table
// is sorted, at most 15 000 entries long, and every word in it is found again by bisection.
// The rules are loaded once: loading exceptions leaves them as they are.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "diphone/rule_tables.h"
#include "diphone/translator.h"
#include "fuzz_support.h"

namespace {

bool WordLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
    });
}

std::string ShippedRules() {
    std::ifstream in(std::string(DUPLORA_SOURCE_DIR) + "/voice/regras.rgr", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The first words translated: enough for the replacements to meet the rules.
constexpr size_t kTranslatedWords = 16;
// Each byte of the normalised text may be a word of its own ("#"), which an exception replaces
// by up to 256 bytes; the rules write at most 11 bytes and a "/" for each of them, and 2 more
// for the word.
constexpr size_t kMostPhoneticPerByte = 256 * 12 + 2;

diphone::RuleTables& Tables() {
    static diphone::RuleTables* const tables = [] {
        auto* loaded = new diphone::RuleTables;
        const std::string rules = fuzz::Drive().Write("regras.rgr", ShippedRules());
        fuzz::Check(loaded->LoadTranslatorRules(rules), "rules load");
        return loaded;
    }();
    return *tables;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::Drive().Write("portug.exc", fuzz::Text(data, size));
    diphone::RuleTables& tables = Tables();
    fuzz::Check(tables.LoadTranslatorExceptions(file), "an exception file that exists loads");
    const std::vector<diphone::Exception>& entries = tables.Exceptions();
    fuzz::Check(entries.size() <= static_cast<size_t>(diphone::kMaxExceptions),
                "at most 15 000 entries");
    for (size_t i = 1; i < entries.size(); ++i)
        fuzz::Check(!WordLess(entries[i].word, entries[i - 1].word), "entries are sorted");
    // The first words are each found, and the first few translated through their replacements.
    std::string text;
    for (size_t i = 0; i < entries.size() && i < 64; ++i) {
        fuzz::Check(tables.FindException(entries[i].word) != nullptr, "every word is found");
        if (i < kTranslatedWords) text += entries[i].word + ' ';
    }
    text.resize(std::min<size_t>(text.size(), 255));
    fuzz::Check(diphone::TranslateText(tables, text).size() <=
                    kMostPhoneticPerByte * diphone::NormalizeText(text).size(),
                "the translation stays in proportion to the text");
    return 0;
}
