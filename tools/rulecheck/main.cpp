// rulecheck: translates words with the default voice's rules and exceptions, for measuring how
// they pronounce. One UTF-8 line in, its phonetic string out, one line each, so that a script
// can feed thousands of words through one process.
//
//   rulecheck RULES EXCEPTIONS < words    e.g. rulecheck voice/regras.rgr voice/portug.exc
//
// Exit codes: 0 done, 1 bad arguments, 2 a file did not load.
#include <cstdio>
#include <iostream>
#include <string>

#include "diphone/rule_tables.h"
#include "diphone/translator.h"
#include "platform/text_encoding.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rulecheck RULES EXCEPTIONS < words\n");
        return 1;
    }
    diphone::RuleTables tables;
    // The rules first: loading them also empties the exception table.
    if (!tables.LoadTranslatorRules(argv[1])) {
        std::fprintf(stderr, "rulecheck: cannot read %s\n", argv[1]);
        return 2;
    }
    if (!tables.LoadTranslatorExceptions(argv[2])) {
        std::fprintf(stderr, "rulecheck: cannot read %s\n", argv[2]);
        return 2;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string text = platform::Utf8ToCp1252(line);
        std::cout << platform::Cp1252ToUtf8(diphone::TranslateText(tables, text)) << '\n';
    }
    return 0;
}
