// A whole game spoken by the Portuguese text-to-speech engine (SAPI=S, TIPOSAPI=3) on the
// virtual backend, over the drive folder the build lays out: the engine's data files and its own
// diphone voice, rendered by the program's own MBROLA library, which the test program loads from
// beside itself as the game does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/program_run.h"
#include "game/game.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::Heard;
using testing::ObjectList;
using testing::ProgramRun;

// Enough objects for the 4x4 board, with accents, a hyphen, blanks and a cedilla.
const std::vector<std::string> kWords = {
    "lápis", "relógio", "chapéu", "guarda-chuva", "escova de dentes", "óculos",  "maçã",
    "pão",   "cadeira", "mesa",   "telefone",     "caneta",           "tesoura", "açúcar",
    "pente", "chave",   "sabão",  "fogão",        "janela",           "cão"};

// The texts with letters that the game spoke, each checked to have gone to no unit of the
// built-in voice.
size_t CountTextsAwayFromTheBuiltInVoice(const ProgramRun& run) {
    size_t texts = 0;
    for (const Heard& heard : run.Record()) {
        if (!heard.isText) continue;
        EXPECT_TRUE(heard.units.empty()) << heard.name;
        if (std::any_of(heard.name.begin(), heard.name.end(),
                        [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
            ++texts;
        }
    }
    return texts;
}

// KORVAL.INI of the run's drive with speech handed to the server of type 3.
void ChooseTextToSpeech(const ProgramRun& run) {
    run.SetIniKey("SAPI", "S");
    run.SetIniKey("TIPOSAPI", "3");
}

#ifdef _WIN32
// Windows looks in the program's folder first, where the build puts the program's own library.
constexpr const char* kOwnLibrary = "mbrola.dll";
#else
constexpr const char* kOwnLibrary = "libduplora-mbrola";
#endif

bool IsEngineBlock(const platform::virt::PlayedBlock& block) {
    return block.format == platform::WaveFormat{16000, 16, 1};
}

TEST(TextToSpeechGameTest, WholeGameSpokenByTheEngineAndCutByKeys) {
    if (const std::string problem = ProgramRun::DriveProblem(); !problem.empty())
        GTEST_SKIP() << problem;
    ProgramRun run(ObjectList(kWords));
    if (!fs::exists(run.Drive() / "tarvel" / "irematts" / "br4"))
        GTEST_SKIP() << "the build's drive folder has no diphone voice";
    ChooseTextToSpeech(run);
    // "n" to the instructions, typed 300 ms into the first line's speech, which it cuts; "1"
    // to the 4x4 board, a step and ESC in the review, every pair.
    std::string library;  // the MBROLA library the engine had bound while the game ran
    run.Script().AfterSoundMs(300).Type("n").WhenIdle().Type("1").Call([&run, &library] {
        library = run.TheProgram().mbrola.Library();
        run.StepReviewAndFindAllPairs();
    });
    const platform::virt::RunResult result = run.RunGame();
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = run.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\"Você fez: 0 tentativas\""), lines.end());
    if (library.find(kOwnLibrary) == std::string::npos)
        GTEST_SKIP() << "a system MBROLA library spoke: " << library;

    // No text went to the built-in voice, and the engine made sound for every text with
    // letters: at least one block of its format each.
    const size_t texts = CountTextsAwayFromTheBuiltInVoice(run);
    const auto& blocks = run.Backend().WaveOut().Blocks();
    const auto engine_blocks = std::count_if(blocks.begin(), blocks.end(), IsEngineBlock);
    EXPECT_GT(texts, 20u);
    EXPECT_GE(static_cast<size_t>(engine_blocks), texts);
    // Keys came while the engine spoke: its sound was cut, as any key cuts speech.
    const auto cut = std::count_if(blocks.begin(), blocks.end(), [](const auto& block) {
        return IsEngineBlock(block) && block.cut;
    });
    EXPECT_GT(cut, 0);
    // And it was speech: some block holds sound well above silence.
    int16_t loudest = 0;
    for (const auto& block : blocks) {
        if (!IsEngineBlock(block)) continue;
        for (size_t at = 0; at + 1 < block.data.size(); at += 2) {
            const auto v = static_cast<int16_t>(block.data[at] | block.data[at + 1] << 8);
            loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(v)));
        }
    }
    EXPECT_GT(loudest, 3000);
}

