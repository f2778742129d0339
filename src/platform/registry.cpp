// The registry's file, in the REGEDIT4 export format:
//
//   REGEDIT4                               the first line that is not empty; without it the
//                                          file holds no key
//   [HKEY_LOCAL_MACHINE\SOFTWARE\TCTS]     a key: its root (or HKLM, HKCU, ...) and its path
//   @="C:\\mbrola\\br4\\br4"               the key's default value, REG_SZ; \\ and \" escape
//   "Nome"="texto"                         a named value, REG_SZ
//   "N"=dword:0000001f                     REG_DWORD, in hexadecimal
//   "B"=hex:01,ff                          REG_BINARY, bytes in hexadecimal
//   "E"=hex(2):43,3a,00                    a value of any type number (2 is REG_EXPAND_SZ);
//                                          a string (1, 2) gains its zero byte if it lacks
//                                          one, and a DWORD (4) of other than 4 bytes is
//                                          written wrongly
//   "L"=hex(7):61,00,\                     a line ending in "\" goes on in the next line
//     00,00
//   ; a remark
// Lines end in CR LF or LF. Names match without regard to case; a key or value given twice
// takes its last definition, as an import would. A line that reads as none of these is skipped,
// and a value written wrongly counts as missing.
#include "platform/registry.h"

#include <cctype>
#include <vector>

#include "platform/data_file.h"
#include "platform/text_encoding.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The long name of a root key, or empty when `root` names none.
std::string_view RootName(std::string_view root) {
    struct Alias {
        std::string_view shortName, longName;
    };
    static constexpr Alias kRoots[] = {
        {"HKLM", "HKEY_LOCAL_MACHINE"},  {"HKCU", "HKEY_CURRENT_USER"},
        {"HKCR", "HKEY_CLASSES_ROOT"},   {"HKU", "HKEY_USERS"},
        {"HKCC", "HKEY_CURRENT_CONFIG"},
    };
    for (const Alias& alias : kRoots) {
        if (EqualNoCase(root, alias.shortName) || EqualNoCase(root, alias.longName)) {
            return alias.longName;
        }
    }
    return {};
}

// "ROOT\path\of\key" in one form whatever the separators and the root's spelling; empty when the
// root is unknown.
std::string FullKeyName(std::string_view root, std::string_view key) {
    const std::string_view rootName = RootName(root);
    if (rootName.empty()) return {};
    std::string name(rootName);
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find('\\', start);
        if (end == std::string_view::npos) end = key.size();
        if (end > start) {
            name += '\\';
            name += key.substr(start, end - start);
        }
        start = end + 1;
    }
    return name;
}

// A key header's name as FullKeyName writes it.
std::string HeaderKeyName(std::string_view header) {
    const size_t slash = header.find('\\');
    return FullKeyName(header.substr(0, slash), slash == std::string_view::npos
                                                    ? std::string_view{}
                                                    : header.substr(slash + 1));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "43,3a,00" into bytes; false on anything else.
bool ParseHexBytes(std::string_view text, std::string& bytes) {
    bytes.clear();
    text = Trim(text);
    if (text.empty()) return true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view item = Trim(text.substr(start, end - start));
        if (item.empty() || item.size() > 2) return false;
        int value = 0;
        for (char c : item) {
            const int digit = HexDigit(c);
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        bytes += static_cast<char>(value);
        start = end + 1;
    }
    return true;
}

// A quoted string at the start of `text`: its unescaped content and what follows the closing
// quote. false when the quote is not closed.
bool ParseQuoted(std::string_view text, std::string& content, std::string_view& rest) {
    content.clear();
    if (text.empty() || text.front() != '"') return false;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            rest = text.substr(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            content += text[++i];
        } else {
            content += c;
        }
    }
    return false;
}

