// KORVAL.INI for the speech layer and everything above it: which copy is read, the "@"
// expansion of values, and the number and switch rules shared by every reader.
//
//   [KORVAL]
//   PGMKORVAL=C:\prog        replaces "@": "@\som" reads as "C:\prog\som"
//   [TRADUTOR]
//   DIRLETRAS=@\letras\      a leading "@", or the "@" of an "@\" anywhere, is expanded
// An empty PGMKORVAL, or one that itself begins with "@", stands for the start folder.
#include "speech/config.h"

#include <climits>
#include <utility>

namespace speech {
namespace {

constexpr size_t kBufferSize = 255;
// A replacement text holding "@\" would make the expansion go on for ever.
constexpr int kMaxExpansions = 16;

bool IsHexDigit(char c, int& digit) {
    if (c >= '0' && c <= '9') {
        digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
    } else {
        return false;
    }
    return true;
}

}  // namespace

Config::Config(const platform::Paths& paths, const platform::Profile& profile,
               std::string start_folder)
    : paths_(paths), profile_(profile), startFolder_(std::move(start_folder)) {
    if (!startFolder_.empty() && startFolder_.back() == '\\') startFolder_.pop_back();
}

std::string Config::FileName() const {
    std::string windows = paths_.WindowsDirectory();
    if (windows.empty() || windows.back() != '\\') windows += '\\';
    // The bare name makes the profile reader look in the Windows folder itself.
    if (paths_.FileExists(windows + "KORVAL.INI")) return "KORVAL.INI";
    return startFolder_ + "\\KORVAL.INI";
}

std::string Config::Replacement(const std::string& file) const {
    std::string text = profile_.GetString(file, "KORVAL", "PGMKORVAL", "", kBufferSize);
    if (text.empty() || text[0] == '@') return startFolder_;
    return text;
}

std::string Config::ReadConfig(std::string_view section, std::string_view key) const {
    const std::string file = FileName();
    if (section.empty()) section = "KORVAL";
    std::string value = profile_.GetString(file, section, key, "", kBufferSize);
    for (int pass = 0; pass < kMaxExpansions && !value.empty(); ++pass) {
        size_t at = 0;
        if (value[0] != '@') {
            at = value.find("@\\");
            if (at == std::string::npos) break;
        }
        value.replace(at, 1, Replacement(file));
    }
    return value;
}

long ParseInteger(std::string_view text, bool& valid) {
    valid = false;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16, i += 2;
    }
    // The values are 32-bit integers; a digit that would leave that range is an error.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    const size_t first_digit = i;
    int digit = 0;
    for (; i < text.size() && IsHexDigit(text[i], digit) && (base == 16 || digit < 10); ++i) {
        const long long next = value * base + digit;
        if (next > limit) break;
        value = next;
    }
    valid = i > first_digit && i == text.size();
    return static_cast<long>(negative ? -value : value);
}

bool IsSwitchOn(std::string_view value) {
    return !value.empty() && value[0] != 'N' && value[0] != 'n';
}

}  // namespace speech
