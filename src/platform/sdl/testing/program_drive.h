// A drive C: for whole-program runs, written to a temporary folder by the test: KORVAL.INI
// with the look and Braille mode the test asks for, a tiny voice (no rules, no exceptions, no
// units: it spells every word with a short sound a letter), the object list and the game's two
// sounds.
//
//   ProgramDrive drive({.background = 1, .text = 14, .brailleMode = 2});
//   app::Program program(backend, {{'C', drive.Path()}});
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace platform::sdl::testing {

struct DriveSetup {
    int background = 1;      // CORFUNDO
    int text = 14;           // CORLETRA
    int brailleMode = 0;     // MODO
    int magnify = 2;         // AMPLIF
    int fontHeight = 16;     // ALTURALETRA; the width comes from the font
    std::string sapi = "N";  // SAPI of TRADUTOR: S hands all text to a speech server
    std::vector<std::string> servfala = {};  // the lines of section SERVFALA ("TIPOSAPI=4", ...)
    // The object list, one word a line; the 4x4 board takes eight of ten or more.
    std::vector<std::string> words = {"gato",  "pato", "vaca", "bode",  "cavalo",
                                      "porco", "sapo", "galo", "peixe", "abelha"};
};

class ProgramDrive {
  public:
    explicit ProgramDrive(const DriveSetup& setup) : path_(MakeFolder()) {
        namespace fs = std::filesystem;
        fs::create_directories(path_ / "WINDOWS");
        fs::create_directories(path_ / "tarvel" / "som" / "letras");
        fs::create_directories(path_ / "tarvel" / "som" / "difones");
        fs::create_directories(path_ / "tarvel" / "som" / "Duplora");
        Write("WINDOWS/KORVAL.INI", Configuration(setup));
        Write("tarvel/som/difones/regras.rgr", "");
        Write("tarvel/som/difones/portug.exc", "");
        // No units: every word is spelled, each letter and digit a 10 ms sound of its own.
        Write("tarvel/som/difones/TESTE.IND", "");
        Write("tarvel/som/difones/TESTE.DIF", "");
        for (const auto& [first, last] : {std::pair{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}) {
            for (char c = first; c <= last; ++c) {
                Write("tarvel/som/letras/_" + std::to_string(static_cast<int>(c)) + ".wav",
                      Wave(std::string(kLetterSamples, c)));
            }
        }
        Write("tarvel/som/Duplora/ACERTO.wav", Wave(std::string(400, '\x11')));
        Write("tarvel/som/Duplora/GANHOU.wav", Wave(std::string(400, '\x22')));
        std::string list;
        for (const std::string& word : setup.words)
            list += word + "\r\n";
        Write("tarvel/duplora.mem", list);
    }
    ~ProgramDrive() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ProgramDrive(const ProgramDrive&) = delete;
    ProgramDrive& operator=(const ProgramDrive&) = delete;

    std::string Path() const { return path_.string(); }

    static std::string Configuration(const DriveSetup& s) {
        std::string ini;
        for (const std::string& line : {
                 std::string("[TRADUTOR]"),
                 std::string("VELOCIDADE=3"),
                 std::string("DIRLETRAS=C:\\tarvel\\som\\letras"),
                 std::string("DIRDIFONES=C:\\tarvel\\som\\difones"),
                 "SAPI=" + s.sapi,
                 std::string("[SINTETIZADOR]"),
                 std::string("DIFONES3=TESTE"),
                 std::string("[VIDEO]"),
                 "CORFUNDO=" + std::to_string(s.background),
                 "CORLETRA=" + std::to_string(s.text),
                 "AMPLIF=" + std::to_string(s.magnify),
                 std::string("FONTE=DejaVu Sans Mono"),
                 std::string("LARGURALETRA=0"),
                 "ALTURALETRA=" + std::to_string(s.fontHeight),
                 std::string("CANTOTELA=N"),
                 std::string("[BRAILLE]"),
                 "MODO=" + std::to_string(s.brailleMode),
             }) {
            ini += line + "\r\n";
        }
        if (!s.servfala.empty()) ini += "[SERVFALA]\r\n";
        for (const std::string& line : s.servfala)
            ini += line + "\r\n";
        return ini;
    }

  private:
    static std::filesystem::path MakeFolder() {
        static std::atomic<int> drives{0};
        auto path =
            std::filesystem::temp_directory_path() /
            ("duplora-drive-" + std::to_string(::getpid()) + "-" + std::to_string(drives++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

    static std::string Le(uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    }

    // 8-bit mono PCM at 11 025 Hz.
    static std::string Wave(const std::string& samples) {
        const auto n = static_cast<uint32_t>(samples.size());
        return "RIFF" + Le(n + 36, 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) +
               Le(11025, 4) + Le(11025, 4) + Le(1, 2) + Le(8, 2) + "data" + Le(n, 4) + samples;
    }

    static constexpr size_t kLetterSamples = 110;
    std::filesystem::path path_;
};

}  // namespace platform::sdl::testing