#ifndef _WIN32
// (On Windows an installed MBROLA is its mbrola.dll, found where the game's own would be: there is
// no mbrola program to hand lines to.)
// With an MBROLA voice installed the way Debian installs br4 (here the registry file names the
// database, and the tests' stand-in for the mbrola program is first on PATH), the game speaks
// through that program: one run per line, every text heard from it, none from the built-in voice.
TEST(TextToSpeechGameTest, AnInstalledMbrolaProgramSpeaksTheWholeGame) {
    if (const std::string problem = ProgramRun::DriveProblem(); !problem.empty())
        GTEST_SKIP() << problem;
    ProgramRun run(ObjectList(kWords));
    ChooseTextToSpeech(run);
    const fs::path database = run.Drive() / "mbrola" / "br4";
    fs::create_directories(database.parent_path());
    std::ofstream(database)
        << "FAKE MBROLA DATABASE\n_ a e ee i o oo u @ en in on un w y b d f g h "
           "j k l lh m n nh p r rr s t v x z r2 s2 m2\n";
    std::ofstream(run.Drive() / "WINDOWS" / "REGISTRY.REG")
        << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\r\n@=\""
        << database.string() << "\"\r\n";
    const fs::path log = run.Drive() / "mbrola" / "runs.log";
    const std::string old_path = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (std::string(FAKE_MBROLA_DIR) + ":" + old_path).c_str(), 1);
    ::setenv("FAKE_MBROLA_LOG", log.c_str(), 1);
    run.Script().WhenIdle().Type("n").WhenIdle().Type("1").Call(
        [&run] { run.StepReviewAndFindAllPairs(); });
    const platform::virt::RunResult result = run.RunGame();
    ::setenv("PATH", old_path.c_str(), 1);
    ::unsetenv("FAKE_MBROLA_LOG");
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);

    const size_t texts = CountTextsAwayFromTheBuiltInVoice(run);
    EXPECT_GT(texts, 20u);
    // Each text was one run of the program on the registered database, errors ignored (-e).
    std::ifstream runs(log);
    size_t speaking_runs = 0;
    for (std::string line; std::getline(runs, line);) {
        if (line.find("-i ") != std::string::npos) continue;  // the start's look at the database
        EXPECT_NE(line.find("-e"), std::string::npos) << line;
        EXPECT_NE(line.find(database.string()), std::string::npos) << line;
        ++speaking_runs;
    }
    EXPECT_GE(speaking_runs, texts);
    // The program's samples (100 times the place of a known phoneme) reached the sound device.
    const auto& blocks = run.Backend().WaveOut().Blocks();
    bool heard_program = false;
    for (const auto& block : blocks) {
        if (!IsEngineBlock(block)) continue;
        for (size_t at = 0; at + 1 < block.data.size(); at += 2) {
            const auto v = static_cast<int16_t>(block.data[at] | block.data[at + 1] << 8);
            if (v != 0 && v % 100 == 0) heard_program = true;
        }
    }
    EXPECT_TRUE(heard_program);
}
#endif

struct Unusable {
    const char* name;
    const char* missing;  // the file taken away from the engine's folder, C:\tarvel\irematts
};

class TextToSpeechFallbackTest : public ::testing::TestWithParam<Unusable> {};

// Where the engine cannot start, the game is still heard whole, in the built-in voice, with no
// message in its way.
TEST_P(TextToSpeechFallbackTest, TheBuiltInVoiceSpeaksTheWholeGame) {
    if (const std::string problem = ProgramRun::DriveProblem(); !problem.empty())
        GTEST_SKIP() << problem;
    if (fs::exists("/usr/share/mbrola/br4/br4")) GTEST_SKIP() << "Debian's br4 voice would speak";
    ProgramRun run(ObjectList(kWords));
    ChooseTextToSpeech(run);
    ASSERT_TRUE(fs::remove(run.Drive() / "tarvel" / "irematts" / GetParam().missing));
    run.Script().AfterSoundMs(300).Type("n").WhenIdle().Type("1").Call(
        [&run] { run.StepReviewAndFindAllPairs(); });
    const platform::virt::RunResult result = run.RunGame();
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = run.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\"Você fez: 0 tentativas\""), lines.end());

    size_t spoken = 0;
    for (const Heard& heard : run.Record()) {
        if (heard.isText && !heard.units.empty()) ++spoken;
    }
    EXPECT_GT(spoken, 20u);
    const auto& blocks = run.Backend().WaveOut().Blocks();
    EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(), IsEngineBlock), 0);
    EXPECT_TRUE(run.Notices().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TextToSpeechFallbackTest,
                         ::testing::Values(Unusable{"NoVoice", "br4"},
                                           Unusable{"NoRules", "portug.nrl"}),
                         [](const ::testing::TestParamInfo<Unusable>& unusable) {
                             return std::string(unusable.param.name);
                         });

}  // namespace
}  // namespace app
