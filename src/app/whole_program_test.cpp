// The whole program speaking with its own voice: games played by script on the virtual backend
// over the drive folder the build lays out (its KORVAL.INI, letters, unit database and game
// sounds), with what the device played read back as recorded files, clicks, tones and speech,
// and the units the synthesizer took for every text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/program_run.h"
#include "game/game.h"
#include "game/texts.h"
#include "platform/text_encoding.h"

namespace app {
namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;
using testing::ContainsRun;
using testing::Heard;
using testing::ObjectList;
using testing::ProgramRun;
using Lines = std::vector<std::string>;

constexpr uint32_t kF8 = vk::kF1 + 7;

// Objects with accents, a hyphen, blanks and a cedilla; enough of them for the 6x5 board.
const std::vector<std::string> kWords = {
    "lápis", "relógio", "chapéu", "guarda-chuva", "escova de dentes", "óculos",  "maçã",
    "pão",   "cadeira", "mesa",   "telefone",     "caneta",           "tesoura", "açúcar",
    "pente", "chave",   "sabão",  "fogão",        "janela",           "cão"};

#define SKIP_WITHOUT_DRIVE()                                                      \
    if (const std::string problem = ProgramRun::DriveProblem(); !problem.empty()) \
    GTEST_SKIP() << problem

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string Utf8(std::string_view cp1252) {
    return platform::Cp1252ToUtf8(cp1252);
}

bool HasLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 128;
    });
}

std::string Joined(const Lines& lines) {
    std::ostringstream out;
    for (const std::string& line : lines)
        out << line << "\n";
    return out.str();
}

size_t Find(const Lines& lines, const std::string& line, size_t from = 0) {
    const auto it = std::find(lines.begin() + static_cast<long>(std::min(from, lines.size())),
                              lines.end(), line);
    return static_cast<size_t>(it - lines.begin());
}

// A whole 4x4 game: "n" to the instructions, "1" to the menu, one step and ESC in the review;
// in the play phase a bump against the top border, one step right, K and L, then every pair.
void ScriptWholeGame(ProgramRun& run) {
    run.Script().Type("n").Type("1").Call([&run] {
        run.WalkTo(2);
        run.Script().Key(vk::kEscape).Call([&run] {
            run.StartPhase();
            run.Script().Key(vk::kUp);
            run.WalkTo(2);
            run.Script().Type("k").Type("l");
            run.FindAllPairs();
        });
    });
}

TEST(WholeProgramTest, WholeGameWithTheRealVoice) {
    SKIP_WITHOUT_DRIVE();
    ProgramRun run(ObjectList(kWords));
    ScriptWholeGame(run);
    const platform::virt::RunResult result = run.RunGame();
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);
    const Lines lines = run.Lines();
    SCOPED_TRACE(Joined(lines));

    // Typed answers are echoed from their character files after the question is spoken.
    EXPECT_TRUE(ContainsRun(lines, {"_63", "_110", "\"Gerando tabuleiro...\""}));
    const size_t menu = Find(lines, Quoted(Utf8(game::text::kBoardMenu[2])));
    const size_t review = Find(lines, Quoted(Utf8(game::text::kReviewHelp)));
    ASSERT_LT(menu, review);
    EXPECT_EQ(Find(lines, "_49", menu), review - 1);
    // The menu's numbers are words from recorded files, "54" joined into one sound.
    EXPECT_TRUE(ContainsRun(lines, {"_cinquen", "_e", "_quatro"}));

    // The border: the tone, then the empty found word said twice.
    EXPECT_TRUE(ContainsRun(lines, {"<bump>", "\"\"", "\"\""}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<bump>"), 1);
    // K and L: the echo, then the column and the row as number words.
    EXPECT_TRUE(ContainsRun(lines, {"_107", "\"2\"", "_dois", "_108", "\"1\"", "_um"}));

    // Every step clicks, and the card reached is said right after its click.
    const long ticks = std::count(lines.begin(), lines.end(), "<tick>");
    EXPECT_EQ(ticks, run.Steps());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "<tick>") {
            EXPECT_TRUE(i + 1 < lines.size() && lines[i + 1][0] == '"') << "tick " << i;
        }
    }
    // Each pair: "ACERTO", then its word said again, from its units.
    std::set<std::string> paired;
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i] != "ACERTO") continue;
        paired.insert(lines[i + 1]);
        EXPECT_EQ(lines[i + 2], "<speech>") << "after " << lines[i + 1];
    }
    std::set<std::string> board;
    for (int i = 1; i <= run.State().cardCount; ++i)
        board.insert(Quoted(Utf8(run.State().board[static_cast<size_t>(i)])));
    EXPECT_EQ(paired, board);
    EXPECT_EQ(board.size(), 8u);

    // The win: its sound, the score with the number as a recorded word, the goodbye.
    EXPECT_TRUE(ContainsRun(lines, {"GANHOU", "\"Você fez: 0 tentativas\"", "<speech>", "_58",
                                    "_zero", "<speech>", "\"Obrigado por jogar o Duplora.\""}));
    EXPECT_EQ(lines.back(), "_46");

    // Every text with letters was heard from units the database holds.
    EXPECT_EQ(run.MissingUnits(), Lines{});
    for (const Heard& heard : run.Record()) {
        if (heard.isText && HasLetter(heard.name)) {
            EXPECT_FALSE(heard.units.empty()) << heard.name;
        }
    }
    // One sound at a time, each played to its end.
    const auto& blocks = run.Backend().WaveOut().Blocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_FALSE(blocks[i].cut) << "block " << i;
        if (i > 0) {
            EXPECT_GE(blocks[i].startUs, blocks[i - 1].endUs) << "block " << i;
        }
    }
}

