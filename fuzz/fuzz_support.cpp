// The harnesses' drive, small voice and checks.
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "wave/wave_image.h"

namespace fuzz {
namespace {

// Writes the low 16 bits low byte first, so 0x1234 gives the bytes 0x34 then 0x12; any higher bits
// are dropped.
std::string Le16(uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

// Writes the low half, then the high half, so 0x00012345 gives the bytes 45 23 01 00.
std::string Le32(uint32_t v) {
    return Le16(v & 0xffff) + Le16(v >> 16);
}

// Reads the whole file in binary; if the file cannot be opened, the result is an empty string.
std::string ReadSource(const std::string& name) {
    std::ifstream in(std::string(DUPLORA_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Units of every vowel (plain, closed, nasal, with a glide) and of twenty consonants before
// each of them: enough for most words to be joined from units rather than from their
// fallbacks.
std::map<std::string, std::vector<uint8_t>> SmallUnits() {
    // The map keeps the names sorted, and the index file is written in that order.
    std::map<std::string, std::vector<uint8_t>> units;
    const char* vowels[] = {"A",    "E",    "I",    "O",    "U",    "ACIRC", "ECIRC", "OCIRC",
                            "ATIL", "ETIL", "ITIL", "OTIL", "UTIL", "AW",    "AY",    "AWTIL"};
    const char* consonants[] = {"",  "K", "S", "Z", "T", "D", "P",  "B",  "M",  "N",
                                "L", "R", "V", "F", "G", "X", "NH", "LH", "RR", "TCH"};
    // The level grows by 7 for each unit and wraps as a uint8_t over the 320 pairs, so
    // neighbouring units get different sample values.
    uint8_t level = 40;
    for (const char* c : consonants) {
        for (const char* v : vowels) {
            std::vector<uint8_t> samples(120);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<uint8_t>(level + (i * 13) % 90);
            // An index record holds a name of at most 8 characters.
            const std::string name = std::string("$") + c + v;
            // Longer names are left out; for example, "$TCHAWTIL" has 9 characters.
            if (name.size() <= 8) units[name] = samples;
            level = static_cast<uint8_t>(level + 7);
        }
        // The empty consonant would give just "$", so only real consonants get a unit of their
        // own, made of 60 samples at the current level.
        if (*c != '\0') units[std::string("$") + c] = std::vector<uint8_t>(60, level);
    }
    units["$NN"] = std::vector<uint8_t>(80, 150);
    return units;
}

}  // namespace

// The message is flushed before std::abort, which does not flush stdio buffers, so the reason is
// still printed when the fuzzer stops.
void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// The check passes only if the image fits the output buffer and its header gives a data length
// equal to the size minus the header.
void CheckingSink::PlayImageAndWait(const uint8_t* image, size_t size) {
    Check(size <= static_cast<size_t>(diphone::kOutputBufferSize),
          "an image fits the output buffer");
    const auto view = wave::ParseWaveImage(image, size);
    Check(view.has_value() && view->length + wave::kWaveHeaderSize == size,
          "an image's header tells its length");
}

platform::testing::ScratchFolder& Drive() {
    // This function-local static is created on first use, and every input in the process shares
    // it.
    static platform::testing::ScratchFolder drive;
    return drive;
}

// The first two bytes give the first part's length, low byte first, and that length is cut to what
// remains. For example, 05 00 "abcdefg" gives "abcde" and "fg". With fewer than two bytes, the
// first part is empty and the second is all the data.
TwoParts SplitTwo(std::string_view data) {
    if (data.size() < 2) return {{}, data};
    const size_t length = static_cast<uint8_t>(data[0]) | static_cast<uint8_t>(data[1]) << 8;
    data.remove_prefix(2);
    const size_t first = std::min(length, data.size());
    return {data.substr(0, first), data.substr(first)};
}

std::string WaveFile(const std::vector<uint8_t>& samples) {
    uint8_t header[wave::kWaveHeaderSize];
    // The header is for 8-bit mono sound at 11025 samples a second, followed by the raw samples.
    wave::MakeWaveHeader(header, static_cast<uint32_t>(samples.size()), 11025, 8, 1);
    return std::string(reinterpret_cast<const char*>(header), sizeof header) +
           std::string(samples.begin(), samples.end());
}

std::string SmallVoiceIni() {
    std::string ini = "[TRADUTOR]\r\nVELOCIDADE=3\r\n[SINTETIZADOR]\r\n";
    for (int speed = 1; speed <= 5; ++speed) {
        const std::string n = std::to_string(speed);
        // All five speeds use the same PEQUENA unit set. PGMKORVAL points to C:\tarvel, which the
        // drive mapped as C holds.
        ini += "DIFONES" + n + "=PEQUENA\r\nCORTEFON" + n + "=20\r\nSOBRAFON" + n +
               "=40\r\nINTERPAL" + n + "=100\r\n";
    }
    return ini + "[KORVAL]\r\nPGMKORVAL=C:\\tarvel\r\n";
}

void WriteSmallVoice(const platform::testing::ScratchFolder& drive, Rules rules) {
    std::string index;
    std::string data;
    for (const auto& [name, samples] : SmallUnits()) {
        std::string record(1, static_cast<char>(name.size()));
        std::string padded = name;
        padded.resize(8, '\0');
        // Each record is one length byte, the name padded to 8 bytes with NULs, a 16-bit sample
        // count and a 32-bit offset. The offset is taken before the append, so it marks where this
        // unit's samples start.
        index += record + padded + Le16(static_cast<uint32_t>(samples.size())) +
                 Le32(static_cast<uint32_t>(data.size()));
        data.append(samples.begin(), samples.end());
    }
    drive.Write("tarvel/som/difones/PEQUENA.IND", index);
    drive.Write("tarvel/som/difones/PEQUENA.DIF", data);
    if (rules == Rules::kShipped) {
        drive.Write("tarvel/som/difones/regras.rgr", ReadSource("voice/regras.rgr"));
        drive.Write("tarvel/som/difones/portug.exc", ReadSource("voice/portug.exc"));
    } else {
        drive.Write("tarvel/som/difones/regras.rgr",
                    "(A)=a\n(B)=b\n(C)=k\n(D)=d\n(E)=e\n(I)=i\n(L)=l\n(M)=m\n(O)=o\n(S)=s\n"
                    "(SA)=za\n(U)=u\n");
        drive.Write("tarvel/som/difones/portug.exc", "dia=djIa\n");
    }
    const std::vector<uint8_t> letter(90, 100);
    for (const char* name : {"_44",  "_46",  "_48",   "_49",    "_53",     "_97",     "_98",
                             "_65",  "_231", "_zero", "_MENOS", "_um",     "_dois",   "_cem",
                             "_mil", "_e",   "_hora", "_horas", "_minuto", "_minutos"}) {
        drive.Write(std::string("tarvel/som/letras/") + name + ".wav", WaveFile(letter));
    }
    drive.Write("tarvel/som/Duplora/ACERTO.wav", WaveFile(std::vector<uint8_t>(200, 90)));
    drive.Write("tarvel/som/Duplora/GANHOU.wav", WaveFile(std::vector<uint8_t>(300, 170)));
    drive.Write("WINDOWS/KORVAL.INI", SmallVoiceIni());
}

void AgeFolders(const platform::testing::ScratchFolder& drive) {
    // The access and modification times of the drive root and of every folder under it are set to
    // 1 000 000 000 seconds after the epoch; files are not touched.
    const struct timespec long_ago[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    namespace fs = std::filesystem;
    std::vector<std::string> folders = {drive.Path()};
    for (const auto& entry : fs::recursive_directory_iterator(drive.Path())) {
        if (entry.is_directory()) folders.push_back(entry.path().string());
    }
    for (const std::string& folder : folders)
        ::utimensat(AT_FDCWD, folder.c_str(), long_ago, 0);
}

VirtualProgram::VirtualProgram(const std::string& drive)
    : program(app::Backend{backend.Host(), backend.Window(), backend.WaveOut(), backend.Tones()},
              {{'C', drive}}) {}

VirtualProgram& StartedProgram::Next() {
    // A program is reused for up to most_inputs_ inputs; the post-increment counts the current
    // input.
    if (program_ && inputs_++ < most_inputs_) return *program_;
    // The old program is destroyed before the new one is built, so two never exist at once.
    program_.reset();
    program_ = std::make_unique<VirtualProgram>(Drive().Path());
    inputs_ = 0;
    VirtualProgram& run = *program_;
    const platform::virt::RunResult result =
        run.backend.Run([&] { run.program.speech.StartSpeech(0, ""); }, false);
    // A stall, or any exit code other than -1, ends the whole run.
    if (result.stalled || result.exitCode != -1) Fail("the small voice does not start");
    return run;
}

}  // namespace fuzz
