// The drive folder the build lays out: every file the program can ask for is there, in the
// format the program takes for granted (it skips the 44-byte header unread).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "voicekit/cp1252.h"
#include "voicekit/file_io.h"
#include "voicekit/notation.h"
#include "voicekit/platform_blocks.h"
#include "voicekit/unit_database.h"
#include "voicekit/unit_list.h"
#include "voicekit/voice_bench.h"
#include "voicekit/wave_file.h"

namespace {

const std::string kDrive = DRIVE_DIR;
const std::string kVoice = VOICE_DIR;

std::string ReadFile(const std::string& path) {
    std::string contents;
    EXPECT_TRUE(voicekit::ReadWholeFile(path, contents)) << path;
    return contents;
}

// The sound's samples when `path` is an 8-bit mono 11 025 Hz WAVE file with the canonical
// header and some sound in it; a failure otherwise.
testing::AssertionResult IsKitSound(const std::string& path, size_t most_samples) {
    std::string file;
    if (!voicekit::ReadWholeFile(path, file)) return testing::AssertionFailure() << "missing";
    if (file.size() <= voicekit::kWaveHeaderSize) {
        return testing::AssertionFailure() << "no samples";
    }
    const size_t samples = file.size() - voicekit::kWaveHeaderSize;
    const auto header = voicekit::MakeWaveHeader(static_cast<uint32_t>(samples), 11025, 8, 1);
    if (file.compare(0, header.size(), std::string(header.begin(), header.end())) != 0) {
        return testing::AssertionFailure() << "not the canonical 8-bit mono 11025 Hz header";
    }
    if (samples > most_samples) {
        return testing::AssertionFailure() << samples << " samples, more than " << most_samples;
    }
    const bool audible = std::any_of(file.begin() + voicekit::kWaveHeaderSize, file.end(),
                                     [](char c) { return std::abs(uint8_t(c) - 128) >= 16; });
    if (!audible) return testing::AssertionFailure() << "silent";
    return testing::AssertionSuccess();
}

// The synthesizer copies a letter into a 64 000-byte buffer behind its header; number words
// are joined in a buffer of 30 000 samples.
constexpr size_t kMostLetterSamples = 63955;
constexpr size_t kMostWordSamples = 30000;

TEST(Drive, EveryPrintableCharacterHasItsRecording) {
    for (int code = 32; code <= 255; ++code) {
        if (code == 127 || !voicekit::IsAssignedCp1252(static_cast<uint8_t>(code))) continue;
        const std::string path = kDrive + "/tarvel/som/letras/_" + std::to_string(code) + ".wav";
        EXPECT_TRUE(IsKitSound(path, kMostLetterSamples)) << path;
    }
}

TEST(Drive, EveryNumberWordAndNamedSoundHasItsRecording) {
    const char* names[] = {
        "_zero",    "_um",      "_dois",    "_tres",    "_quatro",  "_cinco",   "_seis",
        "_sete",    "_oito",    "_nove",    "_dez",     "_onze",    "_doze",    "_treze",
        "_quatorz", "_quinze",  "_dezesse", "_dezeset", "_dezoito", "_dezenov", "_vinte",
        "_trinta",  "_quarent", "_cinquen", "_sessent", "_setenta", "_oitenta", "_noventa",
        "_cem",     "_cento",   "_duzento", "_trezent", "_quatroc", "_quinhen", "_seiscen",
        "_setecen", "_oitocen", "_novecen", "_e",       "_mil",     "_milhao",  "_milhoes",
        "_bilhao",  "_bilhoes", "_trilhao", "_trilhoe", "_uma",     "_duas",    "_MENOS",
        "_hora",    "_horas",   "_minuto",  "_minutos",
    };
    for (const char* name : names) {
        const std::string path = kDrive + "/tarvel/som/letras/" + name + ".wav";
        EXPECT_TRUE(IsKitSound(path, kMostWordSamples)) << path;
    }
}

TEST(Drive, GameSoundsAreThereAndTheWinIsTheLonger) {
    const std::string folder = kDrive + "/tarvel/som/Duplora/";
    EXPECT_TRUE(IsKitSound(folder + "ACERTO.wav", 11025));
    EXPECT_TRUE(IsKitSound(folder + "GANHOU.wav", 5 * 11025));
    EXPECT_LT(std::filesystem::file_size(folder + "ACERTO.wav"),
              std::filesystem::file_size(folder + "GANHOU.wav"));
    EXPECT_TRUE(std::filesystem::is_directory(kDrive + "/tarvel/som/difones"));
}

std::vector<std::string> WindowsLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the last line has no CR LF";
    return lines;
}

