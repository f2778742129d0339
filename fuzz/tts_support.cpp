#include "tts_support.h"

#include <array>
#include <fstream>
#include <sstream>

#include "fuzz_support.h"
#include "mbrola/pho_line.h"

namespace fuzz {
namespace {

constexpr std::array<const char*, 5> kExtensions = {"nrl", "exc", "abr", "pro", "dfn"};

// Runaway output (a rule or an abbreviation feeding itself) shows as many lines for few bytes;
// a number word, an expanded abbreviation or a spelled symbol stays well under this.
constexpr size_t kMostLinesPerByte = 200;

std::string ShippedFile(const char* extension) {
    std::ifstream in(std::string(DUPLORA_SOURCE_DIR) + "/voice/irematts/portug." + extension,
                     std::ios::binary);
    if (!in) Fail(std::string("the shipped portug.") + extension + " cannot be read");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The shipped files written once to the harness's drive, in the engine's order.
const tts::DataFiles& ShippedFiles() {
    static const tts::DataFiles files = [] {
        std::array<std::string, 5> paths;
        for (size_t i = 0; i < kExtensions.size(); ++i) {
            paths[i] = Drive().Write(std::string("irematts/portug.") + kExtensions[i],
                                     ShippedFile(kExtensions[i]));
        }
        return tts::DataFiles{paths[0], paths[1], paths[2], paths[3], paths[4]};
    }();
    return files;
}

// Puts back the shipped table of `which`: a load that fails, or a prosody file without a
// pitch table, keeps some of what was there before.
void RestoreShipped(tts::VoiceTables& tables, tts::DataFile which) {
    const tts::VoiceTables& shipped = ShippedTtsTables();
    switch (which) {
        case tts::DataFile::Rules:
            tables.rules = shipped.rules;
            break;
        case tts::DataFile::Exceptions:
            tables.exceptions = shipped.exceptions;
            break;
        case tts::DataFile::Abbreviations:
            tables.abbreviations = shipped.abbreviations;
            break;
        case tts::DataFile::Prosody:
            tables.prosody = shipped.prosody;
            break;
        case tts::DataFile::Diphones:
            tables.diphones = shipped.diphones;
            break;
    }
}

}  // namespace

const tts::VoiceTables& ShippedTtsTables() {
    static const tts::VoiceTables* const shipped = [] {
        auto* tables = new tts::VoiceTables;
        std::string error;
        if (!tts::LoadVoiceTables(
                *tables, ShippedFiles(),
                [](const std::string& text) { Fail("shipped data: " + text); }, error)) {
            Fail("the shipped data files do not load: " + error);
        }
        return tables;
    }();
    return *shipped;
}

TtsLoad LoadTtsTables(tts::DataFile which, std::string_view bytes) {
    static tts::VoiceTables* const tables = new tts::VoiceTables(ShippedTtsTables());
    RestoreShipped(*tables, which);
    const size_t index = static_cast<size_t>(which);
    const std::string path =
        Drive().Write(std::string("fuzzed/portug.") + kExtensions[index], bytes);
    TtsLoad load;
    load.tables = tables;
    load.loaded = tts::LoadVoiceTable(
        *tables, which, path, [&](const std::string&) { ++load.messages; }, load.error);
    return load;
}

tts::Lines SpeakText(const tts::VoiceTables& tables, std::string_view text, bool strict) {
    tts::Pipeline pipeline(tables);
    tts::Utterance utterance;
    utterance.text = std::string(text);
    pipeline.Run(utterance, tts::Stage::Pho);
    Check(utterance.lines.size() <= kMostLinesPerByte * (text.size() + 1),
          "the lines stay in proportion to the text");
    if (!strict) return utterance.lines;
    for (const std::string& line : utterance.lines) {
        if (line.empty() || line[0] == ';') continue;
        const mbrola::PhoLineResult read = mbrola::ParsePhoLine(line);
        if (!read.ok()) Fail("MBROLA cannot read the line \"" + line + "\": " + read.error);
    }
    return utterance.lines;
}

}  // namespace fuzz
