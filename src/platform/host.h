// The host: what the Windows message functions, the clock and the process gave the program.
// One instance per run; everything but Post runs on the program's single thread.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/message.h"

namespace platform {

struct LocalTime {
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59
    int millisecond = 0;  // 0..999
};

class Host {
  public:
    virtual ~Host() = default;

    // Appends a message to the thread's queue. Safe from any thread.
    virtual void Post(const Message& message) = 0;
    // Removes the oldest message into `message`; false when none is there. Backends turn their
    // pending native events into messages first.
    virtual bool Peek(Message& message) = 0;
    // Blocks until at least one message is there (it is not removed).
    virtual void WaitMessage() = 0;
    // Sleeps the thread; messages posted meanwhile stay queued.
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Milliseconds since some fixed start, wrapping at 2^32 like GetTickCount.
    virtual uint32_t TickCount() = 0;
    // A monotonic nanosecond counter, the stand-in for the performance counter.
    virtual uint64_t PerformanceCounter() = 0;
    virtual LocalTime Now() = 0;

    // Registers a step that runs when the process ends through ExitProcess (like atexit).
    // Steps run in reverse order of registration.
    virtual void AddExitStep(std::function<void()> step) = 0;
    // Runs the exit steps and ends the process with `code`.
    [[noreturn]] virtual void ExitProcess(int code) = 0;
};

}  // namespace platform
