// The two dictionary files, Windows-1252, one entry a line:
//
//   portug.exc                           portug.abr
//   TAXI=TÁKSI|a comment                 ; a remark
//   word=respelling                      Sr = senhor
//                                        key = expansion
//
// .exc: the whole line is upper-cased; the word is what stands before the first "=", the
// respelling what follows it up to a "|"; blanks count; every non-empty line is an entry. A
// line ending at its "=" respells the word as nothing (it is not spoken); a line without "="
// can never match.
// .abr: lines are trimmed; empty lines and lines beginning with ";" are skipped; the key is
// the text before the first "=" (trimmed, upper-cased), the expansion the text after it
// (trimmed, at most 999 bytes). A line without "=" has an empty key, never matched.
#include "tts/dictionaries.h"

#include <algorithm>

#include "tts/text_bytes.h"

namespace tts {

bool ExceptionDictionary::LoadExceptions(const std::string& native, const MessageSink& show) {
    entries_.clear();
    std::vector<std::string> lines;
    if (!ReadTextLines(native, lines)) return false;
    for (const std::string& raw : lines) {
        std::string line = Upper(raw);
        if (line.empty()) continue;
        if (entries_.size() == kCapacity) {
            if (show) {
                show(Cp1252("Arquivo de exceções com mais de 15000 palavras; as demais foram "
                            "ignoradas: ") +
                     native);
            }
            break;
        }
        line += "|=|";
        const size_t equals = line.find('=');
        const size_t bar = line.find('|', equals + 1);
        entries_.push_back({line.substr(0, equals), line.substr(equals + 1, bar - equals - 1)});
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.word < b.word; });
    return true;
}

const ExceptionDictionary::Entry* ExceptionDictionary::Find(std::string_view word) const {
    const auto found =
        std::lower_bound(entries_.begin(), entries_.end(), word,
                         [](const Entry& entry, std::string_view w) { return entry.word < w; });
    if (found == entries_.end() || found->word != word) return nullptr;
    return &*found;
}

void ExceptionDictionary::LookUpException(std::string& word) const {
    std::string suffix;
    std::string stem = word;
    for (;;) {
        if (const Entry* entry = Find(stem)) {
            word = entry->respelling + suffix;
            return;
        }
        if (stem.empty() || (stem.back() != 'S' && stem.back() != 'M')) return;
        suffix.insert(suffix.begin(), stem.back());
        stem.pop_back();
        if (stem.empty()) return;
    }
}

bool AbbreviationTable::LoadAbbreviations(const std::string& native, const MessageSink& show) {
    entries_.clear();
    std::vector<std::string> lines;
    if (!ReadTextLines(native, lines)) return false;
    for (const std::string& raw : lines) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';') continue;
        if (entries_.size() == kCapacity) {
            if (show) {
                show(Cp1252("Arquivo de abreviaturas com mais de 2000 entradas; as demais "
                            "foram ignoradas: ") +
                     native);
            }
            break;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            entries_.push_back({"", std::string(line.substr(0, kExpansionLength))});
            continue;
        }
        entries_.push_back(
            {Upper(Trim(line.substr(0, equals))),
             std::string(Trim(line.substr(equals + 1)).substr(0, kExpansionLength))});
    }
    return true;
}

std::string AbbreviationTable::LookUpAbbreviation(std::string_view word) const {
    if (word.empty()) return {};
    const std::string key = Upper(word);
    for (const Entry& entry : entries_) {
        if (entry.key == key) return entry.expansion;
    }
    return {};
}

}  // namespace tts