// The lines of a text file in the program's code page, CR, LF or both ending a line.
std::vector<std::string> FileLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    char c = 0;
    while (in.get(c)) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every line the game writes and every object of the list shipped with it, each spoken through
// the speech layer: all of them are made of units the database holds.
TEST(WholeProgramTest, EveryLineOfTheGameSpeaksWithNoMissingUnit) {
    SKIP_WITHOUT_DRIVE();
    namespace text = game::text;
    std::vector<std::string> texts = {
        std::string(text::kFirstLine),
        std::string(text::kAskInstructions),
        std::string(text::kGenerating),
        std::string(text::kReviewHelp),
        std::string(text::kChooseBoard),
        std::string(text::kPress),
        std::string(text::kListMissing),
        std::string(text::kListTooLong),
        std::string(text::kListEmpty),
        std::string(text::kListTooShort),
        std::string(text::kThanks),
        std::string(text::kEnd),
        std::string(text::kListUnreadable) + std::string(game::kObjectListFile),
        std::string(text::kSoundFolderMissing) + std::string(game::kSoundFolder),
        std::string(text::kScorePrefix) + "12" + std::string(text::kScoreSuffix),
    };
    for (std::string_view line : text::kBoardMenu)
        texts.emplace_back(line);
    for (std::string_view line : text::kInstructions) {
        if (!line.empty()) texts.emplace_back(line);
    }
    const std::vector<std::string> objects =
        FileLines(fs::path(DUPLORA_BINARY_DIR) / "drive" / "tarvel" / "duplora.mem");
    EXPECT_GE(objects.size(), 10u);
    texts.insert(texts.end(), objects.begin(), objects.end());

    ProgramRun run(ObjectList(kWords));
    const platform::virt::RunResult result = run.Run([&] {
        run.TheProgram().speech.StartSpeech(0, "");
        for (const std::string& line : texts)
            run.TheProgram().speech.WriteLnSpeak(line);
    });
    ASSERT_FALSE(result.stalled) << result.why;

    EXPECT_EQ(run.MissingUnits(), Lines{});
    std::vector<std::string> spoken;
    for (const Heard& heard : run.Record()) {
        if (!heard.isText) continue;
        spoken.push_back(heard.name);
        if (HasLetter(heard.name)) {
            EXPECT_FALSE(heard.units.empty()) << heard.name;
        }
    }
    ASSERT_EQ(spoken.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(spoken[i], Utf8(texts[i]));
}

// "s" to the question starts the instructions; a 2 typed while the first of them is spoken cuts
// it at once, silences the rest of the instructions and the whole menu, and answers the menu:
// the only sound before the review's prompt is the echo of the 2.
TEST(WholeProgramTest, KeyDuringTheInstructionsSilencesThemAndAnswersTheMenu) {
    SKIP_WITHOUT_DRIVE();
    ProgramRun run(ObjectList(kWords));
    platform::virt::VirtualBackend& vb = run.Backend();
    uint64_t key_us = 0;
    bool menu_written = false;
    run.Script().Type("s").AfterSoundMs(1500).Call([&] {
        key_us = vb.NowUs();
        for (const platform::Message& message : platform::virt::KeyStrokeMessages('2', 0))
            vb.Host().Post(message);
    });
    // The silenced lines are still written: the menu stands on the screen when the 2 is echoed.
    run.Script().WhenScreenShows(Utf8(game::text::kBoardMenu[2])).Call([&] {
        menu_written = vb.Window().Shows("e pode receber até 250 objetos.") &&
                       vb.Window().Shows(Utf8(game::text::kChooseBoard));
    });
    run.Script().Key(vk::kEscape).Key(vk::kEscape);
    const platform::virt::RunResult result = run.RunGame();
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);
    SCOPED_TRACE(Joined(run.Lines()));
    EXPECT_TRUE(menu_written);
    EXPECT_EQ(run.State().rows, 6);
    EXPECT_EQ(run.State().cols, 5);

    // The first instruction began to be spoken and was cut where the key came.
    const std::vector<Heard>& record = run.Record();
    const std::string first_instruction = Utf8(game::text::kInstructions[0]);
    const auto cut = std::find_if(record.begin(), record.end(), [&](const Heard& heard) {
        return !heard.isText && heard.startUs <= key_us && key_us <= heard.endUs;
    });
    ASSERT_NE(cut, record.end());
    EXPECT_TRUE(cut->cut);
    EXPECT_EQ(cut->endUs, key_us);
    const auto cut_text = std::find_if(std::make_reverse_iterator(cut + 1), record.rend(),
                                       [](const Heard& heard) { return heard.isText; });
    ASSERT_NE(cut_text, record.rend());
    EXPECT_EQ(cut_text->name, first_instruction);

    // From the cut to the review's prompt: the echo of the 2, and nothing else.
    Lines after;
    for (auto it = cut + 1; it != record.end(); ++it) {
        if (it->isText && it->name == Utf8(game::text::kReviewHelp)) break;
        after.push_back(it->isText ? Quoted(it->name) : it->name);
    }
    EXPECT_EQ(after, Lines{"_50"});
}

