// voicekit: builds the default voice kit the program ships.
//
//   voicekit characters LIST FOLDER   record every character named in LIST ("_65.wav" ...)
//   voicekit words LIST FOLDER        record the number words and named sounds of LIST
//   voicekit effects FOLDER           synthesize "ACERTO.wav" and "GANHOU.wav"
//   voicekit text SOURCE TARGET [PLATFORM]
//                                     copy a UTF-8 text file as Windows-1252 with CR LF lines;
//                                     with PLATFORM (linux or windows), only that platform's
//                                     lines of a template with per-platform blocks
//   voicekit units NOTATION FOLDER BASE [RATE [VOWELS [whole]]]
//                                     record every unit the notation gives into FOLDER as
//                                     BASE.IND and BASE.DIF, spoken at RATE words a minute
//                                     (165 if not given); VOWELS receives where each unit's
//                                     vowel begins; "whole" records the reduced final vowels
//                                     as whole syllables of their full vowel
//   voicekit report DRIVE WORDS PARAGRAPH
//                                     measure the voice of the drive folder DRIVE: clicks at
//                                     unit joins over the words of WORDS (one per line) and
//                                     PARAGRAPH, loudness of every unit, speech rate per speed
//
// Exit code 0 on success, 1 with a message on standard error otherwise, so the build stops.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "voicekit/cp1252.h"
#include "voicekit/file_io.h"
#include "voicekit/kit_builder.h"
#include "voicekit/notation.h"
#include "voicekit/speech_recorder.h"
#include "voicekit/unit_builder.h"
#include "voicekit/unit_database.h"
#include "voicekit/unit_list.h"
#include "voicekit/voice_bench.h"
#include "voicekit/voice_lists.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "voicekit: %s\n", message.c_str());
    return 1;
}

int Record(bool characters, const std::string& list_path, const std::string& folder) {
    std::string text;
    if (!voicekit::ReadWholeFile(list_path, text)) return Fail("cannot read " + list_path);
    const voicekit::ListResult list =
        characters ? voicekit::ParseCharacterList(text) : voicekit::ParseWordList(text);
    if (!list.ok()) return Fail(list_path + ": " + list.error);
    voicekit::SpeechRecorder recorder;
    if (!recorder.Open({})) return Fail("espeak-ng or its pt-br voice is not available");
    const voicekit::BuildResult built =
        voicekit::RecordUtterances(recorder, list.utterances, folder);
    return built.ok ? 0 : Fail(built.error);
}

int RecordUnitDatabase(const std::string& notation_path, const std::string& folder,
                       const std::string& base, int words_per_minute,
                       const std::string& vowels_path, voicekit::FinalVowels finals) {
    std::string text;
    if (!voicekit::ReadWholeFile(notation_path, text)) return Fail("cannot read " + notation_path);
    const voicekit::NotationResult notation = voicekit::ParseNotation(text);
    if (!notation.ok()) return Fail(notation_path + ": " + notation.error);
    const voicekit::UnitList list = voicekit::MakeUnitList(notation.notation, finals);
    if (!list.ok()) return Fail(notation_path + ": " + list.error);
    for (const std::string& name : list.too_long) {
        std::fprintf(
            stderr,
            "voicekit: %s does not fit an index record; the synthesizer makes it of its parts\n",
            name.c_str());
    }
    voicekit::SpeechRecorder recorder;
    if (!recorder.Open(voicekit::UnitRecorderSettings(words_per_minute))) {
        return Fail("espeak-ng or its pt-br voice is not available");
    }
    voicekit::UnitBuildResult built = voicekit::RecordUnits(recorder, list.units);
    if (!built.ok()) return Fail(built.error);
    if (!vowels_path.empty() &&
        !voicekit::WriteWholeFile(vowels_path, voicekit::VowelTable(built.units))) {
        return Fail("cannot write " + vowels_path);
    }
    std::string error;
    if (!voicekit::WriteUnitDatabase(folder, base, std::move(built.units), error)) {
        return Fail(error);
    }
    return 0;
}

// A UTF-8 text file as Windows-1252, the program's text.
bool ReadText(const std::string& path, std::string& text) {
    std::string utf8;
    if (!voicekit::ReadWholeFile(path, utf8)) return false;
    const voicekit::Cp1252Text converted = voicekit::Utf8ToCp1252(utf8);
    text = converted.bytes;
    return converted.ok;
}

int Report(const std::string& drive, const std::string& words_path,
           const std::string& paragraph_path) {
    std::string words;
    std::string paragraph;
    if (!ReadText(words_path, words)) return Fail("cannot read " + words_path);
    if (!ReadText(paragraph_path, paragraph)) return Fail("cannot read " + paragraph_path);
    std::vector<std::string> list;
    for (size_t start = 0; start < words.size();) {
        size_t end = words.find('\n', start);
        if (end == std::string::npos) end = words.size();
        std::string word = words.substr(start, end - start);
        if (!word.empty() && word.back() == '\r') word.pop_back();
        if (!word.empty()) list.push_back(word);
        start = end + 1;
    }
    std::fputs(voicekit::VoiceReport(drive, list, paragraph).c_str(), stdout);
    return 0;
}

int Usage() {
    return Fail(
        "usage: voicekit characters LIST FOLDER | words LIST FOLDER | effects FOLDER | "
        "text SOURCE TARGET | units NOTATION FOLDER BASE [RATE [VOWELS [whole]]] | "
        "report DRIVE WORDS PARAGRAPH");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string_view command = argv[1];
    if ((command == "characters" || command == "words") && argc == 4) {
        return Record(command == "characters", argv[2], argv[3]);
    }
    if (command == "effects" && argc == 3) {
        const voicekit::BuildResult built = voicekit::WriteEffects(argv[2]);
        return built.ok ? 0 : Fail(built.error);
    }
    if (command == "text" && (argc == 4 || argc == 5)) {
        std::optional<voicekit::Platform> platform;
        if (argc == 5 && !(platform = voicekit::PlatformNamed(argv[4])))
            return Fail("text: the platform is linux or windows");
        const voicekit::TextFileResult converted =
            voicekit::ConvertTextFile(argv[2], argv[3], platform);
        return converted.ok ? 0 : Fail(converted.error);
    }
    if (command == "units" && argc >= 5 && argc <= 8) {
        const int rate = argc >= 6 ? std::atoi(argv[5]) : voicekit::kUnitWordsPerMinute;
        if (rate < 80 || rate > 450) return Fail("units: a rate of 80 to 450 words a minute");
        voicekit::FinalVowels finals = voicekit::FinalVowels::kReduced;
        if (argc == 8) {
            if (std::string(argv[7]) != "whole")
                return Fail("units: the last word can only be whole");
            finals = voicekit::FinalVowels::kWhole;
        }
        return RecordUnitDatabase(argv[2], argv[3], argv[4], rate, argc >= 7 ? argv[6] : "",
                                  finals);
    }
    if (command == "report" && argc == 5) return Report(argv[2], argv[3], argv[4]);
    return Usage();
}
