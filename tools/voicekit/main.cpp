// voicekit: builds the default voice kit the program ships.
//
//   voicekit characters LIST FOLDER   record every character named in LIST ("_65.wav" ...)
//   voicekit words LIST FOLDER        record the number words and named sounds of LIST
//   voicekit effects FOLDER           synthesize "ACERTO.wav" and "GANHOU.wav"
//   voicekit text SOURCE TARGET       copy a UTF-8 text file as Windows-1252 with CR LF lines
//
// Exit code 0 on success, 1 with a message on standard error otherwise, so the build stops.
#include <cstdio>
#include <string>
#include <string_view>

#include "voicekit/cp1252.h"
#include "voicekit/file_io.h"
#include "voicekit/kit_builder.h"
#include "voicekit/speech_recorder.h"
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

int Usage() {
    return Fail(
        "usage: voicekit characters LIST FOLDER | words LIST FOLDER | effects FOLDER | "
        "text SOURCE TARGET");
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
    if (command == "text" && argc == 4) {
        const voicekit::TextFileResult converted = voicekit::ConvertTextFile(argv[2], argv[3]);
        return converted.ok ? 0 : Fail(converted.error);
    }
    return Usage();
}
