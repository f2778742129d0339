// The drive, the clock and the word sample of the benchmarks.
#include "bench_support.h"

#include <time.h>

#include <cstdlib>

#include "game/object_list.h"
#include "korval/command_line.h"
#include "korval/voice_session.h"

namespace bench {

// An empty DUPLORA_DRIVE_DIR counts as unset, so the folder the build passes in as
// DUPLORA_BENCH_DRIVE is used then.
std::string DriveDir() {
    const char* forced = std::getenv("DUPLORA_DRIVE_DIR");
    return forced != nullptr && *forced != '\0' ? forced : DUPLORA_BENCH_DRIVE;
}

std::map<char, std::string> Drives() {
    return {{'C', DriveDir()}};
}

// The session exists only to learn whether the voice starts, and is dropped on return either way.
std::string VoiceProblem() {
    korval::VoiceSession session(Drives());
    std::string error;
    if (session.Start(error)) return {};
    // The program's lines, on one line.
    while (!error.empty() && error.back() == '\n')
        error.pop_back();
    // Each search resumes where the last newline was replaced; by then that spot holds ';', so the
    // loop moves on. "a\nb\n" ends as "a; b".
    for (size_t at = error.find('\n'); at != std::string::npos; at = error.find('\n', at))
        error.replace(at, 1, "; ");
    return "the voice in " + DriveDir() + " does not start (build the drive target): " + error;
}

// Counts only the calling thread's CPU time, so work on other threads never enters a measurement.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<std::string> SampleWords() {
    std::string bytes;
    if (!korval::ReadFileBytes(kWordList, bytes)) return {};
    std::vector<std::string> lines;
    for (std::string& line : game::ReadObjectLines(bytes)) {
        if (!line.empty()) lines.push_back(std::move(line));
    }
    // With fewer lines than the sample size, the whole list is returned. With 20 000 lines, i *
    // 20000 / 5000 takes every fourth line from the first, the same lines on every run.
    if (lines.size() < kSampleSize) return lines;
    std::vector<std::string> sample;
    sample.reserve(kSampleSize);
    for (size_t i = 0; i < kSampleSize; ++i)
        sample.push_back(lines[i * lines.size() / kSampleSize]);
    return sample;
}

}  // namespace bench
