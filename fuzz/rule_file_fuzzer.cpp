// regras.rgr: any bytes as the rule file. Every rule loaded keeps to its parts' sizes and its
// key's list, and the translator runs every rule it can reach on a text of every letter.
#include "diphone/rule_tables.h"
#include "diphone/translator.h"
#include "fuzz_support.h"

namespace {

// Words with every letter, accent and character class the rules may test.
constexpr const char* kText =
    "casa carro chave ninho filho quero guerra gente tia dia lhama sapo a\xE7\xFA"
    "car a\xE7\xE3o p\xE3o m\xE3"
    "e av\xF4 caf\xE9 \xE0 pinguim xyz W wa ya 123 1,5 k@q.br 'd ABC ol\xE1! "
    "\xC0\xC9\xCD\xD3\xDA\xC7 \xFF";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::Drive().Write("regras.rgr", fuzz::Text(data, size));
    diphone::RuleTables tables;
    fuzz::Check(tables.LoadTranslatorRules(file), "a rule file that exists loads");
    for (int key = 32; key < 32 + diphone::kListCount; ++key) {
        for (const diphone::Rule* rule = tables.List(static_cast<unsigned char>(key));
             rule != nullptr; rule = rule->next) {
            fuzz::Check(rule->left.size() <= 5 && rule->match.size() <= 5 &&
                            rule->right.size() <= 5 && rule->output.size() <= 11,
                        "rule parts keep to 5, 5, 5 and 11 characters");
            fuzz::Check(!rule->match.empty(), "a loaded rule matches something");
        }
    }
    const std::string phonetic = diphone::TranslateText(tables, kText);
    fuzz::Check(phonetic.size() < 100'000, "the translation stays bounded");
    return 0;
}