// F8 at the question tells the time from recorded words (the hour in the feminine, the minute
// in the singular) and the question still waits: the next key answers it.
TEST(WholeProgramTest, F8AtAPromptTellsTheTimeFromRecordedWords) {
    SKIP_WITHOUT_DRIVE();
    ProgramRun run(ObjectList(kWords));
    run.Backend().Host().SetLocalTimeAtStart({21, 1, 0, 0});
    run.Script().Key(kF8).Type("n").Type("1").Key(vk::kEscape).Key(vk::kEscape);
    const platform::virt::RunResult result = run.RunGame();
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);
    const Lines lines = run.Lines();
    EXPECT_TRUE(ContainsRun(
        lines, {Quoted(Utf8(game::text::kAskInstructions)), "<speech>", "_63", "_vinte", "_e",
                "_uma", "_horas", "_um", "_minuto", "_110", Quoted(Utf8(game::text::kGenerating))}))
        << Joined(lines);
    EXPECT_EQ(run.State().cardCount, 16);
}

// Every speed of the shipped KORVAL.INI plays the whole game: its units are all there, and the
// click of every step is whole, even where the speed drops pitch periods from the speech.
TEST(WholeProgramTest, EverySpeedOfTheShippedConfigurationPlaysAWholeGame) {
    SKIP_WITHOUT_DRIVE();
    for (int speed = 1; speed <= 5; ++speed) {
        SCOPED_TRACE("VELOCIDADE=" + std::to_string(speed));
        ProgramRun run(ObjectList(kWords));
        const fs::path ini = run.Drive() / "WINDOWS" / "KORVAL.INI";
        std::string text = FileBytes(ini);
        const size_t key = text.find("VELOCIDADE=3");
        ASSERT_NE(key, std::string::npos);
        text.replace(key, 12, "VELOCIDADE=" + std::to_string(speed));
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
        ScriptWholeGame(run);
        const platform::virt::RunResult result = run.RunGame();
        ASSERT_FALSE(result.stalled) << result.why;
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(run.TheProgram().speech.State().speed, speed);
        const Lines sounds = run.Sounds(true);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "<tick>"), run.Steps());
        EXPECT_EQ(run.MissingUnits(), Lines{});
    }
}

