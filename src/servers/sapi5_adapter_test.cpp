// The SAPI 5 adapter against a fake engine on the virtual clock: voice numbers and the rate, the
// failed starts, text as the engine gets it, the wake-up message on every busy poll, stop and
// close.
#include "servers/sapi5_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/case_name.h"
#include "platform/testing/scratch_folder.h"
#include "platform/virtual/virtual_backend.h"
#include "servers/testing/fake_engines.h"

namespace servers {
namespace {

using Log = std::vector<std::string>;

// Members are built in declaration order, so each comes after what it uses: the scratch drive
// before the paths, the backend before the console and the fake engine, the log before the engine,
// and the adapter last.
class Sapi5Test : public ::testing::Test {
  protected:
    platform::testing::ScratchFolder drive;
    platform::virt::VirtualBackend vb;
    // Drive C maps onto the scratch folder, so a path such as "C:\\fala.wav" turns into a file
    // inside it.
    platform::Paths paths{{{'C', drive.Path()}}};
    console::Console console{vb.Host(), vb.Window(), vb.Tones()};
    Log log;
    testing::FakeSapi5Engine engine{vb, log};
    Sapi5Adapter adapter{console, paths, engine};

    // The start runs inside vb.Run so that it is timed on the virtual clock; the pitch of 77 is
    // passed only to show that it is ignored.
    bool Start(int voice, int speed = 0, std::string_view file = "") {
        bool started = false;
        vb.Run([&] { started = adapter.Start(voice, speed, 77, file); });
        return started;
    }
    // The wake-up messages 2980 waiting in the queue.
    long Wakes() {
        // Only wake messages carrying kWakeServer count; anything else in the queue is passed
        // over.
        const auto& queue = vb.Host().Queue();
        return std::count_if(queue.begin(), queue.end(), [](const platform::Message& m) {
            return m.kind == platform::MessageKind::Wake && m.wparam == platform::kWakeServer;
        });
    }
};

// One row of the voice table: what Start is given, and the fake engine's whole call log that must
// follow.
struct VoiceCase {
    const char* name;
    int voice;
    int speed;
    Log calls;
};

// Lets gtest print the case's name instead of the raw struct when a case fails.
void PrintTo(const VoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class VoiceNumbers : public Sapi5Test, public ::testing::WithParamInterface<VoiceCase> {};

// The fake holds two voices, so 1 and 2 keep the given rate, while 0, 3 and -1 fall back to index
// 0 at rate 0.
TEST_P(VoiceNumbers, OutOfRangeGivesTheFirstVoiceAtNormalRate) {
    const VoiceCase& c = GetParam();
    EXPECT_TRUE(Start(c.voice, c.speed));
    EXPECT_EQ(log, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Voices, VoiceNumbers,
    ::testing::Values(
        VoiceCase{"Zero", 0, 5, {"create @0", "voices @0", "voice 0 @0", "rate 0 @0"}},
        VoiceCase{"First", 1, 5, {"create @0", "voices @0", "voice 0 @0", "rate 5 @0"}},
        VoiceCase{"Last", 2, -7, {"create @0", "voices @0", "voice 1 @0", "rate -7 @0"}},
        VoiceCase{"BeyondTheLast", 3, 5, {"create @0", "voices @0", "voice 0 @0", "rate 0 @0"}},
        VoiceCase{"Negative", -1, 5, {"create @0", "voices @0", "voice 0 @0", "rate 0 @0"}},
        // The engine rejects the rate and keeps its own; the start goes on.
        VoiceCase{"RejectedRate", 2, -50, {"create @0", "voices @0", "voice 1 @0", "rate -50 @0"}}),
    platform::testing::CaseName<VoiceCase>);

// Only the create is logged: with no voice object there is nothing to release.
TEST_F(Sapi5Test, NoEngineFailsTheStart) {
    engine.createFails = true;
    EXPECT_FALSE(Start(1));
    EXPECT_EQ(log, (Log{"create @0"}));
}

// A count of 0 fails Configure, and Start then releases the object it made.
TEST_F(Sapi5Test, NoVoiceFailsTheStartAndReleasesTheEngine) {
    engine.voices.clear();
    EXPECT_FALSE(Start(1));
    EXPECT_EQ(log, (Log{"create @0", "voices @0", "release @0"}));
}

// The file open is the last call of a good start; when it fails, the release comes after it.
TEST_F(Sapi5Test, AnOutputFileIsOpenedAsANativeFileAndItsFailureFailsTheStart) {
    EXPECT_TRUE(Start(1, 0, "C:\\fala.wav"));
    EXPECT_EQ(log.back(),
              "file " + (std::filesystem::path(drive.Path()) / "fala.wav").string() + " @0");
    log.clear();
    engine.outputFails = true;
    EXPECT_FALSE(Start(1, 0, "C:\\fala.wav"));
    EXPECT_EQ(log.back(), "release @0");
}

// Each Windows-1252 byte above 0x7F becomes two UTF-8 bytes; the empty text reaches the engine as
// one blank, between the log's two separating spaces.
TEST_F(Sapi5Test, TextGoesAsUtf8AndAnEmptyTextAsABlank) {
    ASSERT_TRUE(Start(1));
    log.clear();
    vb.Run([&] {
        adapter.Speak("li\xE7\xE3o");
        adapter.Speak("");
    });
    EXPECT_EQ(log, (Log{"speak li\xC3\xA7\xC3\xA3o @0", "speak   @0"}));
}

TEST_F(Sapi5Test, AFailedSpeakBeepsOnce) {
    ASSERT_TRUE(Start(1));
    engine.speakFails = true;
    vb.Run([&] { adapter.Speak("casa"); });
    EXPECT_EQ(vb.Window().beeps, 1);
}

TEST_F(Sapi5Test, EveryBusyPollWhileSpeakingPostsOneWakeUpMessage) {
    ASSERT_TRUE(Start(1));
    // With 50 ms of speech, polls at 0 and 20 each wait out their 20 ms and post a wake; the poll
    // at 40 sees the event at 50 and posts none.
    engine.textMs = 50;
    std::vector<std::string> polls;
    vb.Run([&] {
        adapter.Speak("casa");
        for (int i = 0; i < 4; ++i) {
            const bool busy = adapter.Busy(0);
            polls.push_back(std::to_string(busy) + " @" + std::to_string(vb.NowMs()) + " " +
                            std::to_string(Wakes()));
        }
    });
    // Each poll waits up to 20 ms for the done event; the last finds it signalled.
    EXPECT_EQ(polls, (std::vector<std::string>{"1 @20 1", "1 @40 2", "0 @50 2", "0 @50 2"}));
}

// The purge leaves the done event signalled, so the later poll returns at once and the clock stays
// at 100 + 50.
TEST_F(Sapi5Test, StopPurgesAndWaitsFiftyMilliseconds) {
    ASSERT_TRUE(Start(1));
    engine.textMs = 5000;
    log.clear();
    bool busy_after = true;
    vb.Run([&] {
        adapter.Speak("um texto longo");
        console.DelayMs(100);
        adapter.Stop();
        busy_after = adapter.Busy(0);
    });
    EXPECT_EQ(log, (Log{"speak um texto longo @0", "purge @100"}));
    EXPECT_EQ(vb.NowMs(), 150u);
    EXPECT_FALSE(busy_after);
}

TEST_F(Sapi5Test, CloseWaitsForTheEndInThreeHundredMillisecondSteps) {
    ASSERT_TRUE(Start(1));
    // Seven hundred ms ends after the third poll's wait ends at 660, so only the fourth poll ends
    // the loop.
    engine.textMs = 700;
    log.clear();
    vb.Run([&] {
        adapter.Speak("casa");
        adapter.Close();
    });
    // Polls from 0, 320 and 640 each wait 20 ms in vain; the one at 960 finds the end.
    EXPECT_EQ(log, (Log{"speak casa @0", "release @960"}));
}

}  // namespace
}  // namespace servers