// True when every line ends in CR LF and every byte is a Windows-1252 character; a file left
// in UTF-8 would hold its accented letters as two bytes each. With a platform, the source is a
// template with per-platform blocks.
testing::AssertionResult IsWindowsText(const std::string& text, const std::string& source,
                                       std::optional<voicekit::Platform> platform = {}) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return testing::AssertionFailure() << "bare line feed at byte " << i;
        }
        if (!voicekit::IsAssignedCp1252(byte) || (byte < 32 && byte != '\r' && byte != '\n')) {
            return testing::AssertionFailure() << "byte " << int(byte) << " at " << i;
        }
    }
    std::string expected;
    std::optional<voicekit::PlatformBlocks> blocks;
    if (platform) blocks.emplace(*platform);
    std::string utf8 = ReadFile(source);
    for (size_t start = 0; start < utf8.size();) {
        const size_t end = std::min(utf8.find('\n', start), utf8.size());
        std::string line = utf8.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (blocks && !blocks->Keeps(line)) continue;
        expected += voicekit::Utf8ToCp1252(line).bytes + "\r\n";
    }
    if (text != expected) return testing::AssertionFailure() << "differs from " << source;
    return testing::AssertionSuccess();
}

const std::string kUnits = kDrive + "/tarvel/som/difones";

// The unit database each speed speaks from, by speed (DIFONES1 to DIFONES5), and the cut of
// that speed.
struct SpeedVoice {
    int speed = 0;
    std::string base;
    int cortefon = 0;
    int sobrafon = 0;
};
std::vector<SpeedVoice> SpeedVoices() {
    voicekit::VoiceBench bench(kDrive);
    std::vector<SpeedVoice> voices;
    for (int speed = 1; speed <= 5; ++speed) {
        const voicekit::SpeedSettings s = bench.ReadSpeed(speed);
        voices.push_back({speed, s.base, s.cortefon, s.sobrafon});
    }
    return voices;
}

TEST(Drive, EveryUnitDatabaseHoldsEveryUnitOfTheListEachAudibleAndEquallyLoud) {
    const voicekit::NotationResult notation =
        voicekit::ParseNotation(ReadFile(kVoice + "/notacao.txt"));
    ASSERT_TRUE(notation.ok()) << notation.error;
    const voicekit::UnitList list = voicekit::MakeUnitList(notation.notation);
    ASSERT_TRUE(list.ok()) << list.error;
    std::set<std::string> bases;
    for (const SpeedVoice& voice : SpeedVoices())
        bases.insert(voice.base);
    for (const std::string& base : bases) {
        SCOPED_TRACE(base);
        const auto units = voicekit::ReadUnitDatabase(kUnits, base);
        ASSERT_TRUE(units);
        std::map<std::string, const voicekit::StoredUnit*> by_name;
        for (const voicekit::StoredUnit& unit : *units)
            by_name[unit.name] = &unit;
        EXPECT_EQ(by_name.size(), list.units.size());
        for (const voicekit::UnitSpec& entry : list.units) {
            const auto found = by_name.find(entry.name);
            ASSERT_NE(found, by_name.end()) << entry.name;
            const std::vector<uint8_t>& samples = found->second->samples;
            // A consonant alone is as quiet beside the vowels as an f or a p is in speech.
            const int audible = voicekit::HoldsVowel(entry.name) ? 16 : 4;
            EXPECT_TRUE(std::any_of(samples.begin(), samples.end(),
                                    [audible](uint8_t s) { return std::abs(s - 128) >= audible; }))
                << entry.name << " is silent";
            // Units are joined as they are: one that starts or ends away from silence clicks.
            ASSERT_FALSE(samples.empty());
            EXPECT_LE(std::abs(samples.front() - 128), 2) << entry.name;
            EXPECT_LE(std::abs(samples.back() - 128), 2) << entry.name;
        }
        for (const auto& [name, db] : voicekit::RelativeLoudness(*units)) {
            if (voicekit::IsReducedVowel(name)) {
                // A reduced final vowel is weaker than a stressed one, never louder, yet heard.
                EXPECT_LE(db, 1.0) << name << " is " << db << " dB above the median";
                EXPECT_GE(db, -12.0) << name << " is " << db << " dB below the median";
            } else if (voicekit::HoldsVowel(name)) {
                EXPECT_LE(std::abs(db), 3.0) << name << " is " << db << " dB from the median";
            } else {
                // A consonant alone keeps its carrier's level: never above the vowels.
                EXPECT_LE(db, 1.0) << name << " is " << db << " dB above the median";
            }
        }
    }
}

