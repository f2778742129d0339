// A file that is there but cannot be read, for as long as the object lives: the case of an object
// list or a voice file that exists and still fails to open.
#pragma once

#include <filesystem>

namespace platform::testing {

class UnreadableFile {
  public:
    // Makes `file` (its folder must exist). On Linux it is a link to /proc/self/mem, a regular
    // file whose first bytes cannot be read, even by root; on Windows it is a file this object
    // holds open without sharing, so that every other opening fails.
    explicit UnreadableFile(const std::filesystem::path& file);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

  private:
    void* handle_ = nullptr;
};

}  // namespace platform::testing
