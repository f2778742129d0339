// A speech-dispatcher that stops answering (stopped with SIGSTOP, or hung) never holds the
// program longer than a deadline: the call gives up, the engine counts as lost and every later
// call fails at once, so the built-in voice can speak. The daemon is a fake of the test's own on
// a socket in a scratch folder; each call runs on a thread of the test's, which fails the test
// instead of hanging it when the call never returns.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/testing/scratch_folder.h"
#include "servers/speechd_client.h"
#include "servers/speechd_sapi5_engine.h"
#include "servers/testing/fake_speechd.h"

namespace servers {
namespace {

using testing::FakeSpeechd;

// Whether `call` returned within a generous deadline (far beyond the client's own).
bool Returns(std::function<void()> call) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable returned;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, call] {
        call();
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->done = true;
        shared->returned.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->mutex);
    return shared->returned.wait_for(lock, std::chrono::seconds(60), [&] { return shared->done; });
}

class CountingListener : public SpeechdListener {
  public:
    void MessageBegun(size_t) override {}
    void MessageEnded(size_t) override {}
    void MessageCancelled(size_t) override {}
    void ConnectionLost() override { ++lost; }
    std::atomic<int> lost{0};
};

class SpeechdFrozenTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SPEECHD_ADDRESS", daemon_->Address().c_str(), 1); }
    void TearDown() override { unsetenv("SPEECHD_ADDRESS"); }
    void StartDaemon(bool frozen) {
        daemon_ = std::make_unique<FakeSpeechd>(folder_.Path() + "/speechd.sock", frozen);
        ASSERT_TRUE(daemon_->Listening());
        setenv("SPEECHD_ADDRESS", daemon_->Address().c_str(), 1);
    }

    platform::testing::ScratchFolder folder_;
    std::unique_ptr<FakeSpeechd> daemon_ =
        std::make_unique<FakeSpeechd>(folder_.Path() + "/speechd.sock", false);
};

TEST_F(SpeechdFrozenTest, ADaemonThatNeverAnswersFailsTheStart) {
    daemon_.reset();
    StartDaemon(true);
    SpeechdSapi5Engine engine;
    bool created = true;
    ASSERT_TRUE(Returns([&] { created = engine.Create(); }));
    EXPECT_FALSE(created);
    EXPECT_FALSE(daemon_->Commands().empty()) << "the daemon was reached";
}

// Calls of an open connection (each waits for the daemon's answer the same way), the daemon
// frozen before it: the call gives up, the
// listener hears the connection is lost, and the calls after it fail without waiting.
TEST_F(SpeechdFrozenTest, ACallTheDaemonNeverAnswersLosesTheConnection) {
    const std::vector<std::pair<const char*, std::function<bool(SpeechdClient&)>>> calls = {
        {"say", [](SpeechdClient& c) { return c.Say("bom dia") != 0; }},
        {"cancel", [](SpeechdClient& c) { return c.Cancel(); }},
        {"rate", [](SpeechdClient& c) { return c.SetRate(20); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        daemon_.reset();
        StartDaemon(false);
        CountingListener listener;
        SpeechdClient client;
        ASSERT_TRUE(client.Open(listener));
        EXPECT_NE(client.Say("ol\xC3\xA1"), 0u) << "the daemon answers before it is frozen";
        daemon_->Freeze();
        bool answered = true;
        ASSERT_TRUE(Returns([&] { answered = call(client); }));
        EXPECT_FALSE(answered);
        EXPECT_TRUE(client.Lost());
        EXPECT_GE(listener.lost, 1);
        const size_t commands = daemon_->Commands().size();
        EXPECT_EQ(client.Say("outra vez"), 0u);
        EXPECT_FALSE(client.SetRate(0));
        EXPECT_EQ(daemon_->Commands().size(), commands) << "nothing more was sent";
        ASSERT_TRUE(Returns([&] { client.Close(); }));
        daemon_.reset();
    }
}

// The type 54 engine over a daemon that freezes mid-game: the text it was handed fails, the
// engine is lost and quiet, and stopping and releasing it do not wait for the daemon.
TEST_F(SpeechdFrozenTest, TheEngineOfAFrozenDaemonIsLostAndQuiet) {
    SpeechdSapi5Engine engine;
    ASSERT_TRUE(engine.Create());
    ASSERT_TRUE(engine.SelectVoice(0));
    ASSERT_TRUE(engine.Speak("um"));
    EXPECT_TRUE(engine.WaitDone(30000)) << "the fake daemon ends each message at once";
    EXPECT_FALSE(engine.Lost());
    daemon_->Freeze();
    bool spoken = true;
    ASSERT_TRUE(Returns([&] { spoken = engine.Speak("dois"); }));
    EXPECT_FALSE(spoken);
    EXPECT_TRUE(engine.Lost());
    EXPECT_TRUE(engine.WaitDone(0));
    ASSERT_TRUE(Returns([&] {
        engine.Purge();
        engine.Release();
    }));
    // The daemon, answering again, serves a new start.
    daemon_.reset();
    StartDaemon(false);
    ASSERT_TRUE(engine.Create());
    EXPECT_FALSE(engine.Lost());
    EXPECT_TRUE(engine.Speak("tr\xC3\xAAs"));
}

}  // namespace
}  // namespace servers
