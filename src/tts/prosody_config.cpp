// The prosody configuration, Windows-1252. Three sections, each found from the start of the
// file by a line that reads exactly (blanks aside) its header, and running to the next line
// that begins with "[" or to the end; text outside them is ignored. In a section, empty lines
// and lines beginning with "*" or ";" are skipped.
//
//   [DURAÇÃO]            phoneme=milliseconds; the phoneme keeps 2 bytes ("__", "_,")
//   a=80
//   [CHAVES]             word=class; both upper-cased, the class keeps 2 bytes
//   de=PR
//   [PROSÓDIA]           lines are upper-cased
//   HERTZ=120            the base pitch in Hz
//   TABHERTZ=70,80,...   ten percentages of the base pitch, for the pattern digits 0 to 9
//   XX|??|..=?35         previous|own|next class = pattern; an empty class matches any token,
//                        missing classes at the end are empty, each keeps 3 bytes
//
// A pattern is three pitch digits (first point, stressed point, last point of a word); a "?"
// as first byte repeats the previous token's last digit.
//
// The diphone list, one diphone a line: its first two names, where a name is a run of the
// bytes 2 @ _ A-Z a-z and the second follows the first after at least one other byte;
// anything after them is ignored. Lines beginning with "!", "*" or ";" are skipped.
//
//   a-e     a  e 123 45     _ r2 ; a comment
#include "tts/prosody_config.h"

#include <algorithm>
#include <climits>

#include "platform/data_file.h"
#include "tts/text_bytes.h"

namespace tts {
namespace {

// The lines of the section `header`, or false when the file has no such section.
bool FindSection(const std::vector<std::string>& lines, std::string_view header,
                 std::vector<std::string>& section) {
    section.clear();
    size_t i = 0;
    while (i < lines.size() && Trim(lines[i]) != header)
        ++i;
    if (i == lines.size()) return false;
    for (++i; i < lines.size() && (lines[i].empty() || lines[i][0] != '['); ++i) {
        const std::string& line = lines[i];
        // A line of blanks reads as an empty line, not as a malformed entry.
        if (Trim(line).empty() || line[0] == '*' || line[0] == ';') continue;
        section.push_back(line);
    }
    return true;
}

// A whole number of at most 9 digits, with an optional sign.
bool ParseWhole(std::string_view text, int& value) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 9) return false;
    int number = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        number = number * 10 + (c - '0');
    }
    value = negative ? -number : number;
    return true;
}

bool IsPatternDigit(char c) {
    return IsDigit(c);
}

// Whether `pattern` can be spoken: three bytes, digits but for a "?" in front.
bool IsValidPattern(std::string_view pattern) {
    return pattern.size() >= 3 && (pattern[0] == '?' || IsPatternDigit(pattern[0])) &&
           IsPatternDigit(pattern[1]) && IsPatternDigit(pattern[2]);
}

void Show(const MessageSink& show, const std::string& text) {
    if (show) show(text);
}

}  // namespace

bool ProsodyConfig::LoadProsody(const std::string& native, const MessageSink& show) {
    durations_.clear();
    keys_.clear();
    patterns_.clear();
    baseHertz_ = kDefaultHertz;
    std::vector<std::string> lines;
    if (!ReadTextLines(native, lines)) {
        Show(show, Cp1252("Configuração da prosódia não foi achada"));
        return false;
    }
    return ReadDurations(lines, show) && ReadKeys(lines, show) && ReadPatterns(lines, show);
}

bool ProsodyConfig::ReadDurations(const std::vector<std::string>& lines, const MessageSink& show) {
    std::vector<std::string> section;
    if (!FindSection(lines, Cp1252("[DURAÇÃO]"), section)) {
        Show(show, Cp1252("Duração dos difones errada ou ausente"));
        return false;
    }
    const std::string wrong = Cp1252("Configuração da prosódia: fonema errado: ");
    for (const std::string& line : section) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            Show(show, wrong + line);
            return false;
        }
        int duration = kDefaultDuration;
        if (!ParseWhole(std::string_view(line).substr(equals + 1), duration) || duration < 0) {
            Show(show, wrong + line);
            duration = kDefaultDuration;
        }
        if (durations_.size() == kDurationCapacity) {
            Show(show, Cp1252("Configuração da prosódia: mais de 100 durações; as demais foram "
                              "ignoradas"));
            break;
        }
        durations_.emplace_back(
            std::string(Trim(std::string_view(line).substr(0, equals)).substr(0, 2)), duration);
    }
    return true;
}

bool ProsodyConfig::ReadKeys(const std::vector<std::string>& lines, const MessageSink& show) {
    std::vector<std::string> section;
    if (!FindSection(lines, "[CHAVES]", section)) {
        Show(show, Cp1252("Prosódia: palavras chaves ausentes"));
        return false;
    }
    bool full = false;
    for (const std::string& line : section) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            Show(show, Cp1252("Configuração da prosódia: chave errada: ") + line);
            return false;
        }
        if (keys_.size() == kKeyCapacity) {
            if (!full) {
                Show(show, Cp1252("Configuração da prosódia: mais de 1000 palavras chaves; as "
                                  "demais foram ignoradas"));
            }
            full = true;
            continue;  // a malformed line further down still fails the load
        }
        const std::string_view text(line);
        keys_.push_back({Upper(Trim(text.substr(0, equals))),
                         Upper(Trim(text.substr(equals + 1))).substr(0, 2)});
    }
    std::sort(keys_.begin(), keys_.end(),
              [](const TChave& a, const TChave& b) { return a.word < b.word; });
    return true;
}

