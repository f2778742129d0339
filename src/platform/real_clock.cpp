// Real-time clock readings shared by the hosts.
#include "platform/real_clock.h"

#include <ctime>
#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

// The cast keeps only the low 32 bits of the count, so after 2^32 ms (about 49.7 days) it starts
// again from 0.
uint32_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The count runs from the steady clock's own epoch, so only differences between two readings carry
// meaning.
uint64_t SteadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

#ifdef _WIN32
LocalTime LocalClockTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    LocalTime time;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    time.millisecond = now.wMilliseconds;
    return time;
}
#else
LocalTime LocalClockTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime time;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    // tm_sec may be 60 during a leap second.
    time.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
    // tv_nsec is below 10^9, so this gives 0 to 999; for example, 123456789 ns becomes 123.
    time.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return time;
}
#endif

}  // namespace platform
