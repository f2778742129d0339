// A whole game spoken by the Portuguese text-to-speech engine (SAPI=S, TIPOSAPI=3) on the
// virtual backend, over the drive folder the build lays out: the engine's data files and its own
// diphone voice, rendered by the program's own MBROLA library, which the test program loads from
// beside itself as the game does.
#include <gtest/gtest.h>

#include <algorithm>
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
namespace vk = platform::vk;
using testing::Heard;
using testing::ObjectList;
using testing::ProgramRun;

// Enough objects for the 4x4 board, with accents, a hyphen, blanks and a cedilla.
const std::vector<std::string> kWords = {
    "lápis", "relógio", "chapéu", "guarda-chuva", "escova de dentes", "óculos",  "maçã",
    "pão",   "cadeira", "mesa",   "telefone",     "caneta",           "tesoura", "açúcar",
    "pente", "chave",   "sabão",  "fogão",        "janela",           "cão"};

// KORVAL.INI of the run's drive with speech handed to the server of type 3.
void ChooseTextToSpeech(const fs::path& drive) {
    const fs::path ini = drive / "WINDOWS" / "KORVAL.INI";
    std::ifstream in(ini, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    const auto set = [&bytes](const std::string& key, const std::string& value) {
        const size_t at = bytes.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        const size_t end = bytes.find_first_of("\r\n", at + 1);
        bytes.replace(at + 1, end - at - 1, key + "=" + value);
    };
    set("SAPI", "S");
    set("TIPOSAPI", "3");
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << bytes;
}

bool IsEngineBlock(const platform::virt::PlayedBlock& block) {
    return block.format == platform::WaveFormat{16000, 16, 1};
}

TEST(TextToSpeechGameTest, WholeGameSpokenByTheEngineAndCutByKeys) {
    if (const std::string problem = ProgramRun::DriveProblem(); !problem.empty())
        GTEST_SKIP() << problem;
    ProgramRun run(ObjectList(kWords));
    if (!fs::exists(run.Drive() / "tarvel" / "irematts" / "br4"))
        GTEST_SKIP() << "the build's drive folder has no diphone voice";
    ChooseTextToSpeech(run.Drive());
    // "n" to the instructions, typed 300 ms into the first line's speech, which it cuts; "1"
    // to the 4x4 board, a step and ESC in the review, every pair.
    std::string library;  // the MBROLA library the engine had bound while the game ran
    run.Script().AfterSoundMs(300).Type("n").WhenIdle().Type("1").Call([&run, &library] {
        library = run.TheProgram().mbrola.Library();
        run.WalkTo(2);
        run.Script().Key(vk::kEscape).Call([&run] {
            run.StartPhase();
            run.FindAllPairs();
        });
    });
    const platform::virt::RunResult result = run.RunGame();
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = run.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\"Você fez: 0 tentativas\""), lines.end());
    if (library.find("libduplora-mbrola") == std::string::npos)
        GTEST_SKIP() << "a system MBROLA library spoke: " << library;

    // No text went to the built-in voice, and the engine made sound for every text with
    // letters: at least one block of its format each.
    size_t texts = 0;
    for (const Heard& heard : run.Record()) {
        if (!heard.isText) continue;
        EXPECT_TRUE(heard.units.empty()) << heard.name;
        if (std::any_of(heard.name.begin(), heard.name.end(),
                        [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
            ++texts;
        }
    }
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
    ChooseTextToSpeech(run.Drive());
    ASSERT_TRUE(fs::remove(run.Drive() / "tarvel" / "irematts" / GetParam().missing));
    run.Script().AfterSoundMs(300).Type("n").WhenIdle().Type("1").Call([&run] {
        run.WalkTo(2);
        run.Script().Key(vk::kEscape).Call([&run] {
            run.StartPhase();
            run.FindAllPairs();
        });
    });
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
