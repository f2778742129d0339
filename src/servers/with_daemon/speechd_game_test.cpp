// Whole games in the SDL window (dummy video and sound) with SAPI=S: every text goes to the
// private speech-dispatcher that the test command starts; with no daemon there, the game starts
// with its built-in voice and says nothing of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/testing/window_game.h"
#include "platform/testing/scratch_folder.h"
#include "platform/text_encoding.h"
#include "platform/virtual/virtual_backend.h"
#include "servers/engine_set.h"
#include "servers/speechd_sapi4_engine.h"
#include "servers/speechd_sapi5_engine.h"

namespace servers {
namespace {

using platform::sdl::testing::DriveSetup;
using platform::sdl::testing::WindowGame;

// What the daemon was given and what it reported, on the program's thread.
struct DaemonRecord {
    // Each text handed to TextData, in order; the game test looks texts up by exact match, so they
    // must be stored as the engine received them.
    std::vector<std::string> texts;  // UTF-8
    // Counted on each AudioStart the engine reports; after a whole game it must equal audioStops.
    int audioStarts = 0;
    int audioStops = 0;
    // Counted on each TextDataDone; after a whole game it must equal the number of texts sent.
    int textsDone = 0;
};

// The installed SAPI 4 engine, with each text and notification written down on its way.
class RecordingSapi4Engine : public Sapi4Engine, private Sapi4Notifications {
  public:
    // Holds references only: the wrapped engine and the record must outlive this object.
    RecordingSapi4Engine(Sapi4Engine& engine, DaemonRecord& record)
        : engine_(engine), record_(record) {}
    bool OpenDestination(const std::string& file) override { return engine_.OpenDestination(file); }
    size_t CountModes(size_t enough) override { return engine_.CountModes(enough); }
    std::vector<std::string> ModeNames() override { return engine_.ModeNames(); }
    bool Select(size_t index) override { return engine_.Select(index); }
    // The caller's sink is kept and this object registers in its place, so every notification from
    // the wrapped engine passes through the private overrides below before reaching the sink;
    // sink_ is set first so that a notification arriving during registration finds it.
    bool Register(Sapi4Notifications& sink) override {
        sink_ = &sink;
        return engine_.Register(*this);
    }
    bool HasAttributes() override { return engine_.HasAttributes(); }
    void SetSpeed(int wpm) override { engine_.SetSpeed(wpm); }
    void SetPitch(uint16_t hertz) override { engine_.SetPitch(hertz); }
    // The text is recorded before it is forwarded, so the record also holds texts the engine
    // refuses.
    bool TextData(std::string_view text) override {
        record_.texts.emplace_back(text);
        return engine_.TextData(text);
    }
    bool AudioReset() override { return engine_.AudioReset(); }
    void Flush() override { engine_.Flush(); }
    void Release() override { engine_.Release(); }

  private:
    // Forwarded without being counted: the tests check only starts, stops and completions.
    void TextDataStarted() override { sink_->TextDataStarted(); }
    void TextDataDone() override {
        ++record_.textsDone;
        sink_->TextDataDone();
    }
    void AudioStart() override {
        ++record_.audioStarts;
        sink_->AudioStart();
    }
    void AudioStop() override {
        ++record_.audioStops;
        sink_->AudioStop();
    }
    Sapi4Engine& engine_;
    DaemonRecord& record_;
    // Null until Register; each notification override dereferences it, so Register must come
    // before any notification.
    Sapi4Notifications* sink_ = nullptr;
};

// The daemon's engines, the SAPI 4 one recorded.
class RecordingEngines : public EngineSet {
  public:
    // daemon4_ is declared before sapi4_, so it is built first and sapi4_ wraps a constructed
    // engine; swapping the two members would break this.
    RecordingEngines(console::Console& console, DaemonRecord& record)
        : daemon4_(console), sapi4_(daemon4_, record) {}
    // The plain SAPI 5 role gets no engine; only the type 54 and SAPI 4 roles reach the daemon.
    Sapi5Engine& Sapi5() override { return absent_; }
    Sapi5Engine& Sapi54() override { return daemon54_; }
    Sapi4Engine& Sapi4() override { return sapi4_; }