// Where each syllable's vowel begins (BASE.vowels beside the build's stamps, one line a unit:
// name, samples, the sample its vowel begins at or "-"), read for the database `base`.
std::map<std::string, std::pair<size_t, size_t>> VowelStarts(const std::string& base) {
    std::map<std::string, std::pair<size_t, size_t>> starts;
    std::istringstream in(ReadFile(std::string(VOWELS_DIR) + "/" + base + ".vowels"));
    std::string name, length, vowel;
    while (in >> name >> length >> vowel) {
        if (vowel != "-") starts[name] = {std::stoul(length), std::stoul(vowel)};
    }
    return starts;
}

// An unstressed syllable is cut from its end: the speed's cut must leave it its vowel, or the
// word loses the syllable (a unit of 2812 samples whose vowel began at 693 kept 19 ms of it
// after a cut to 900 samples, and every m, n, l and lh syllable none at all).
TEST(Drive, TheCutOfEverySpeedLeavesEverySyllableItsVowel) {
    constexpr size_t kLeastVowel = 331;  // 30 ms
    // A reduced final vowel ($LIH) is short in the recording itself: 30 ms of "li" after the
    // stress at 200 words a minute is all espeak-ng says of it.
    constexpr size_t kLeastReducedVowel = 276;  // 25 ms
    for (const SpeedVoice& voice : SpeedVoices()) {
        SCOPED_TRACE("speed " + std::to_string(voice.speed) + ", " + voice.base);
        const auto starts = VowelStarts(voice.base);
        const auto units = voicekit::ReadUnitDatabase(kUnits, voice.base);
        ASSERT_TRUE(units);
        size_t syllables = 0;
        for (const voicekit::StoredUnit& unit : *units) {
            const auto found = starts.find(unit.name);
            if (found == starts.end()) continue;
            ++syllables;
            const size_t length = unit.samples.size();
            ASSERT_EQ(found->second.first, length)
                << unit.name << ": the table is of another build";
            // What the synthesizer copies of an unstressed unit.
            const auto cut = static_cast<size_t>(std::max(voice.cortefon, 0));
            const auto least = static_cast<size_t>(std::max(voice.sobrafon, 0));
            size_t kept = length > cut ? length - cut : 0;
            if (kept < least) kept = std::min(least, length);
            const size_t least_vowel =
                voicekit::IsReducedVowel(unit.name) ? kLeastReducedVowel : kLeastVowel;
            EXPECT_GE(kept, found->second.second + least_vowel)
                << unit.name << " keeps " << kept << " of " << length
                << " samples, its vowel begins at " << found->second.second;
        }
        EXPECT_GT(syllables, 300u);
    }
}

TEST(Drive, RulesAndExceptionsAreTheVoicesFilesByteForByte) {
    for (const char* name : {"regras.rgr", "portug.exc"}) {
        const std::string copied = ReadFile(kUnits + "/" + name);
        const std::string source = ReadFile(kVoice + "/" + name);
        const auto differ =
            std::mismatch(copied.begin(), copied.end(), source.begin(), source.end());
        EXPECT_TRUE(copied == source) << name << " differs from voice/" << name << " at byte "
                                      << (differ.first - copied.begin());
    }
}

