// Reading the phoneme table and the engine's diphone list.
//
// Phoneme table lines (voice/br4/fonemas.txt):
//
//   # text                                   comment
//   (blank)                                  ignored
//   SYMBOL ESPEAK KIND [OPTION]... ...    one phoneme; KIND is pause, vowel, glide, stop,
//                                            voiceless or voiced; then the options, then
//                                            examples
//   voiced=MNEMONIC                          the mnemonic before a voiced consonant
//   coda=MNEMONIC                            the mnemonic before a consonant or a pause
//
// Example: "s2 s voiceless voiced=z casca" records s2 as espeak-ng's s, and as its z before a
// voiced consonant.
#include "diphonekit/phoneme_table.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace diphonekit {
namespace {

// Matches the whole word exactly, case included, against the six kind names; `kind` is left
// unchanged when nothing matches.
bool ReadKind(const std::string& word, PhonemeKind& kind) {
    static const std::pair<const char*, PhonemeKind> kinds[] = {
        {"pause", PhonemeKind::kPause},         {"vowel", PhonemeKind::kVowel},
        {"glide", PhonemeKind::kGlide},         {"stop", PhonemeKind::kStop},
        {"voiceless", PhonemeKind::kVoiceless}, {"voiced", PhonemeKind::kVoiced}};
    for (const auto& [name, value] : kinds) {
        if (word == name) {
            kind = value;
            return true;
        }
    }
    return false;
}

// The bytes a diphone-list name may hold; any other byte separates names.
bool IsNameByte(char c) {
    return c == '2' || c == '@' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Strips spaces, tabs and carriage returns at both ends, so CRLF files read like LF ones; an
// all-blank line becomes empty.
std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// A linear search in file order; since the parser refuses duplicates, at most one entry of a
// parsed table matches.
const PhonemeEntry* PhonemeTable::Find(std::string_view symbol) const {
    for (const PhonemeEntry& entry : entries)
        if (entry.symbol == symbol) return &entry;
    return nullptr;
}

PhonemeTableResult ParsePhonemeTable(std::string_view text) {
    PhonemeTableResult result;
    std::istringstream lines{std::string(text)};
    std::string line;
    // number counts every line, blank and comment lines included, so an error names the file's own
    // line.
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::istringstream words(trimmed);
        PhonemeEntry entry;
        std::string kind, extra;
        // A line of fewer than three words leaves `kind` empty and is refused below.
        words >> entry.symbol >> entry.espeak >> kind;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (kind.empty() || !ReadKind(kind, entry.kind))
            return {
                {},
                where +
                    "expected SYMBOL ESPEAK KIND (pause, vowel, glide, stop, voiceless, voiced)"};
        // Options are read only until the first word that is not one; that word and everything
        // after it count as examples and are ignored. A repeated option keeps its last value.
        while (words >> extra) {
            if (extra.rfind("voiced=", 0) == 0) {
                entry.espeak_before_voiced = extra.substr(7);
            } else if (extra.rfind("coda=", 0) == 0) {
                entry.espeak_coda = extra.substr(5);
            } else {
                break;
            }
        }
        // A repeated symbol refuses the whole table, which comes back empty.
        if (result.table.Find(entry.symbol) != nullptr)
            return {{}, where + "\"" + entry.symbol + "\" twice"};
        if ((entry.kind == PhonemeKind::kPause) != (entry.symbol == "_"))
            return {{}, where + "the pause is \"_\" and only \"_\" is a pause"};
        result.table.entries.push_back(std::move(entry));
    }
    // When only the pause is missing, the entries are still returned, but ok() is false.
    if (result.table.Find("_") == nullptr) result.error = "no pause \"_\"";
    return result;
}

// For a parsed table, which holds exactly one pause, n entries give n*n - 1 pairs; 40 entries give
// 1599, ordered by left phoneme and then right.
std::vector<DiphoneName> AllDiphones(const PhonemeTable& table) {
    std::vector<DiphoneName> all;
    for (const PhonemeEntry& left : table.entries)
        for (const PhonemeEntry& right : table.entries)
            if (left.kind != PhonemeKind::kPause || right.kind != PhonemeKind::kPause)
                all.emplace_back(left.symbol, right.symbol);
    return all;
}

std::vector<DiphoneName> ParseDiphoneList(std::string_view text) {
    std::vector<DiphoneName> list;
    std::set<DiphoneName> seen;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '!' || trimmed[0] == '*' || trimmed[0] == ';')
            continue;
        size_t at = 0;
        while (at < trimmed.size() && IsNameByte(trimmed[at]))
            ++at;
        const std::string first = trimmed.substr(0, at);
        const size_t gap = at;
        // Any run of other bytes separates the names, so "a-e" and "a e" both give (a, e).
        while (at < trimmed.size() && !IsNameByte(trimmed[at]))
            ++at;
        if (at == gap) continue;  // no byte between the two names
        const size_t second_at = at;
        while (at < trimmed.size() && IsNameByte(trimmed[at]))
            ++at;
        DiphoneName name{first, trimmed.substr(second_at, at - second_at)};
        // A line that opens with a separator gives an empty first name and is skipped.
        if (name.first.empty() || name.second.empty()) continue;
        // Only the first occurrence of a pair is kept, so the list keeps the file's order.
        if (seen.insert(name).second) list.push_back(std::move(name));
    }
    return list;
}

}  // namespace diphonekit
