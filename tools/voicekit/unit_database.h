// The default voice's unit database: an index of 15-byte records and a data file of raw 8-bit
// unsigned 11 025 Hz mono samples, as the synthesizer reads them (layout in unit_database.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voicekit {

struct StoredUnit {
    std::string name;  // "$KA", upper case, at most 8 bytes
    std::vector<uint8_t> samples;
    // The sample its vowel begins at, for a unit that has one after its consonant; what the
    // program's cuts must leave of it is tested on the built voice. Not stored in the database.
    std::optional<size_t> vowel = std::nullopt;
};

// What is wrong with `units` as a database (a name empty, longer than 8 bytes or twice, a
// unit of more than 65 535 samples); empty when they can be written.
std::string CheckUnits(const std::vector<StoredUnit>& units);

// Writes `folder`/`base`.IND and `folder`/`base`.DIF, the records sorted by name; false with
// `error` set when the units cannot be stored or a file cannot be written.
bool WriteUnitDatabase(const std::string& folder, const std::string& base,
                       std::vector<StoredUnit> units, std::string& error);

// Where each unit's vowel begins, for the tests of the built voice, one line a unit:
//
//   $KA 3092 970       name, samples, the sample its vowel begins at
//   $S 786 -           a unit without a vowel after a consonant
std::string VowelTable(const std::vector<StoredUnit>& units);

// The units of a database in index order; nullopt when a file is missing or a record points
// outside the data file.
std::optional<std::vector<StoredUnit>> ReadUnitDatabase(const std::string& folder,
                                                        const std::string& base);

}  // namespace voicekit