bool ProsodyConfig::ReadPatterns(const std::vector<std::string>& lines, const MessageSink& show) {
    std::vector<std::string> section;
    if (!FindSection(lines, Cp1252("[PROSÓDIA]"), section)) {
        Show(show, Cp1252("Prosódia: especificações ausentes"));
        return false;
    }
    bool full = false;
    for (const std::string& raw : section) {
        const std::string line = Upper(raw);
        const std::string_view text(line);
        if (text.rfind("HERTZ=", 0) == 0) {
            int hertz = 0;
            if (ParseWhole(text.substr(6), hertz) && hertz > 0) {
                baseHertz_ = hertz;
            } else {
                Show(show, Cp1252("Configuração da prosódia: HERTZ errado: ") + raw);
            }
            continue;
        }
        if (text.rfind("TABHERTZ=", 0) == 0) {
            std::string_view rest = text.substr(9);
            std::array<int, 10> table = pitchTable_;
            bool good = true;
            for (size_t digit = 0; digit < table.size(); ++digit) {
                const size_t comma = rest.find(',');
                if (!ParseWhole(rest.substr(0, comma), table[digit]) || table[digit] < 0) {
                    good = false;
                    break;
                }
                rest =
                    comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
                if (comma == std::string_view::npos && digit + 1 < table.size()) {
                    good = false;
                    break;
                }
            }
            if (good) {
                pitchTable_ = table;
            } else {
                Show(show, Cp1252("Configuração da prosódia: TABHERTZ errado: ") + raw);
            }
            continue;
        }
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            Show(show, Cp1252("Configuração da prosódia: chave errada: ") + raw);
            return false;
        }
        TProsodia record;
        record.pattern = std::string(Trim(text.substr(equals + 1)));
        if (!IsValidPattern(record.pattern)) {
            Show(show, Cp1252("Configuração da prosódia: padrão errado: ") + raw);
            continue;
        }
        record.pattern.resize(3);
        std::string_view keys = Trim(text.substr(0, equals));
        std::string* classes[3] = {&record.prevClass, &record.curClass, &record.nextClass};
        for (std::string* cls : classes) {
            const size_t bar = keys.find('|');
            *cls = std::string(keys.substr(0, std::min<size_t>(bar, keys.size())).substr(0, 3));
            if (bar == std::string_view::npos) break;
            keys.remove_prefix(bar + 1);
        }
        if (patterns_.size() == kPatternCapacity) {
            if (!full) {
                Show(show, Cp1252("Configuração da prosódia: mais de 300 padrões; os demais "
                                  "foram ignorados"));
            }
            full = true;
            continue;
        }
        patterns_.push_back(std::move(record));
    }
    return true;
}

std::string ProsodyConfig::LookUpKeyClass(std::string_view word) const {
    const std::string upper = Upper(word);
    const auto found =
        std::lower_bound(keys_.begin(), keys_.end(), upper,
                         [](const TChave& key, const std::string& w) { return key.word < w; });
    if (found == keys_.end() || found->word != upper) return {};
    return found->keyClass;
}

int ProsodyConfig::DurationOf(std::string_view phoneme) const {
    for (const auto& [symbol, duration] : durations_) {
        if (symbol == phoneme) return duration;
    }
    return kDefaultDuration;
}

bool ProsodyConfig::HasDuration(std::string_view phoneme) const {
    for (const auto& entry : durations_) {
        if (entry.first == phoneme) return true;
    }
    return false;
}

int ProsodyConfig::PitchPercent(char digit) const {
    if (!IsPatternDigit(digit)) return 0;
    return pitchTable_[static_cast<size_t>(digit - '0')];
}

namespace {

bool IsNameByte(char c) {
    return c == '2' || c == '@' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string UpperAsciiText(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return upper;
}

}  // namespace

bool DiphoneList::LoadDiphones(const std::string& native) {
    entries_.clear();
    std::vector<std::string> lines;
    if (!ReadTextLines(native, lines)) return false;
    for (const std::string& raw : lines) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == ';') continue;
        size_t p = 0;
        while (p < line.size() && IsNameByte(line[p]))
            ++p;
        const std::string_view first = line.substr(0, p);
        while (p < line.size() && !IsNameByte(line[p]))
            ++p;
        const size_t start = p;
        while (p < line.size() && IsNameByte(line[p]))
            ++p;
        entries_.push_back(
            UpperAsciiText(std::string(first) + "-" + std::string(line.substr(start, p - start))));
    }
    std::sort(entries_.begin(), entries_.end());
    return true;
}

bool DiphoneList::Contains(std::string_view first, std::string_view second) const {
    const std::string key = UpperAsciiText(std::string(first) + "-" + std::string(second));
    return std::binary_search(entries_.begin(), entries_.end(), key);
}

}  // namespace tts