// The data after "=" of a value line.
std::optional<RegistryValue> ParseData(std::string_view data) {
    data = Trim(data);
    RegistryValue value;
    std::string_view rest;
    if (!data.empty() && data.front() == '"') {
        if (!ParseQuoted(data, value.data, rest) || !Trim(rest).empty()) return std::nullopt;
        value.type = kRegSz;
        value.data += '\0';
        return value;
    }
    const size_t colon = data.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string kind(Trim(data.substr(0, colon)));
    const std::string_view body = data.substr(colon + 1);
    if (EqualNoCase(kind, "dword")) {
        const std::string_view digits = Trim(body);
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        uint32_t number = 0;
        for (char c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            number = number * 16 + static_cast<uint32_t>(digit);
        }
        value.type = kRegDword;
        for (int i = 0; i < 4; ++i)
            value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
        return value;
    }
    if (EqualNoCase(kind, "hex")) {
        value.type = kRegBinary;
    } else if (kind.size() > 5 && EqualNoCase(kind.substr(0, 4), "hex(") && kind.back() == ')') {
        const std::string number = kind.substr(4, kind.size() - 5);
        if (number.empty() || number.size() > 8) return std::nullopt;
        uint32_t type = 0;
        for (char c : number) {
            const int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            type = type * 16 + static_cast<uint32_t>(digit);
        }
        value.type = type;
    } else {
        return std::nullopt;
    }
    if (!ParseHexBytes(body, value.data)) return std::nullopt;
    // Whoever reads a value trusts its type: a DWORD is read as 4 bytes and a string up to
    // its zero byte, so bytes written by hand must give them that shape.
    if (value.type == kRegDword && value.data.size() != 4) return std::nullopt;
    if ((value.type == kRegSz || value.type == kRegExpandSz) &&
        (value.data.empty() || value.data.back() != '\0'))
        value.data += '\0';
    return value;
}

// The file's lines with continued hex lines joined.
std::vector<std::string> LogicalLines(std::string_view content) {
    std::vector<std::string> lines;
    std::string pending;
    bool continuing = false;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        std::string_view line = Trim(content.substr(0, end));
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (continuing) {
            pending += line;
        } else {
            pending.assign(line);
        }
        // Only a list of hex bytes goes on, and its lines end in ",\".
        continuing =
            pending.size() >= 2 && pending.back() == '\\' && pending[pending.size() - 2] == ',';
        if (continuing) {
            pending.pop_back();
            continue;
        }
        lines.push_back(std::move(pending));
        pending.clear();
    }
    if (continuing) lines.push_back(std::move(pending));
    return lines;
}

struct Lookup {
    std::string key;   // FullKeyName form
    std::string name;  // "" for the default value
    bool keyFound = false;
    std::optional<RegistryValue> value;
};

void Scan(std::string_view content, Lookup& lookup) {
    const std::vector<std::string> lines = LogicalLines(content);
    size_t first = 0;
    while (first < lines.size() && lines[first].empty())
        ++first;
    if (first == lines.size() || lines[first] != "REGEDIT4") return;
    bool inKey = false;
    for (size_t i = first + 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.rfind(']');
            if (close == std::string_view::npos) {
                inKey = false;
                continue;
            }
            const std::string_view header = Trim(line.substr(1, close - 1));
            const bool deletion = !header.empty() && header.front() == '-';
            const std::string name = HeaderKeyName(deletion ? header.substr(1) : header);
            inKey = !name.empty() && EqualNoCase(name, lookup.key);
            if (inKey && deletion) {
                lookup.keyFound = false;
                lookup.value.reset();
                inKey = false;
            } else if (inKey) {
                lookup.keyFound = true;
            }
            continue;
        }
        if (!inKey) continue;
        std::string name;
        std::string_view rest;
        if (line.front() == '@') {
            rest = line.substr(1);
        } else if (!ParseQuoted(line, name, rest)) {
            continue;
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != '=') continue;
        if (!EqualNoCase(name, lookup.name)) continue;
        if (Trim(rest.substr(1)) == "-") {
            lookup.value.reset();
        } else {
            lookup.value = ParseData(rest.substr(1));
        }
    }
}

}  // namespace

std::optional<RegistryValue> Registry::QueryValue(std::string_view root, std::string_view key,
                                                  std::string_view name) const {
    Lookup lookup{FullKeyName(root, key), std::string(name), false, std::nullopt};
    if (lookup.key.empty()) return std::nullopt;
    std::string content;
    if (!ReadDataFile(paths_.ToNative(file_), content)) return std::nullopt;
    Scan(content, lookup);
    if (!lookup.keyFound) return std::nullopt;
    return lookup.value;
}

bool Registry::KeyExists(std::string_view root, std::string_view key) const {
    Lookup lookup{FullKeyName(root, key), std::string(), false, std::nullopt};
    if (lookup.key.empty()) return false;
    std::string content;
    if (!ReadDataFile(paths_.ToNative(file_), content)) return false;
    Scan(content, lookup);
    return lookup.keyFound;
}

}  // namespace platform
