// Reading a database file that must be a regular file. The library is loaded into the program at
// run time and keeps to the system's own calls: a folder, a named pipe or a device counts as
// unreadable, and opening never waits for a pipe's writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mbrola {

// Reads at most `most` first bytes of the regular file at the native path `path` into `bytes`;
// false when it is no regular file or cannot be read.
bool ReadRegularFile(const std::string& path, size_t most, std::vector<uint8_t>& bytes);

}  // namespace mbrola
