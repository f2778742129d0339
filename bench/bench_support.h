// What the benchmarks share: the build's drive folder with the real voice, this thread's CPU
// clock, and the fixed sample of Brazilian Portuguese words they speak.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

// The drive folder the build laid out (DUPLORA_DRIVE_DIR in the environment overrides it).
std::string DriveDir();
std::map<char, std::string> Drives();

// Why the real voice does not start from the drive folder; empty when it does.
std::string VoiceProblem();

// CPU seconds used by the calling thread.
double CpuSeconds();

// 5 000 words spread evenly over Debian's Brazilian word list, in Windows-1252, the same on
// every run; empty when the list is not installed.
std::vector<std::string> SampleWords();
constexpr size_t kSampleSize = 5000;
constexpr const char* kWordList = "/usr/share/dict/brazilian";

}  // namespace bench