struct NoWindowCase {
    const char* name;
    const char* voiceKey;  // replaces DIFONES3=DUPLORA in KORVAL.INI
    bool spoken;
};

// A window that cannot be made is said on standard error and in the backend's notice, and
// aloud when the voice is up; the run ends with its own exit code and the game never starts.
TEST(WholeProgramTest, AWindowThatCannotBeMadeIsReportedAndEndsTheRun) {
    SKIP_WITHOUT_DRIVE();
    const NoWindowCase cases[] = {
        {"voice up", "DIFONES3=DUPLORA", true},
        // The voice's own failure is the first thing to write: the window is made for it.
        {"voice missing", "DIFONES3=NENHUMA", false},
    };
    const std::string message = Utf8(kNoWindowMessage);
    for (const NoWindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(ObjectList(kWords));
        const fs::path ini = run.Drive() / "WINDOWS" / "KORVAL.INI";
        std::string text = FileBytes(ini);
        const size_t key = text.find("DIFONES3=DUPLORA");
        ASSERT_NE(key, std::string::npos);
        text.replace(key, 16, c.voiceKey);
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
        run.Backend().Window().createFails = true;

        ::testing::internal::CaptureStderr();
        const platform::virt::RunResult result = run.RunGame();
        const std::string errors = ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(result.stalled) << result.why;
        EXPECT_EQ(result.exitCode, console::kExitNoWindow);
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
        EXPECT_EQ(run.Notices(), Lines{message});
        const Lines lines = run.Lines();
        EXPECT_EQ(Find(lines, Quoted(message)) < lines.size(), c.spoken) << Joined(lines);
        // Said to the end before the run ends.
        if (c.spoken) {
            EXPECT_FALSE(run.Record().back().isText || run.Record().back().cut);
        }
        EXPECT_EQ(Find(lines, Quoted(Utf8(game::text::kFirstLine))), lines.size());
        EXPECT_FALSE(run.Backend().Window().shown);
    }
}

// Objects of any bytes and any length are spoken in the review and the play without harm, and
// the game is won: a line of every byte a line can hold, a word of 1200 letters (more than the
// translator takes at once and than one sound buffer holds), control bytes and an empty line are
// four of the eight words of a ten-line list, so all of them lie on the 4x4 board.
TEST(WholeProgramTest, ObjectsOfAnyBytesAndLengthAreSpokenToTheEnd) {
    SKIP_WITHOUT_DRIVE();
    std::string every_byte;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n' && b != 26) every_byte += static_cast<char>(b);
    }
    std::string long_word;
    for (int i = 0; i < 600; ++i)
        long_word += "ba";
    std::string list = every_byte + "\r\n" + long_word + "\r\n\x01\x1b\x7f\r\n\r\n";
    list += ObjectList({kWords.begin(), kWords.begin() + 6});
    ProgramRun run(list);
    run.Script().Type("n").Type("1").Call([&run] {
        for (int card = 1; card <= 16; ++card)
            run.WalkTo(card);
        run.Script().Key(vk::kEscape).Call([&run] {
            run.StartPhase();
            run.FindAllPairs();
        });
    });
    const platform::virt::RunResult result = run.RunGame();
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.State().attempts, 0);
    const Lines lines = run.Lines();
    EXPECT_TRUE(ContainsRun(lines, {"GANHOU", "\"Você fez: 0 tentativas\""})) << Joined(lines);
    EXPECT_EQ(lines.back(), "_46");
}

}  // namespace
}  // namespace app
