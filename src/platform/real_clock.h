// The clock of the hosts that run in real time (the window, the terminal, the command line):
// tick count, performance counter and local time read the same way everywhere.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/host.h"

namespace platform {

// Milliseconds from `start` to now, wrapping at 2^32 like GetTickCount.
uint32_t MillisecondsSince(std::chrono::steady_clock::time_point start);
// The steady clock in nanoseconds, the stand-in for the performance counter.
uint64_t SteadyNanoseconds();
// The local time of day; a leap second reads as 59, the last second the time can show.
LocalTime LocalClockTime();

}  // namespace platform
