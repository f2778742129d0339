// Running the exit steps, one at a time from the last added.
#include "platform/exit_steps.h"

namespace platform {

void ExitSteps::Run() {
    while (!steps_.empty()) {
        std::function<void()> step = std::move(steps_.back());
        steps_.pop_back();
        if (step) step();
    }
}

}  // namespace platform
