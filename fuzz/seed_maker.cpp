// Makes the harnesses' seed corpora from the data the build ships, at build time:
//
//   fuzz_seeds DRIVE SOURCE OUT
//
// DRIVE is the drive folder the build laid out, SOURCE the repository, OUT the folder that gets
// one folder of seeds per harness. Large files are cut down to seeds a fuzzer can mutate: the
// unit database to every record with its first samples, the diphone voice to the diphones of a
// few phonemes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diphone/rule_tables.h"
#include "diphone/translator.h"
#include "game/object_list.h"
#include "game/texts.h"
#include "mbrola/diphone_voice.h"
#include "wave/wave_image.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kRecordSize = 15;
constexpr uint32_t kSeedUnitSamples = 48;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", file.c_str());
        std::exit(1);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteSeed(const fs::path& out, const std::string& harness, const std::string& name,
               std::string_view bytes) {
    fs::create_directories(out / harness);
    std::ofstream(out / harness / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CopySeed(const fs::path& out, const std::string& harness, const fs::path& file) {
    WriteSeed(out, harness, file.filename().string(), ReadFile(file));
}

std::string Le16(uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

std::string Le32(uint32_t v) {
    return Le16(v & 0xffff) + Le16(v >> 16);
}

// Every record of the index with at most its first samples, in the harness's form: the index
// after its 2-byte length, then the data.
std::string SmallUnitDatabase(const std::string& index, const std::string& data) {
    std::string small_index;
    std::string small_data;
    for (size_t at = 0; at + kRecordSize <= index.size(); at += kRecordSize) {
        const auto* r = reinterpret_cast<const uint8_t*>(index.data() + at);
        const uint32_t length = std::min<uint32_t>(wave::ReadLe16(r + 9), kSeedUnitSamples);
        const uint32_t offset = wave::ReadLe32(r + 11);
        if (offset > data.size() || length > data.size() - offset) continue;
        small_index +=
            index.substr(at, 9) + Le16(length) + Le32(static_cast<uint32_t>(small_data.size()));
        small_data += data.substr(offset, length);
    }
    return Le16(static_cast<uint32_t>(small_index.size())) + small_index + small_data;
}

// The diphones between a pause and a few phonemes, each kept whole.
std::string SmallDiphoneVoice(const std::string& bytes) {
    mbrola::DiphoneVoiceResult read =
        mbrola::DecodeDiphoneVoice({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (!read.ok()) {
        std::fprintf(stderr, "fuzz_seeds: the diphone voice is damaged: %s\n", read.error.c_str());
        std::exit(1);
    }
    const std::set<std::string> kept = {"_", "a", "s", "k"};
    mbrola::DiphoneVoice small = read.voice;
    small.diphones.clear();
    for (const mbrola::DiphoneRecord& d : read.voice.diphones) {
        if (kept.count(d.left) != 0 && kept.count(d.right) != 0) small.diphones.push_back(d);
    }
    const mbrola::DiphoneVoiceBytes written = mbrola::EncodeDiphoneVoice(small);
    if (!written.ok()) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", written.error.c_str());
        std::exit(1);
    }
    return written.bytes;
}

// The texts the game speaks most: its prompts and the object list's words.
std::vector<std::string> GameTexts(const std::vector<std::string>& words) {
    std::vector<std::string> texts = {
        std::string(game::text::kFirstLine),
        std::string(game::text::kAskInstructions),
        std::string(game::text::kReviewHelp),
        std::string(game::text::kBoardMenu[2]),
        std::string(game::text::kListTooLong),
        "Voc\xEA fez: 12 tentativas",
        "1 22 333 4444 55555 0012 -7 1-2 3,5 www.x.br http://a (b) \"c\" ... --- ;;;;;"};
    texts.insert(texts.end(), words.begin(), words.end());
    return texts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fuzz_seeds DRIVE SOURCE OUT\n");
        return 2;
    }
    const fs::path drive = argv[1];
    const fs::path source = argv[2];
    const fs::path out = argv[3];
    const fs::path units = drive / "tarvel" / "som" / "difones";
    fs::remove_all(out);

    CopySeed(out, "object_list", drive / "tarvel" / "duplora.mem");
    CopySeed(out, "object_list", source / "voice" / "objetos.txt");
    CopySeed(out, "korval_ini", drive / "WINDOWS" / "KORVAL.INI");
    CopySeed(out, "korval_ini", source / "voice" / "KORVAL.INI.in");
    CopySeed(out, "rule_file", units / "regras.rgr");
    CopySeed(out, "exception_file", units / "portug.exc");
    WriteSeed(out, "unit_database", "DUPLORA",
              SmallUnitDatabase(ReadFile(units / "DUPLORA.IND"), ReadFile(units / "DUPLORA.DIF")));
    for (const char* sound : {"Duplora/ACERTO.wav", "letras/_65.wav", "letras/_44.wav",
                              "letras/_trezent.wav", "letras/_hora.wav"}) {
        CopySeed(out, "wave_file", drive / "tarvel" / "som" / sound);
    }
    const fs::path tts = drive / "tarvel" / "irematts";
    for (const char* extension : {"nrl", "exc", "abr", "pro", "dfn"})
        CopySeed(out, std::string("tts_") + extension, tts / (std::string("portug.") + extension));
    const fs::path voice = tts / "br4";
    if (fs::exists(voice))
        WriteSeed(out, "diphone_voice", "br4", SmallDiphoneVoice(ReadFile(voice)));

    diphone::RuleTables tables;
    if (!tables.LoadTranslatorRules((units / "regras.rgr").string()) ||
        !tables.LoadTranslatorExceptions((units / "portug.exc").string())) {
        std::fprintf(stderr, "fuzz_seeds: the rule files do not load\n");
        return 1;
    }
    const std::vector<std::string> texts =
        GameTexts(game::ReadObjectLines(ReadFile(drive / "tarvel" / "duplora.mem")));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string name = "text-" + std::to_string(i);
        WriteSeed(out, "text", name, texts[i]);
        WriteSeed(out, "tts_text", name, texts[i]);
        WriteSeed(out, "phonetic_string", name, diphone::TranslateText(tables, texts[i]));
    }
    return 0;
}
