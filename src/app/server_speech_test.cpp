// The whole program with a speech server: with SAPI=S and TIPOSAPI=5 espeak-ng speaks every
// line on the sound device's engine stream, and a key cuts the line being spoken at once.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/program_run.h"
#include "platform/testing/scratch_folder.h"
#include "platform/text_encoding.h"
#include "servers/testing/fake_speechd.h"

namespace app {
namespace {

using testing::ObjectList;
using testing::ProgramRun;

const std::vector<std::string> kWords = {"gato",  "pato", "vaca", "bode",   "cavalo",
                                         "porco", "sapo", "galo", "peixe",  "abelha",
                                         "lobo",  "urso", "rato", "coruja", "pombo"};

TEST(ServerSpeechTest, EspeakSpeaksTheGameAndAKeyCutsItsLine) {
    if (const std::string problem = ProgramRun::DriveProblem(); !problem.empty())
        GTEST_SKIP() << problem;
    ProgramRun run(ObjectList(kWords), true);
    run.SetIniKey("SAPI", "S");
    run.SetIniKey("TIPOSAPI", "5");
    platform::virt::VirtualBackend& vb = run.Backend();
    uint64_t key_us = 0;
    // The instructions are asked for; 700 ms into them a 2 answers the board menu.
    run.Script().Type("s").AfterMs(700).Call([&] {
        key_us = vb.NowUs();
        for (const platform::Message& message : platform::virt::KeyStrokeMessages('2', 0))
            vb.Host().Post(message);
    });
    run.Script().Key(platform::vk::kEscape).Key(platform::vk::kEscape);
    const platform::virt::RunResult result = run.RunGame();
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.State().rows, 6);

    // Every line was spoken by espeak-ng, none by the built-in voice.
    for (const std::string& sound : run.Sounds(false))
        EXPECT_NE(sound, "<speech>");
    const auto utterances = vb.EngineStream().Utterances();
    ASSERT_GE(utterances.size(), 3u);
    // The line sounding when the key came was cut at the next poll of the engine after it (each
    // waits up to 20 ms for the engine's done event, and the stop asks once more); the lines
    // the key silenced never reached the engine.
    int cut_at_key = 0;
    std::string timeline = "key at " + std::to_string(key_us) + "\n";
    for (const auto& u : utterances) {
        timeline +=
            std::to_string(u.beginUs) + " - " + std::to_string(u.endUs) + (u.cut ? " cut\n" : "\n");
    }
    SCOPED_TRACE(timeline);
    for (const auto& u : utterances) {
        if (u.cut && u.beginUs <= key_us && u.endUs >= key_us && u.endUs <= key_us + 40000)
            ++cut_at_key;
        EXPECT_FALSE(u.beginUs > key_us && u.cut) << "a line after the key was cut";
    }
    EXPECT_EQ(cut_at_key, 1);
}

// The player's speech-dispatcher (TIPOSAPI=54) stops answering mid-game, as one stopped with
// SIGSTOP: the game waits for it once, at most 2 s, and its own voice speaks from that line on.
// The daemon is a fake that answers at once until it freezes.
TEST(ServerSpeechTest, AFrozenDaemonLeavesTheGameToTheBuiltInVoice) {
    if (const std::string problem = ProgramRun::DriveProblem(); !problem.empty())
        GTEST_SKIP() << problem;
    platform::testing::ScratchFolder folder;
    servers::testing::FakeSpeechd daemon(folder.Path() + "/speechd.sock", false);
    ASSERT_TRUE(daemon.Listening());
    setenv("SPEECHD_ADDRESS", daemon.Address().c_str(), 1);
    ProgramRun run(ObjectList(kWords), true);
    run.SetIniKey("SAPI", "S");
    run.SetIniKey("TIPOSAPI", "54");
    platform::virt::VirtualBackend& vb = run.Backend();
    const auto messages = [&daemon] {
        const auto commands = daemon.Commands();
        return std::count_if(commands.begin(), commands.end(),
                             [](const std::string& c) { return c == "speak" || c == "SPEAK"; });
    };
    long before_freeze = 0;
    // The instructions are spoken by the daemon; at the board menu it freezes, and a 2 answers.
    run.Script().Type("s").AfterMs(700).Call([&] {
        before_freeze = messages();
        daemon.Freeze();
        for (const platform::Message& message : platform::virt::KeyStrokeMessages('2', 0))
            vb.Host().Post(message);
    });
    run.Script().Key(platform::vk::kEscape).Key(platform::vk::kEscape);
    const platform::virt::RunResult result = run.RunGame();
    unsetenv("SPEECHD_ADDRESS");
    ASSERT_FALSE(result.stalled) << result.why;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.State().rows, 6);
    EXPECT_GE(before_freeze, 3) << "the daemon spoke the first lines";
    EXPECT_LE(messages(), before_freeze + 1) << "at most one line was left to the frozen daemon";
    const std::vector<std::string> sounds = run.Sounds(false);
    EXPECT_GE(std::count(sounds.begin(), sounds.end(), "<speech>"), 2)
        << "the built-in voice spoke the rest";
}

}  // namespace
}  // namespace app
