// diphonekit: records the diphone voice at build time.
//
//   diphonekit PHONEME_TABLE VARIANT DIPHONE_LIST|- OUTPUT
//
// records every diphone the engine's diphone list names (with "-", every pair of the table's
// phonemes), spoken by espeak-ng's pt-br voice with the voice variant in the file VARIANT, and
// writes the voice file.
#include <chrono>
#include <cstdio>
#include <string>

#include "diphonekit/phoneme_table.h"
#include "diphonekit/voice_builder.h"
#include "voicekit/file_io.h"

namespace {

// Prints the reason after the tool's name on stderr and gives exit status 1, so each failure in
// main can simply return the result.
int Fail(const std::string& why) {
    std::fprintf(stderr, "diphonekit: %s\n", why.c_str());
    return 1;
}

}  // namespace

// Works in a fixed order: parse the table, pick the diphones, find espeak-ng's data, read the
// variant, open the recorder, then build, encode and write. The first failure ends the run with
// its message.
int main(int argc, char** argv) {
    if (argc != 5) return Fail("usage: diphonekit PHONEME_TABLE VARIANT DIPHONE_LIST|- OUTPUT");
    const auto began = std::chrono::steady_clock::now();
    std::string text;
    // `text` is reused for the diphone list once the table is parsed, because the parsed entries
    // hold their own strings.
    if (!voicekit::ReadWholeFile(argv[1], text))
        return Fail(std::string(argv[1]) + ": cannot be read");
    const diphonekit::PhonemeTableResult table = diphonekit::ParsePhonemeTable(text);
    if (!table.ok()) return Fail(std::string(argv[1]) + ": " + table.error);
    std::vector<diphonekit::DiphoneName> diphones;
    // A list named "-" takes every pair of the table's phonemes instead of reading a file.
    if (std::string(argv[3]) == "-") {
        diphones = diphonekit::AllDiphones(table.table);
    } else {
        if (!voicekit::ReadWholeFile(argv[3], text))
            return Fail(std::string(argv[3]) + ": cannot be read");
        diphones = diphonekit::ParseDiphoneList(text);
    }
    // One default VoiceSettings supplies both espeak-ng's speaking rate and what BuildVoice uses,
    // so the two cannot disagree.
    const diphonekit::VoiceSettings settings;
    diphonekit::RecorderOptions options;
    options.system_data = diphonekit::FindSystemEspeakData();
    options.words_per_minute = settings.words_per_minute;
    if (options.system_data.empty()) return Fail("espeak-ng's data folder is missing");
    if (!voicekit::ReadWholeFile(argv[2], options.variant))
        return Fail(std::string(argv[2]) + ": cannot be read");
    diphonekit::EspeakRecorder recorder;
    std::string why;
    if (!recorder.Open(options, why)) return Fail(why);
    const diphonekit::VoiceBuildResult built =
        diphonekit::BuildVoice(recorder, table.table, diphones, settings);
    if (!built.ok()) return Fail(built.error);
    const mbrola::DiphoneVoiceBytes bytes = mbrola::EncodeDiphoneVoice(built.voice);
    if (!bytes.ok()) return Fail(bytes.error);
    if (!voicekit::WriteWholeFile(argv[4], bytes.bytes))
        return Fail(std::string(argv[4]) + ": cannot be written");
    // The time covers the whole run, from reading the table to writing the voice file.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%zu diphones at %u Hz, %zu bytes, %.1f s\n", built.voice.diphones.size(),
                built.voice.pitch_hz, bytes.bytes.size(), seconds);
    return 0;
}
