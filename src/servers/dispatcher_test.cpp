// The dispatcher: every call reaches the adapter of the last start's type, and a successful start
// waits for the server to go idle in 50 ms steps, pumping messages between them.
#include "servers/dispatcher.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/case_name.h"
#include "platform/virtual/virtual_backend.h"

namespace servers {
namespace {

using platform::Message;
using platform::MessageKind;

// Logs every call with its arguments and the virtual time; busy while `busyUntilEvent` and no
// server event has reached it through the console.
class LoggingAdapter : public ServerAdapter {
  public:
    LoggingAdapter(std::string name, platform::virt::VirtualBackend& vb,
                   std::vector<std::string>& log)
        : name_(std::move(name)), vb_(vb), log_(log) {}

    bool Start(int voice, int speed, int pitch, std::string_view output_file) override {
        Log("start " + std::to_string(voice) + " " + std::to_string(speed) + " " +
            std::to_string(pitch) + " " + std::string(output_file));
        return startResult;
    }
    void Speak(std::string_view text) override { Log("speak " + std::string(text)); }
    bool Busy(int mode) override {
        Log("busy " + std::to_string(mode));
        return busyUntilEvent && !eventSeen;
    }
    void Stop() override { Log("stop"); }
    void Close() override { Log("close"); }

    bool startResult = true;
    bool busyUntilEvent = false;
    bool eventSeen = false;

  private:
    void Log(const std::string& call) {
        log_.push_back(name_ + " " + call + " @" + std::to_string(vb_.NowMs()));
    }
    std::string name_;
    platform::virt::VirtualBackend& vb_;
    std::vector<std::string>& log_;
};

class DispatcherTest : public ::testing::Test {
  protected:
    DispatcherTest() {
        console.SetServerEventHook([this](const Message&) { sapi4.eventSeen = true; });
    }

    platform::virt::VirtualBackend vb;
    console::Console console{vb.Host(), vb.Window(), vb.Tones()};
    std::vector<std::string> log;
    LoggingAdapter tts{"tts", vb, log};
    LoggingAdapter sapi5{"sapi5", vb, log};
    LoggingAdapter sapi54{"sapi54", vb, log};
    LoggingAdapter sapi4{"sapi4", vb, log};
    Dispatcher dispatcher{console, ServerAdapters{tts, sapi5, sapi54, sapi4}};
};

struct RouteCase {
    const char* name;
    int type;
    const char* adapter;
};

void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.name;
}

class Routing : public DispatcherTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, EveryCallReachesTheAdapterOfTheType) {
    const RouteCase& c = GetParam();
    vb.Run([&] {
        EXPECT_TRUE(dispatcher.ServerStart(2, -3, 120, "C:\\fala.wav", c.type));
        dispatcher.ServerSpeak("bom dia");
        dispatcher.ServerBusy(0);
        dispatcher.ServerStop();
        dispatcher.ServerClose();
    });
    const std::string a = c.adapter;
    EXPECT_EQ(log, (std::vector<std::string>{a + " start 2 -3 120 C:\\fala.wav @0",
                                             a + " busy 1 @0", a + " speak bom dia @0",
                                             a + " busy 0 @0", a + " stop @0", a + " close @0"}));
    EXPECT_EQ(dispatcher.CurrentServerType(), c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Types, Routing,
    ::testing::Values(RouteCase{"TextToSpeech", 3, "tts"}, RouteCase{"Sapi5", 5, "sapi5"},
                      RouteCase{"Sapi54", 54, "sapi54"}, RouteCase{"Sapi4", 4, "sapi4"},
                      RouteCase{"Missing", 0, "sapi4"}, RouteCase{"Seven", 7, "sapi4"},
                      RouteCase{"FiftyThree", 53, "sapi4"}, RouteCase{"Negative", -5, "sapi4"}),
    platform::testing::CaseName<RouteCase>);

TEST_F(DispatcherTest, BeforeAnyStartCallsGoToSapi4) {
    vb.Run([&] { dispatcher.ServerBusy(0); });
    EXPECT_EQ(log, (std::vector<std::string>{"sapi4 busy 0 @0"}));
}

// The server's notification arrives as a message at 120 ms; only pumping delivers it, and the
// poll after it, at 150 ms, finds the server idle.
TEST_F(DispatcherTest, AStartWaitsForIdleInFiftyMillisecondStepsPumpingBetween) {
    sapi4.busyUntilEvent = true;
    vb.ScheduleAt(120, [&] { vb.Host().Post({MessageKind::ServerEvent, 1}); });
    bool started = false;
    vb.Run([&] { started = dispatcher.ServerStart(0, 0, 0, "", 4); });
    EXPECT_TRUE(started);
    EXPECT_EQ(log, (std::vector<std::string>{"sapi4 start 0 0 0  @0", "sapi4 busy 1 @0",
                                             "sapi4 busy 1 @50", "sapi4 busy 1 @100",
                                             "sapi4 busy 1 @150"}));
}

TEST_F(DispatcherTest, AFailedStartReturnsAtOnceWithoutTheWait) {
    sapi5.startResult = false;
    sapi5.busyUntilEvent = true;
    bool started = true;
    vb.Run([&] { started = dispatcher.ServerStart(1, 0, 0, "", 5); });
    EXPECT_FALSE(started);
    EXPECT_EQ(log, (std::vector<std::string>{"sapi5 start 1 0 0  @0"}));
    // The type of a failed start is kept all the same.
    EXPECT_EQ(dispatcher.CurrentServerType(), 5);
}

}  // namespace
}  // namespace servers
