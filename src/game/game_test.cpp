// Whole games by script: start-up, the object list and its messages, the instructions, the
// board menu, and the ways a run ends.
#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/testing/game_run.h"
#include "platform/testing/unreadable_file.h"
#include "platform/text_encoding.h"

namespace game {
namespace {

using testing::ContainsRun;
using testing::GameRun;
using testing::GameSetup;
using testing::NumberedList;
using Log = std::vector<std::string>;
namespace vk = platform::vk;

// Looks for an exact match anywhere in the log. The instructions test uses it to show that a line
// was never spoken at all.
bool Contains(const Log& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST(GameTest, StartUpNamesTheWindowAndGreets) {
    GameRun run(GameSetup{NumberedList(10)});
    std::string title;
    std::string screen;
    // The callback runs as soon as the greeting reaches the screen, so the title and screen it
    // captures come before the instructions question or the menu is written.
    run.Script().WhenScreenShows("Duplora - O jogo da memória").Call([&] {
        title = run.Backend().Window().title;
        screen = run.Screen();
    });
    run.ChooseBoard("1");
    // The first Escape ends the review and the second ends the play phase. That lets a run with no
    // play reach the normal goodbye and exit code 0.
    run.Script().Key(vk::kEscape).Key(vk::kEscape);
    EXPECT_EQ(run.Run().exitCode, 0);
    EXPECT_EQ(title, "Duplora");
    EXPECT_TRUE(screen.starts_with("Duplora - O jogo da memória\n")) << screen;
    EXPECT_EQ(run.Spoken().front(), "Duplora - O jogo da memória");
}

// Each refused list: its message, the goodbye, and a normal end, before any key is read.
TEST(GameTest, ObjectListMessages) {
    // Each case scripts no key at all. So a run that ends with exit code 0 shows that the refusal
    // and goodbye need no input.
    struct Case {
        const char* name;
        GameSetup setup;
        std::string message;
    };
    const Case cases[] = {
        {"missing", GameSetup{"", true}, "Não achei o arquivo de objetos."},
        {"251 lines", GameSetup{NumberedList(251)},
         "O arquivo do índice de palavras ultrapassou 250 palavras."},
        {"one line", GameSetup{"gato"}, "O arquivo do índice de palavras está vazio."},
    };
    for (const Case& c : cases) {
        GameRun run(c.setup);
        EXPECT_EQ(run.Run().exitCode, 0) << c.name;
        EXPECT_EQ(run.Spoken(), (Log{"Duplora - O jogo da memória", c.message,
                                     "Obrigado por jogar o Duplora.", "Fim do Duplora."}))
            << c.name;
        // 45 is the length of the two goodbye lines joined by a newline (29 + 1 + 15). The check
        // therefore requires the screen to begin with the goodbye.
        EXPECT_EQ(run.Screen().substr(0, 45), "Obrigado por jogar o Duplora.\nFim do Duplora.")
            << c.name;
    }
}

// A list without a starting line for the chosen board is refused after the menu.
TEST(GameTest, ListTooShortForTheBoard) {
    struct Case {
        int lines;
        const char* key;
    };
    // Each count is one short of the board's pairs plus two (8 + 2 = 10, 15 + 2 = 17, 27 + 2 =
    // 29). So 9, 16 and 28 lines are the largest refused lists, and 0 lines shows an empty list is
    // refused only here.
    for (const Case& c : {Case{0, "1"}, Case{9, "1"}, Case{16, "2"}, Case{28, "3"}}) {
        GameRun run(GameSetup{NumberedList(c.lines)});
        run.ChooseBoard(c.key);
        EXPECT_EQ(run.Run().exitCode, 0) << c.lines;
        const Log& log = run.Log();
        // The ending starts with the last menu line. This shows the refusal comes right after the
        // menu is read, before any board is built.
        const Log ending = {"3 para9x6 - 54 peças",
                            "O arquivo do índice de palavras tem poucas palavras para este "
                            "tabuleiro.",
                            "Obrigado por jogar o Duplora.", "Fim do Duplora."};
        ASSERT_GE(log.size(), ending.size());
        EXPECT_EQ(Log(log.end() - static_cast<long>(ending.size()), log.end()), ending) << c.lines;
    }
}

TEST(GameTest, InstructionsOnlyOnS) {
    struct Case {
        const char* name;
        std::function<void(platform::virt::ScriptBuilder&)> answer;
        bool shown;
    };
    // Only an upper- or lower-case S shows the instructions; N, Escape and Enter all skip them.
    const Case cases[] = {
        {"S", [](auto& s) { s.Type("S"); }, true},
        {"s", [](auto& s) { s.Type("s"); }, true},
        {"N", [](auto& s) { s.Type("N"); }, false},
        {"ESC", [](auto& s) { s.Key(vk::kEscape); }, false},
        {"Enter", [](auto& s) { s.Key(vk::kReturn); }, false},
    };
    const Log instructions = {
        "O jogo apresenta um tabuleiro com uma quantidade",
        "de linhas e colunas escolhidas por você.",
        "Cada coluna apresenta um objeto.",
        "O objetivo do jogo é formar pares de dois objetos",
        "iguais no tabuleiro, os quais dévem serem procurados pelo jogador",
        "Em todo o tabuleiro, sempre existirão dois objetos",
        "iguais,",
        "Usa-se as setas para percorrer o tabuleiro.",
        "Comandos durante o jogo:",
        "K - Informa coluna atual na linha.",
        "L - Informa a linha atual.",
        "Enter - Marca uma carta para comparação.",
        "Se Enter for usado em uma carta previamente marcada,",
        "ela será desmarcada.",
        "Ao gerar o tabuleiro, ele será apresentado jogador.",
        "Enter sempre é utilizado para marcar um bloco qualquer",
        "no tabuleiro e para marcar o bloco a ser comparado com o primeiro",
        "marcado.",
        "O jogo trabalha com um índice de objetos, no arquivo",
        "C:\\tarvel\\duplora.mem. Este arquivo pode ser alterado pelo usuário",
        "e pode receber até 250 objetos.",
        "Gerando tabuleiro...",
    };
    for (const Case& c : cases) {
        GameRun run(GameSetup{NumberedList(10)});
        c.answer(run.Script());
        // "1" answers the board menu, then the two Escapes end the review and the play phase.
        run.Script().Type("1").Key(vk::kEscape).Key(vk::kEscape);
        EXPECT_EQ(run.Run().exitCode, 0) << c.name;
        Log asked = {"Deseja instruções?"};
        asked.insert(asked.end(), instructions.begin(), instructions.end());
        EXPECT_EQ(ContainsRun(run.Log(), asked), c.shown) << c.name;
        // The question followed directly by "Gerando tabuleiro..." appears exactly when the
        // instructions do not. This is because the instruction text itself ends with that line.
        EXPECT_TRUE(ContainsRun(run.Log(), {"Deseja instruções?", "Gerando tabuleiro..."}) !=
                    c.shown)
            << c.name;
    }
}

// A key during the instructions silences them and the menu, and answers the menu.
TEST(GameTest, TwoDuringTheInstructionsPicksSixByFive) {
    // 20 lines cover a 6x5 board: 30 cards are 15 pairs, needing 17 lines.
    GameRun run(GameSetup{NumberedList(20)});
    // "2" is typed 100 ms into the first spoken instruction line. That single key silences the
    // rest of the instructions and the menu, and it also answers the menu.
    run.Script().Type("s").AfterSoundMs(100).Type("2");
    run.Script().WhenIdle().Key(vk::kEscape).Key(vk::kEscape);
    EXPECT_EQ(run.Run().exitCode, 0);
    EXPECT_EQ(run.State().rows, 6);
    EXPECT_EQ(run.State().cols, 5);
    const Log spoken = run.Spoken();
    EXPECT_TRUE(ContainsRun(spoken, {"O jogo apresenta um tabuleiro com uma quantidade",
                                     "Use as setas para conhecer o tabuleiro, ESC termina a "
                                     "revisão."}));
    // None of these lines reaches the speech log once the key has silenced them.
    for (const char* silent : {"de linhas e colunas escolhidas por você.", "Gerando tabuleiro...",
                               "Selecione um tabuleiro para o jogo:", "2 para 6x5 - 30 peças"}) {
        EXPECT_FALSE(Contains(spoken, silent)) << silent;
    }
}

// With h + 2 lines there is one starting line: a 9x6 board from 29 lines always uses lines
// 1 to 27, each on two cards.
TEST(GameTest, NineBySixFromTwentyNineLines) {
    // 0xFFFFFFFF is the largest 32-bit seed. The result must not depend on the seed, since 29
    // lines leave one starting line.
    for (uint32_t seed : {1u, 2u, 12345u, 0xFFFFFFFFu}) {
        GameRun run(GameSetup{NumberedList(29), false, true, seed});
        run.ChooseBoard("3");
        run.Script().Key(vk::kEscape).Key(vk::kEscape);
        EXPECT_EQ(run.Run().exitCode, 0);
        const GameState& state = run.State();
        ASSERT_EQ(state.cardCount, 54);
        std::map<std::string, int> counts;
        for (int i = 1; i <= 54; ++i)
            ++counts[state.board[static_cast<size_t>(i)]];
        std::map<std::string, int> expected;
        for (int line = 1; line <= 27; ++line)
            expected["palavra " + std::to_string(line)] = 2;
        EXPECT_EQ(counts, expected) << "seed " << seed;
    }
}

TEST(GameTest, Utf8ListIsConverted) {
    const std::string words[] = {"cão", "maçã", "pé", "avô", "irmã",  "ônibus",
                                 "pão", "ação", "fé", "mãe", "órgão", "céu"};
    // The list starts with the UTF-8 mark and has CR LF line ends, so both must be handled before
    // any word reaches the board.
    std::string list = "\xef\xbb\xbf";
    for (const std::string& word : words)
        list += word + "\r\n";
    GameRun run(GameSetup{list});
    run.ChooseBoard("1");
    run.Script().Key(vk::kRight).Key(vk::kEscape).Key(vk::kEscape);
    EXPECT_EQ(run.Run().exitCode, 0);
    const GameState& state = run.State();
    // Board 1 has 16 cards drawn from these 12 words. Each card, converted back to UTF-8, must be
    // one of the words.
    for (int i = 1; i <= 16; ++i) {
        const std::string utf8 = platform::Cp1252ToUtf8(state.board[static_cast<size_t>(i)]);
        EXPECT_NE(std::find(std::begin(words), std::end(words), utf8), std::end(words)) << utf8;
    }
    // The object list is 1-based, so entry 1 is the first line. It is held in Windows-1252 with
    // the UTF-8 mark gone.
    EXPECT_EQ(state.objectList[1], "c\xe3o");
    const std::string second = platform::Cp1252ToUtf8(state.board[2]);
    // Right moves the cursor to card 2. The tick is followed by that card's word in UTF-8, so what
    // is spoken is converted back from the held form.
    EXPECT_TRUE(ContainsRun(run.Log(), {"<tick>", second}));
}

TEST(GameTest, SoundFolderMissingEndsWithAnError) {
    GameRun run(GameSetup{NumberedList(10), false, false});
    EXPECT_EQ(run.Run().exitCode, kExitSoundFolderMissing);
    // The speech log holds only the error, without the greeting. So the sound folder is checked
    // before anything else is said.
    EXPECT_EQ(run.Spoken(), Log{"Pasta de sons não encontrada: C:\\tarvel\\som\\Duplora"});
    EXPECT_NE(run.Screen().find("Pasta de sons não encontrada: C:\\tarvel\\som\\Duplora"),
              std::string::npos);
}

TEST(GameTest, UnreadableListEndsWithAnError) {
    GameRun run(GameSetup{"", true});
    // The unreadable file sits at the drive path that C:\tarvel\duplora.mem names for this run.
    const platform::testing::UnreadableFile list(run.Drive() / "tarvel" / "duplora.mem");
    EXPECT_EQ(run.Run().exitCode, kExitObjectListUnreadable);
    const std::string message = "Não consegui ler o arquivo de objetos: C:\\tarvel\\duplora.mem";
    // The greeting comes first, then the error, and no goodbye follows. Unlike the refused lists,
    // this run ends with exit code 5.
    EXPECT_EQ(run.Spoken(), (Log{"Duplora - O jogo da memória", message}));
    EXPECT_NE(run.Screen().find(message), std::string::npos);
}

}  // namespace
}  // namespace game