  private:
    AbsentSapi5Engine absent_;
    SpeechdSapi5Engine daemon54_;
    SpeechdSapi4Engine daemon4_;
    RecordingSapi4Engine sapi4_;
};

class SpeechdGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* address = std::getenv("SPEECHD_ADDRESS");
        // Without a daemon address the test is skipped before any SDL setting changes.
        if (address == nullptr || *address == 0)
            GTEST_SKIP() << "no private daemon: run through ctest, whose fixture starts one";
        // Dummy drivers let SDL open its window and audio without a display or sound device; they
        // must be set before MakeGame builds the window.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Program exit and stall are turned into exceptions that RunToEnd catches, and the engine
    // factory hands the program RecordingEngines writing into this fixture's record.
    std::unique_ptr<WindowGame> MakeGame(const DriveSetup& setup) {
        auto game = std::make_unique<WindowGame>(
            setup, [](int code) { throw platform::virt::ProgramExit{code}; },
            [](const std::string& why) { throw platform::virt::Stalled{why}; },
            [this](console::Console& console) {
                return std::make_unique<RecordingEngines>(console, record);
            });
        // Each spoken text is converted from CP1252 to UTF-8 before it is kept, so it compares
        // with the UTF-8 literals of the tests.
        game->program.speech.SetSpeakObserver(
            [this](std::string_view text) { spoken.push_back(platform::Cp1252ToUtf8(text)); });
        return game;
    }

    // Returns the program's exit code, -2 after reporting a stall as a failure, or -1 when Run
    // returns without the program exiting.
    static int RunToEnd(WindowGame& game) {
        try {
            game.Run();
        } catch (const platform::virt::ProgramExit& exit) {
            return exit.code;
        } catch (const platform::virt::Stalled& stall) {
            ADD_FAILURE() << stall.why;
            return -2;
        }
        return -1;
    }

    DaemonRecord record;
    std::vector<std::string> spoken;
};

TEST_F(SpeechdGameTest, AWholeGameIsSpokenByTheDaemon) {
    // The SAPI 4 role at the daemon's fastest rate, so that the game does not take long.
    DriveSetup setup;
    setup.sapi = "S";
    // By the scale test, 449 words per minute maps to the daemon's top rate of 100.
    setup.servfala = {"TIPOSAPI=4", "VELOCIDADE=449"};
    auto game = MakeGame(setup);
    ASSERT_TRUE(game->Ready());
    auto& host = game->host;
    bool server_active = false;
    // The state is read while the first question is on screen, when the server has been chosen.
    host.WhenScreenShows("Deseja instruções?").Call([&] {
        server_active = game->program.speech.State().serverActive;
    });
    host.Type("n");
    host.WhenScreenShows("1 para 4x4").Type("1");
    host.WhenScreenShows("ESC termina a revisão.").Key(SDLK_ESCAPE);
    game->ThenFindAllPairs();

    EXPECT_EQ(RunToEnd(*game), 0);
    EXPECT_TRUE(host.Finished());
    EXPECT_TRUE(server_active);
    // Every text went to the daemon, trimmed as the server takes it, and each was done.
    const auto sent = [&](const std::string& text) {
        return std::find(record.texts.begin(), record.texts.end(), text) != record.texts.end();
    };
    EXPECT_TRUE(sent("Deseja instruções?"));
    EXPECT_TRUE(sent("Você fez: 0 tentativas"));
    EXPECT_GE(record.texts.size(), 20u);
    EXPECT_GE(record.audioStarts, 20);
    // Every sound that began must have ended by the time the game exits.
    EXPECT_EQ(record.audioStops, record.audioStarts);
    // Every text sent must have been reported done, none left pending in the daemon.
    EXPECT_EQ(record.textsDone, static_cast<int>(record.texts.size()));
}

TEST_F(SpeechdGameTest, WithoutTheDaemonTheBuiltInVoiceSpeaksAndNothingIsSaid) {
    // Not null here, since SetUp already skipped the test otherwise.
    const std::string address = std::getenv("SPEECHD_ADDRESS");
    platform::testing::ScratchFolder nowhere;
    // A socket in an empty scratch folder, where no daemon listens, so connecting fails.
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + nowhere.Path() + "/nada.sock").c_str(), 1);
    DriveSetup setup;
    setup.sapi = "S";
    auto game = MakeGame(setup);
    ASSERT_TRUE(game->Ready());
    bool server_active = true;
    std::string screen;
    game->host.WhenScreenShows("Deseja instruções?").Call([&] {
        server_active = game->program.speech.State().serverActive;
    });
    // Closing the window ends the game; its exit code does not matter to this test.
    game->host.CloseWindow();
    RunToEnd(*game);
    // The private daemon's address is restored for the tests that follow.
    setenv("SPEECHD_ADDRESS", address.c_str(), 1);
    EXPECT_FALSE(server_active);
    // No text reached the recorded engine because the daemon was never joined.
    EXPECT_TRUE(record.texts.empty());
    // The observer still sees the texts, which the built-in voice speaks.
    EXPECT_FALSE(spoken.empty());
}

}  // namespace
}  // namespace servers
