// For the tests of korval: a drive C in a temporary folder holding a small voice (the letters
// and units folders, a unit database, rule and exception files, KORVAL.INI), and one command
// line run against it with its output collected.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "diphone/testing/voice_fixture.h"
#include "korval/korval.h"

namespace korval::testing {

// Rules that translate "casa, BR" into [k/A/za][ /_,][ /_b][ /_r].
inline constexpr const char* kRules = "(C)=k\n(K)=k\n(A)=a\n(SA)=za\n";
// Speed 3 uses the database TESTE, uncut, without silence between words.
inline constexpr const char* kIni =
    "[TRADUTOR]\r\nVELOCIDADE=3\r\n"
    "[SINTETIZADOR]\r\nDIFONES3=TESTE\r\nCORTEFON3=0\r\nSOBRAFON3=0\r\nINTERPAL3=0\r\n";

class TestDrive {
  public:
    TestDrive() {
        voice.WriteUnitsFile("regras.rgr", kRules);
        voice.WriteUnitsFile("portug.exc", "bebe=kasa\n");
    }

    // The configuration and a database of the units (name, length) in the default folders.
    void WriteVoice(const std::vector<diphone::testing::Unit>& units) {
        WriteIni(kIni);
        voice.WriteDatabase(units, "TESTE");
    }
    void WriteIni(const std::string& text) { voice.drive.Write("WINDOWS/KORVAL.INI", text); }
    // A file anywhere in the drive; returns its native path.
    std::string Write(const std::string& name, const std::string& bytes) {
        return voice.drive.Write(name, bytes);
    }
    const std::string& Path() const { return voice.drive.Path(); }

    int Run(const std::vector<std::string>& args, const std::string& input = "") {
        std::istringstream in(input);
        out.str("");
        err.str("");
        Context context{{{'C', Path()}}, in, out, err};
        return RunKorval(args, context);
    }
    std::string Out() const { return out.str(); }
    std::string Err() const { return err.str(); }

    diphone::testing::VoiceFixture voice;
    std::ostringstream out;
    std::ostringstream err;
};

}  // namespace korval::testing