TEST(Drive, TheTextToSpeechDataFilesAreTheSourcesByteForByte) {
    for (const char* extension : {"nrl", "exc", "abr", "pro", "dfn"}) {
        const std::string name = std::string("portug.") + extension;
        EXPECT_TRUE(ReadFile(kDrive + "/tarvel/irematts/" + name) ==
                    ReadFile(kVoice + "/irematts/" + name))
            << name;
    }
}

// The program's own loader takes the drive as it is, and the rules never ask for a unit the
// database lacks in the words the game says most: its object words.
TEST(Drive, TheProgramSpeaksEveryObjectWordFromRecordedUnits) {
    voicekit::VoiceBench bench(kDrive);
    std::string error;
    ASSERT_TRUE(bench.Load(bench.ReadSpeed(3), error)) << error;
    const std::string words = ReadFile(kDrive + "/tarvel/duplora.mem");
    for (const std::string& word : WindowsLines(words)) {
        const voicekit::SpokenText spoken = bench.Speak(word);
        EXPECT_GT(spoken.syllables, 0) << word;
        EXPECT_FALSE(spoken.images.empty()) << word;
        for (const std::string& unit : spoken.units)
            EXPECT_FALSE(unit.ends_with("=missing")) << word << ": " << unit;
    }
}

// Words whose sounds sit at the edges of the notation: a vowel with two glides, a closed vowel
// before a glide, tch before a vowel that would be closed (no such unit fits an index name),
// an h or a second i between vowels. Each once asked for a unit the database did not hold.
TEST(Drive, WordsAtTheEdgesOfTheNotationSpeakFromRecordedUnits) {
    voicekit::VoiceBench bench(kDrive);
    std::string error;
    ASSERT_TRUE(bench.Load(bench.ReadSpeed(3), error)) << error;
    for (const char* word :
         {"muito",   "muitas", "continuo", "suo",      "tcheco", "tchecos", "tchê",      "tchão",
          "tchãe",   "tchem",  "tchêm",    "tchõe",    "tchu~i", "tchô",    "tchá",      "Setúbal",
          "pênalti", "Bahia",  "Bahamas",  "niilismo", "xiita",  "Aiuaba",  "Caiuá",     "Malawi",
          "Louis",   "Niue",   "Iuiú",     "Marshall", "Wall",   "URL",     "Washington"}) {
        const voicekit::Cp1252Text text = voicekit::Utf8ToCp1252(word);
        ASSERT_TRUE(text.ok) << word;
        const voicekit::SpokenText spoken = bench.Speak(text.bytes);
        EXPECT_FALSE(spoken.images.empty()) << word;
        for (const std::string& unit : spoken.units)
            EXPECT_FALSE(unit.ends_with("=missing")) << word << ": " << unit;
    }
}

TEST(Drive, ObjectListIsAWindowsTextTheGameAccepts) {
    const std::string text = ReadFile(kDrive + "/tarvel/duplora.mem");
    EXPECT_TRUE(IsWindowsText(text, kVoice + "/objetos.txt"));
    const std::vector<std::string> lines = WindowsLines(text);
    // The largest board needs 27 words and two spare lines; the game refuses more than 250.
    EXPECT_GE(lines.size(), 60u);
    EXPECT_LE(lines.size(), 250u);
    std::set<std::string> seen;
    for (const std::string& word : lines) {
        EXPECT_FALSE(word.empty());
        EXPECT_LE(word.size(), 20u) << word;
        EXPECT_NE(word.front(), ' ') << word;
        EXPECT_NE(word.back(), ' ') << word;
        EXPECT_TRUE(seen.insert(word).second) << "twice: " << word;
    }
    // Accented words arrive as single Windows-1252 bytes: "maçã".
    EXPECT_TRUE(seen.count("ma\xE7\xE3"));
}

// Section -> key -> value, section and key names upper-cased, the first of a key kept, the way
// the program's profile reader sees the file.
using Ini = std::map<std::string, std::map<std::string, std::string>>;

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

Ini ParseIni(const std::vector<std::string>& lines) {
    Ini ini;
    std::string section;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = Upper(line.substr(1, line.find(']') - 1));
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        ini[section].emplace(Upper(line.substr(0, equals)), line.substr(equals + 1));
    }
    return ini;
}

