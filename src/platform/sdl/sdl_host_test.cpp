// The SDL host: one queue for posted messages and translated SDL events, a wait that another
// thread's Post ends, and the end of the process with its exit steps.
#include "platform/sdl/sdl_host.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform::sdl {
namespace {

// host is built before SetUp runs, so SetUp can only check the result: Ready is false when the
// constructor could not start SDL's event subsystem or register the wake event, and SDL_GetError
// says why.
class SdlHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(host.Ready()) << SDL_GetError();
    }
    SdlHost host;
};

// The number rides in wparam, so each test can tell its posted messages apart and check their
// order.
Message Wake(uint32_t number) {
    Message m;
    m.kind = MessageKind::Wake;
    m.wparam = number;
    return m;
}

// Each Post also pushes SDL's wake event; Peek's TakeEvents takes it and clears wakePending_
// without queuing anything, so only the two posted messages come back.
TEST_F(SdlHostTest, PostedMessagesComeBackInOrder) {
    Message got;
    EXPECT_FALSE(host.Peek(got));
    host.Post(Wake(kWakeStopSpeech));
    host.Post(Wake(kWakeServer));
    ASSERT_TRUE(host.Peek(got));
    EXPECT_EQ(got.wparam, kWakeStopSpeech);
    ASSERT_TRUE(host.Peek(got));
    EXPECT_EQ(got.wparam, kWakeServer);
    EXPECT_FALSE(host.Peek(got));
}

// Twenty rounds vary the race: a Post that lands before the wait leaves the queue non-empty so
// WaitMessage returns at once, and one that lands during it ends SDL_WaitEvent with the wake
// event.
TEST_F(SdlHostTest, APostFromAnotherThreadEndsTheWait) {
    for (int round = 0; round < 20; ++round) {
        std::thread poster([&] { host.Post(Wake(round)); });
        host.WaitMessage();
        // The lambda reads round by reference, so the thread must end before the loop changes it.
        poster.join();
        Message got;
        ASSERT_TRUE(host.Peek(got));
        EXPECT_EQ(got.wparam, static_cast<uint32_t>(round));
        EXPECT_FALSE(host.Peek(got));  // the wake-up itself is no message
    }
}

// WaitMessage only waits and takes nothing, so the second call returns at once with the message
// still queued.
TEST_F(SdlHostTest, WaitingLeavesTheMessageQueued) {
    host.Post(Wake(7));
    host.WaitMessage();
    host.WaitMessage();
    Message got;
    ASSERT_TRUE(host.Peek(got));
    EXPECT_EQ(got.wparam, 7u);
}

// WaitMessage pulls the pushed event through the translator, which reads keysym.mod rather than
// SDL's current state: KMOD_LCTRL gives kModCtrl, and SDLK_c gives vk::kA + 2.
TEST_F(SdlHostTest, SdlEventsBecomeMessagesWithTheEventsOwnModifiers) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_c;
    key.key.keysym.scancode = SDL_SCANCODE_C;
    key.key.keysym.mod = KMOD_LCTRL;  // SDL_GetModState knows nothing of a pushed event
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    host.WaitMessage();
    Message got;
    ASSERT_TRUE(host.Peek(got));
    EXPECT_EQ(got.kind, MessageKind::KeyDown);
    EXPECT_EQ(got.wparam, vk::kA + 2);
    EXPECT_EQ(got.mods, kModCtrl);
    ASSERT_TRUE(host.Peek(got));
    EXPECT_EQ(got.kind, MessageKind::Char);
    EXPECT_EQ(got.wparam, 3u);
}

TEST_F(SdlHostTest, ThePerformanceCounterMovesForward) {
    const uint64_t first = host.PerformanceCounter();
    EXPECT_GE(host.PerformanceCounter(), first);
    const LocalTime now = host.Now();
    EXPECT_LT(now.hour, 24);
    EXPECT_LT(now.second, 60);
    EXPECT_LT(now.millisecond, 1000);
}

// The steps should run in reverse order of registration, with the empty one passed over; the
// threadsafe style starts a fresh child for the death test.
TEST_F(SdlHostTest, ExitProcessRunsTheStepsInReverseThenEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            host.AddExitStep([] { std::fputs("first registered\n", stderr); });
            host.AddExitStep([] { std::fputs("second registered, ", stderr); });
            host.AddExitStep({});
            host.ExitProcess(42);
        },
        ::testing::ExitedWithCode(42), "second registered, first registered");
}

}  // namespace
}  // namespace platform::sdl
