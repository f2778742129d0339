// The Braille keyboard through the whole program on the virtual backend: KORVAL.INI's mode and
// its tones when the window opens, the mode keys Ctrl+Alt+F11 and F12 with theirs, and whole
// games played by chords (F, D, S, J, K, L and the space bar pressed together and released),
// with arrows as special keys and Enter and Esc both as their own keys and as chords with the
// space bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/braille.h"
#include "platform/sdl/testing/program_drive.h"
#include "platform/text_encoding.h"
#include "platform/virtual/virtual_backend.h"

namespace console {
namespace {

namespace vk = platform::vk;
using platform::sdl::testing::DriveSetup;
using platform::sdl::testing::ProgramDrive;

constexpr uint32_t kDotKeys[6] = {'F', 'D', 'S', 'J', 'K', 'L'};  // dots 1 to 6
constexpr uint8_t kCtrlAlt = platform::kModCtrl | platform::kModAlt;

// A tone as heard: its frequency (0 when the image is no tone of the mode changes) and length.
struct Heard {
    int hz = 0;
    uint64_t ms = 0;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& tone) {
    return out << tone.hz << " Hz " << tone.ms << " ms";
}

class BrailleGameTest : public ::testing::Test {
  protected:
    void Start(const DriveSetup& setup, bool key_releases = true) {
        drive = std::make_unique<ProgramDrive>(setup);
        app::Backend backend{vb.Host(), vb.Window(), vb.WaveOut(), vb.Tones(), key_releases};
        program = std::make_unique<app::Program>(backend,
                                                 std::map<char, std::string>{{'C', drive->Path()}});
        program->speech.SetSpeakObserver(
            [this](std::string_view text) { spoken.push_back(platform::Cp1252ToUtf8(text)); });
    }

    platform::virt::ScriptBuilder& Script() { return vb.Script(); }

    // The keys pressed together, then released in the same order; `space` adds the space bar.
    void Chord(std::initializer_list<int> dots, bool space = false) {
        std::vector<uint32_t> keys;
        if (space) keys.push_back(vk::kSpace);
        for (int dot : dots)
            keys.push_back(kDotKeys[dot - 1]);
        for (uint32_t key : keys)
            Script().Down(key);
        for (uint32_t key : keys)
            Script().Up(key);
    }

    // The chord that types `character` from the Braille table.
    void ChordOf(uint8_t character) {
        for (int pattern = 1; pattern < 64; ++pattern) {
            if (kBrailleTable[pattern] != character) continue;
            std::vector<uint32_t> keys;
            for (int dot = 0; dot < 6; ++dot) {
                if ((pattern & (1 << dot)) != 0) keys.push_back(kDotKeys[dot]);
            }
            for (uint32_t key : keys)
                Script().Down(key);
            for (uint32_t key : keys)
                Script().Up(key);
            return;
        }
        ADD_FAILURE() << "no chord types " << int{character};
    }

    // Once the play phase waits: every pair found, each card marked by `mark` (its place in the
    // order of marking given).
    void ThenFindAllPairs(std::function<void(int)> mark) {
        Script().Call([this, mark] {
            const game::GameState& state = program->game.State();
            std::map<std::string, std::vector<int>> cards;
            for (int i = 1; i <= state.cardCount; ++i)
                cards[state.board[static_cast<size_t>(i)]].push_back(i);
            int row = 1;
            int col = 1;
            int marked = 0;
            for (const auto& [word, indexes] : cards) {
                for (int index : indexes) {
                    Script().Arrows(row, col, (index - 1) / state.cols + 1,
                                    (index - 1) % state.cols + 1);
                    mark(marked++);
                }
            }
        });
    }

    // The tones played from `first` on.
    std::vector<Heard> Tones(size_t first = 0) {
        std::vector<Heard> heard;
        const auto& tones = vb.Tones().Tones();
        for (size_t i = first; i < tones.size(); ++i) {
            int hz = 0;
            for (int candidate : {100, 400, 800, 1600}) {
                if (tones[i].image == BuildToneImage(static_cast<uint16_t>(candidate)))
                    hz = candidate;
            }
            heard.push_back({hz, tones[i].DurationMs()});
        }
        return heard;
    }

    bool Spoke(const std::string& text) const {
        return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
    }