TEST(Drive, ConfigurationHasEveryKeyOfTheProgram) {
    const std::string text = ReadFile(kDrive + "/WINDOWS/KORVAL.INI");
    EXPECT_TRUE(IsWindowsText(text, kVoice + "/KORVAL.INI.in", voicekit::Platform::kLinux));
    const Ini ini = ParseIni(WindowsLines(text));
    struct Key {
        const char* section;
        const char* key;
        const char* value;  // nullptr: any value
    };
    std::vector<Key> keys = {
        {"TRADUTOR", "VELOCIDADE", "3"},
        {"TRADUTOR", "DIRLETRAS", "C:\\tarvel\\som\\letras"},
        {"TRADUTOR", "DIRDIFONES", "C:\\tarvel\\som\\difones"},
        {"TRADUTOR", "SAPI", "N"},
        {"SERVFALA", "VOZ", nullptr},
        {"SERVFALA", "VELOCIDADE", nullptr},
        {"SERVFALA", "TOM", nullptr},
        {"SERVFALA", "TIPOSAPI", nullptr},
        {"VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"},
        {"VIDEO", "LENTO", nullptr},
        {"VIDEO", "CORFUNDO", nullptr},
        {"VIDEO", "CORLETRA", nullptr},
        {"VIDEO", "AMPLIF", nullptr},
        {"VIDEO", "FONTE", "DejaVu Sans Mono"},
        {"VIDEO", "LARGURALETRA", nullptr},
        {"VIDEO", "ALTURALETRA", nullptr},
        {"VIDEO", "PESOLETRA", nullptr},
        {"VIDEO", "CANTOTELA", "N"},
        {"BRAILLE", "MODO", "0"},
        {"KORVAL", "PGMKORVAL", nullptr},
        // The text-to-speech engine's data folder is named: the registry's br4 may be a system
        // voice, whose folder does not hold the engine's files.
        {"IREMATTS", "MBROLA_DB", "br4"},
        {"IREMATTS", "DIR", "C:\\tarvel\\irematts\\"},
        {"IREMATTS", "BASE", "portug"},
    };
    std::vector<std::string> speed_keys;
    for (const char* key : {"DIFONES", "CORTEFON", "SOBRAFON", "INTERPAL", "CORTAFALA", "RAPIDINHO",
                            "PAUSAPONTO", "PAUSAVIRG", "PAUSADOISPONTOS"}) {
        for (int speed = 1; speed <= 5; ++speed) {
            speed_keys.push_back(std::string(key) + std::to_string(speed));
        }
    }
    for (const std::string& key : speed_keys) {
        keys.push_back({"SINTETIZADOR", key.c_str(), nullptr});
    }
    for (const Key& k : keys) {
        const auto section = ini.find(k.section);
        ASSERT_NE(section, ini.end()) << k.section;
        const auto value = section->second.find(k.key);
        ASSERT_NE(value, section->second.end()) << k.section << " " << k.key;
        if (k.value != nullptr) {
            EXPECT_EQ(value->second, k.value) << k.key;
        }
    }
}

// The Windows players' copy: the template's Windows wording with every key and value of the
// Linux file, and none of the Linux engines named in it.
TEST(Drive, TheWindowsConfigurationDiffersOnlyInItsComments) {
    const std::string windows = ReadFile(WINDOWS_INI);
    EXPECT_TRUE(IsWindowsText(windows, kVoice + "/KORVAL.INI.in", voicekit::Platform::kWindows));
    const std::string linux_ini = ReadFile(kDrive + "/WINDOWS/KORVAL.INI");
    auto settings = [](const std::string& text) {
        std::vector<std::string> lines;
        for (const std::string& line : WindowsLines(text)) {
            if (!line.starts_with(";")) lines.push_back(line);
        }
        return lines;
    };
    EXPECT_EQ(settings(windows), settings(linux_ini));
    for (const char* linux_only : {"speech-dispatcher", "espeak-ng", "Debian", "Ctrl+Shift"}) {
        EXPECT_EQ(windows.find(linux_only), std::string::npos) << linux_only;
    }
}

}  // namespace
