// Loading the rule translator's two files: letter-to-sound rules into 64 lists keyed by the
// first match character, and whole-word exceptions into a table sorted for bisection.
#include "diphone/rule_tables.h"

#include <cstddef>
#include <sstream>
#include <utility>

#include "platform/data_file.h"

namespace diphone {
namespace {

constexpr size_t kLeftCapacity = 5;
constexpr size_t kMatchCapacity = 5;
constexpr size_t kRightCapacity = 5;
constexpr size_t kOutputCapacity = 11;
constexpr size_t kExceptionLineLimit = 255;
constexpr unsigned char kFirstKey = 32;
constexpr unsigned char kLastKey = 95;

// The lines of a data file, as a stream; false when it does not open.
bool OpenLines(const std::string& path, std::istringstream& in) {
    std::string bytes;
    if (!platform::ReadDataFile(path, bytes)) return false;
    in.str(std::move(bytes));
    return true;
}

// Reads one line without its end ("\n" or "\r\n"); false at the end of the file.
bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The text from `from` up to the first `separator`; `from` moves past the separator, or to
// npos when it is missing so that every later part comes out empty.
std::string TakePart(const std::string& line, size_t& from, char separator) {
    if (from == std::string::npos) return {};
    const size_t at = line.find(separator, from);
    std::string part = line.substr(from, at == std::string::npos ? std::string::npos : at - from);
    from = at == std::string::npos ? std::string::npos : at + 1;
    return part;
}

std::string Cut(std::string text, size_t capacity) {
    if (text.size() > capacity) text.resize(capacity);
    return text;
}

// Byte order as unsigned values, a word before any longer word that begins with it.
bool WordLess(std::string_view a, std::string_view b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Quicksort with the middle element as pivot and Hoare's partition. The smaller side is
// sorted by recursion and the larger one by the loop, so the depth stays logarithmic.
void SortExceptions(std::vector<Exception>& entries, ptrdiff_t low, ptrdiff_t high) {
    while (low < high) {
        const std::string pivot = entries[static_cast<size_t>(low + (high - low) / 2)].word;
        ptrdiff_t i = low;
        ptrdiff_t j = high;
        while (i <= j) {
            while (WordLess(entries[static_cast<size_t>(i)].word, pivot))
                ++i;
            while (WordLess(pivot, entries[static_cast<size_t>(j)].word))
                --j;
            if (i <= j) {
                std::swap(entries[static_cast<size_t>(i)], entries[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
        if (j - low < high - i) {
            SortExceptions(entries, low, j);
            low = i;
        } else {
            SortExceptions(entries, i, high);
            high = j;
        }
    }
}

}  // namespace

// "regras.rgr", one rule per line, cut at the first "(", the first ")" after it, the first
// "=" after that and the first "|" after that:
//
//   left(match)right=output|comment        A(B)C=xyz|note
//
//   part     capacity  meaning
//   left     5         context before the matched letters (spaces are ordinary characters)
//   match    5         upper-case letters consumed; the first one is the rule's key (32..95)
//   right    5         context after the matched letters
//   output   11        phonetic text for the matched letters
//
// A missing separator lets its part run to the end of the line and leaves the later parts
// empty. Lines with an empty match or a key outside 32..95 are not loaded. A rule whose key
// has a list already is linked after the rule loaded just before it, so the rules of one key
// must stand together in the file.
bool RuleTables::LoadTranslatorRules(const std::string& path) {
    FreeTranslatorRules();
    exceptions_.clear();
    std::istringstream in;
    if (!OpenLines(path, in)) return false;
    std::string line;
    Rule* previous = nullptr;
    while (ReadLine(in, line)) {
        size_t from = 0;
        auto rule = std::make_unique<Rule>();
        rule->left = Cut(TakePart(line, from, '('), kLeftCapacity);
        rule->match = Cut(TakePart(line, from, ')'), kMatchCapacity);
        rule->right = Cut(TakePart(line, from, '='), kRightCapacity);
        rule->output = Cut(TakePart(line, from, '|'), kOutputCapacity);
        if (rule->match.empty()) continue;
        const auto key = static_cast<unsigned char>(rule->match[0]);
        if (key < kFirstKey || key > kLastKey) continue;
        Rule*& head = heads_[key - kFirstKey];
        if (head == nullptr) {
            head = rule.get();
        } else {
            previous->next = rule.get();
        }
        previous = rule.get();
        rules_.push_back(std::move(rule));
    }
    return true;
}

// "portug.exc", one exception per line, read up to 255 characters (the rest of a longer line
// is skipped); empty lines are skipped; at most 15 000 entries.
//
//   word=replacement|comment               casa=kAza|note
//
// Words are as the translator holds them: lower case, each accent mark after its letter, "ç"
// as "ss". A line without "=" keeps the whole line + "|" as its word, which never matches.
bool RuleTables::LoadTranslatorExceptions(const std::string& path) {
    exceptions_.clear();
    std::istringstream in;
    if (!OpenLines(path, in)) return false;
    std::string line;
    while (exceptions_.size() < static_cast<size_t>(kMaxExceptions) && ReadLine(in, line)) {
        if (line.size() > kExceptionLineLimit) line.resize(kExceptionLineLimit);
        if (line.empty()) continue;
        Exception entry;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            entry.word = line + "|";
        } else {
            entry.word = line.substr(0, equals);
            const size_t bar = line.find('|', equals + 1);
            entry.replacement = line.substr(
                equals + 1, bar == std::string::npos ? std::string::npos : bar - equals - 1);
        }
        exceptions_.push_back(std::move(entry));
    }
    if (!exceptions_.empty()) {
        SortExceptions(exceptions_, 0, static_cast<ptrdiff_t>(exceptions_.size()) - 1);
    }
    return true;
}

void RuleTables::FreeTranslatorRules() {
    heads_.fill(nullptr);
    rules_.clear();
}

const Rule* RuleTables::List(unsigned char key) const {
    if (key < kFirstKey || key > kLastKey) return nullptr;
    return heads_[key - kFirstKey];
}

const std::string* RuleTables::FindException(std::string_view word) const {
    size_t low = 0;
    size_t high = exceptions_.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const Exception& entry = exceptions_[middle];
        if (WordLess(entry.word, word)) {
            low = middle + 1;
        } else if (WordLess(word, entry.word)) {
            high = middle;
        } else {
            return &entry.replacement;
        }
    }
    return nullptr;
}

}  // namespace diphone
