// Writing and reading the unit database.
//
// <base>.IND, one 15-byte record per unit, sorted by name (bytes compared unsigned, a name
// before any longer name that begins with it):
//
//   offset size field
//   0      1    name length, 1 to 8
//   1      8    name, upper case, padded with zero bytes
//   9      2    unit length in samples, little-endian
//   11     4    offset of the unit's first sample in the data file, little-endian
//
// <base>.DIF: the units' samples one after another, in index order, no header.
//
//   "$A" of 3 samples, then "$KA" of 2:  IND  02 '$' 'A' 0 0 0 0 0 0  03 00  00 00 00 00
//                                             03 '$' 'K' 'A' 0 0 0 0 0  02 00  03 00 00 00
//                                        DIF  a0 a1 a2 k0 k1
#include "voicekit/unit_database.h"

#include <algorithm>
#include <set>

#include "voicekit/file_io.h"

namespace voicekit {
namespace {

constexpr size_t kRecordSize = 15;
constexpr size_t kNameBytes = 8;
constexpr size_t kMostSamples = 65535;

void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t Get(const std::string& in, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return value;
}

std::string Path(const std::string& folder, const std::string& base, const char* extension) {
    return folder + "/" + base + extension;
}

}  // namespace

std::string CheckUnits(const std::vector<StoredUnit>& units) {
    std::set<std::string> seen;
    for (const StoredUnit& u : units) {
        if (u.name.empty() || u.name.size() > kNameBytes) {
            return "\"" + u.name + "\" does not fit a record's 8 name bytes";
        }
        if (!seen.insert(u.name).second) return u.name + " is there twice";
        if (u.samples.size() > kMostSamples) return u.name + " is longer than 65535 samples";
    }
    return {};
}

bool WriteUnitDatabase(const std::string& folder, const std::string& base,
                       std::vector<StoredUnit> units, std::string& error) {
    error = CheckUnits(units);
    if (!error.empty()) return false;
    // std::string compares its chars as unsigned bytes, the shorter first on a common start.
    std::sort(units.begin(), units.end(),
              [](const StoredUnit& a, const StoredUnit& b) { return a.name < b.name; });
    std::string index;
    std::string data;
    for (const StoredUnit& u : units) {
        index.push_back(static_cast<char>(u.name.size()));
        std::string name = u.name;
        name.resize(kNameBytes, '\0');
        index += name;
        Put(index, static_cast<uint32_t>(u.samples.size()), 2);
        Put(index, static_cast<uint32_t>(data.size()), 4);
        data.append(u.samples.begin(), u.samples.end());
    }
    // The data first: an index never points into a data file that is not there yet.
    if (!WriteWholeFile(Path(folder, base, ".DIF"), data) ||
        !WriteWholeFile(Path(folder, base, ".IND"), index)) {
        error = "cannot write the database " + base + " in " + folder;
        return false;
    }
    return true;
}

std::optional<std::vector<StoredUnit>> ReadUnitDatabase(const std::string& folder,
                                                        const std::string& base) {
    std::string index;
    std::string data;
    if (!ReadWholeFile(Path(folder, base, ".IND"), index) ||
        !ReadWholeFile(Path(folder, base, ".DIF"), data)) {
        return std::nullopt;
    }
    std::vector<StoredUnit> units;
    for (size_t at = 0; at + kRecordSize <= index.size(); at += kRecordSize) {
        const size_t name_size = std::min<size_t>(static_cast<uint8_t>(index[at]), kNameBytes);
        const size_t length = Get(index, at + 9, 2);
        const size_t offset = Get(index, at + 11, 4);
        if (offset > data.size() || length > data.size() - offset) return std::nullopt;
        units.push_back(
            {index.substr(at + 1, name_size),
             std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(offset),
                                  data.begin() + static_cast<std::ptrdiff_t>(offset + length))});
    }
    return units;
}

std::string VowelTable(const std::vector<StoredUnit>& units) {
    std::string table;
    for (const StoredUnit& unit : units) {
        table += unit.name + " " + std::to_string(unit.samples.size()) + " " +
                 (unit.vowel ? std::to_string(*unit.vowel) : "-") + "\n";
    }
    return table;
}

}  // namespace voicekit
