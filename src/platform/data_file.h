// Data files the program reads (sounds, the voice's units, rules, word lists, configuration):
// only a regular file opens. A folder, a named pipe or a device of that name counts as a
// missing file, so that nothing waits forever on a pipe nobody writes to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using DataFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens the native path `native` for reading in binary mode; null when the path is empty, the
// file is missing or unreadable, or it is anything but a regular file (links are followed).
DataFile OpenDataFile(const std::string& native);

// The whole of a data file, in place of what `bytes` held; false (and `bytes` empty) when it
// does not open or a read fails.
bool ReadDataFile(const std::string& native, std::string& bytes);
bool ReadDataFile(const std::string& native, std::vector<uint8_t>& bytes);

}  // namespace platform