    platform::virt::VirtualBackend vb;
    std::unique_ptr<ProgramDrive> drive;
    std::unique_ptr<app::Program> program;
    std::vector<std::string> spoken;
};

struct OpeningCase {
    int configured;  // MODO
    int mode;        // the mode in force
    std::vector<Heard> tones;
};

void PrintTo(const OpeningCase& c, std::ostream* out) {
    *out << "MODO=" << c.configured;
}

class OpeningTonesTest : public BrailleGameTest,
                         public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningTonesTest, TheConfiguredModeSoundsItsTonesWhenTheWindowOpens) {
    const OpeningCase& c = GetParam();
    Start({.brailleMode = c.configured});
    int mode_at_question = -1;
    Script().WhenScreenShows("Deseja instruções?").Call([&] {
        mode_at_question = program->console.BrailleMode();
    });
    Script().Close();
    EXPECT_EQ(vb.Run([&] { program->game.RunGame(); }).exitCode, 0);
    EXPECT_EQ(mode_at_question, c.mode);
    EXPECT_EQ(Tones(), c.tones);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpeningTonesTest,
                         ::testing::Values(OpeningCase{0, 0, {}},
                                           OpeningCase{1, 1, {{800, 200}, {1600, 200}}},
                                           OpeningCase{2, 2, {{800, 200}, {400, 200}}},
                                           OpeningCase{3, 1, {{800, 200}, {1600, 200}}}),
                         [](const ::testing::TestParamInfo<OpeningCase>& param) {
                             return "Modo" + std::to_string(param.param.configured);
                         });

TEST_F(BrailleGameTest, TheModeKeysStepThroughTheModesWithTheirTones) {
    struct Step {
        uint32_t key;
        int mode;
        std::vector<Heard> tones;
    };
    const std::vector<Step> steps = {
        {vk::kF12, 0, {}},  // already off: no tone
        {vk::kF11, 1, {{800, 200}, {1600, 200}}},
        {vk::kF11, 2, {{800, 200}, {400, 200}}},
        {vk::kF11, 1, {{800, 200}, {1600, 200}}},
        {vk::kF12, 0, {{100, 200}}},
    };
    Start({.brailleMode = 0});
    std::vector<int> modes;
    std::vector<std::vector<Heard>> tones;
    Script().WhenScreenShows("Deseja instruções?");
    for (const Step& step : steps) {
        Script().Key(step.key, kCtrlAlt);
        Script().Call([&] {
            modes.push_back(program->console.BrailleMode());
            size_t before = 0;
            for (const auto& heard : tones)
                before += heard.size();
            tones.push_back(Tones(before));
        });
    }
    Script().Close();
    EXPECT_EQ(vb.Run([&] { program->game.RunGame(); }).exitCode, 0);
    ASSERT_EQ(modes.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(modes[i], steps[i].mode);
        EXPECT_EQ(tones[i], steps[i].tones);
    }
}

// Mode 2 from KORVAL.INI; letters by chords, the board's number with the number sign, arrows
// as they are, Esc as space with dots 2-3; then in the play phase mode 1 (Ctrl+Alt+F11) with
// Enter as space with dots 1-3-4 and as the Enter key, and mode 0 (Ctrl+Alt+F12) halfway, where
// keys type their own characters again.
TEST_F(BrailleGameTest, WholeGamePlayedByChords) {
    Start({.brailleMode = 2});
    Script().WhenScreenShows("Deseja instruções?");
    ChordOf('n');  // the F, S, J and K keys' own letters are dropped: the answer is "n"
    Script().WhenScreenShows("1 para 4x4").Call([&] {
        EXPECT_TRUE(vb.Window().Shows("nGerando tabuleiro..."));
    });
    ChordOf('#');  // number sign, then "a": "1"
    ChordOf('a');
    Script().WhenScreenShows("ESC termina a revisão.").Key(vk::kRight);
    ChordOf('k');  // the column
    Script().Key(vk::kDown);
    ChordOf('l');         // the row
    Chord({2, 3}, true);  // Esc
    Script().Key(vk::kF11, kCtrlAlt);
    size_t tones_before_play = 0;
    Script().Call([&] { tones_before_play = vb.Tones().Tones().size(); });
    ThenFindAllPairs([&](int marked) {
        if (marked == 8) {
            Script().Key(vk::kF12, kCtrlAlt);
            Script().Type("k");  // a plain key again: the column
        }
        if (marked < 8 && marked % 2 == 0) {
            Chord({1, 3, 4}, true);
        } else {
            Script().Key(vk::kReturn);
        }
    });

    const platform::virt::RunResult result = vb.Run([&] { program->game.RunGame(); });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(vb.HasPendingSteps());
    EXPECT_EQ(program->game.State().attempts, 0);
    EXPECT_TRUE(Spoke("2"));  // the column and the row in the review
    EXPECT_TRUE(Spoke("Você fez: 0 tentativas"));
    EXPECT_EQ(Tones(), (std::vector<Heard>{{800, 200},
                                           {400, 200},  // the window opens in mode 2
                                           {800, 200},
                                           {1600, 200},    // Ctrl+Alt+F11: mode 1
                                           {100, 200}}));  // Ctrl+Alt+F12: off
    EXPECT_EQ(tones_before_play, 4u);
}

TEST_F(BrailleGameTest, OffWhereKeyReleasesCannotBeSeen) {
    Start({.brailleMode = 2}, /*key_releases=*/false);
    Script().WhenScreenShows("Deseja instruções?").Type("s");  // S is no dot here
    Script().WhenScreenShows("Comandos durante o jogo:").Close();
    EXPECT_EQ(vb.Run([&] { program->game.RunGame(); }).exitCode, 0);
    EXPECT_EQ(program->console.BrailleMode(), 0);
    EXPECT_TRUE(Tones().empty());
}

}  // namespace
}  // namespace console
