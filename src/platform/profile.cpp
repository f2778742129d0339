// The profile functions' reader: one value of an INI file, found by the rules Windows applies
// when a program calls GetPrivateProfileStringA.
//
//   [VIDEO]                 a section; its name is matched without regard to case
//   CorLetra = 15           key and value; blanks around both are removed
//   FONTE="Lucida Console"  a value wholly inside matching quotes (" or ') loses them
//   ; a remark              a line whose first non-blank character is ";" is skipped
//   key                     a line without "=" holds no key
// Lines end in CR LF or LF. Only the first section of a name counts, and in it the first key
// of a name; keys before the first section belong to none.
#include "platform/profile.h"

#include "platform/data_file.h"
#include "platform/text_encoding.h"

namespace platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// What the caller's buffer can hold: the text up to its first NUL (a C string on Windows),
// at most buffer_size - 1 characters.
std::string FitBuffer(std::string_view text, size_t buffer_size) {
    if (buffer_size == 0) return {};
    text = text.substr(0, text.find('\0'));
    return std::string(text.substr(0, buffer_size - 1));
}

std::string_view NextLine(std::string_view& rest) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

// The value of `key` in the first section named `section`, or nullopt.
std::optional<std::string_view> FindValue(std::string_view content, std::string_view section,
                                          std::string_view key) {
    bool inSection = false;
    bool seenSection = false;
    while (!content.empty()) {
        const std::string_view line = Trim(NextLine(content));
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            if (seenSection) return std::nullopt;  // only the first section of the name counts
            std::string_view name = line.substr(1);
            name = Trim(name.substr(0, name.find(']')));
            inSection = EqualNoCase(name, section);
            seenSection = inSection;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) continue;
        if (EqualNoCase(Trim(line.substr(0, equals)), key)) {
            return Unquote(Trim(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

std::string RemoveTrailingBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::string Profile::Locate(std::string_view file) const {
    if (file.find_first_of("\\/:") != std::string_view::npos) return std::string(file);
    return paths_.WindowsDirectory() + "\\" + std::string(file);
}

bool Profile::FileExists(std::string_view file) const {
    return paths_.FileExists(Locate(file));
}

std::string Profile::GetString(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view default_value,
                               size_t buffer_size) const {
    // Windows drops trailing blanks of the default before handing it back.
    const std::string fallback = FitBuffer(RemoveTrailingBlanks(default_value), buffer_size);
    const std::string located = Locate(file);
    if (!paths_.FileExists(located)) return fallback;
    std::string content;
    if (!ReadDataFile(paths_.ToNative(located), content)) return fallback;
    const auto value = FindValue(content, section, key);
    return value ? FitBuffer(*value, buffer_size) : fallback;
}

}  // namespace platform
