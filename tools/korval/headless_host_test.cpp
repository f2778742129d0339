/*
 * Checks that HeadlessHost::WaitMessage returns once another thread has posted, and that it leaves
 * the posted messages queued. Peek then hands them out in posting order, one per call, until the
 * queue is empty.
 */
#include "korval/headless_host.h"

#include <gtest/gtest.h>

#include <thread>

namespace korval {
namespace {

platform::Message Wake(uint32_t n) {
    platform::Message message;
    message.kind = platform::MessageKind::Wake;
    message.wparam = n;
    return message;
}

TEST(HeadlessHost, WaitEndsWithAMessagePostedFromAnotherThread) {
    HeadlessHost host;
    std::thread device([&] {
        host.Post(Wake(1));
        host.Post(Wake(2));
    });
    // WaitMessage removes nothing: both Wake messages are still there for Peek below.
    host.WaitMessage();
    device.join();
    platform::Message message;
    ASSERT_TRUE(host.Peek(message));
    EXPECT_EQ(message.wparam, 1u);
    ASSERT_TRUE(host.Peek(message));
    EXPECT_EQ(message.wparam, 2u);
    EXPECT_FALSE(host.Peek(message));
}

}  // namespace
}  // namespace korval
