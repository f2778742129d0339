// Exit steps: the last added runs first, each exactly once, even when a step ends the process
// again on its way out.
#include "platform/exit_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(ExitSteps, RunLastFirstAndEachOnceThroughANestedEnd) {
    ExitSteps steps;
    std::string order;
    steps.Add([&] { order += 'a'; });
    steps.Add([&] { order += 'b'; });
    steps.Add(nullptr);  // an empty step is passed over
    // A step that ends the process again: the nested end runs what is left.
    steps.Add([&] {
        order += 'c';
        steps.Run();
    });
    steps.Add([&] { order += 'd'; });
    steps.Run();
    EXPECT_EQ(order, "dcba");
    steps.Run();
    EXPECT_EQ(order, "dcba");
}

}  // namespace
}  // namespace platform
