// The steps a host runs when the process ends through ExitProcess, like atexit handlers.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {

class ExitSteps {
  public:
    void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    // Runs the steps, the last added first. Each is taken out before it runs, so a step that
    // ends the process again leaves the rest to that nested end and none runs twice.
    void Run();

  private:
    std::vector<std::function<void()>> steps_;
};

}  // namespace platform
