// A temporary folder for a test: files and folders written by the test itself, removed with
// the folder when the test ends.
#pragma once

#include <string>
#include <string_view>

namespace platform::testing {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Writes `bytes` to `name` (folders created as needed) and returns its native path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    // Creates the folder `name` (and its parents) and returns its native path.
    std::string MakeFolder(std::string_view name) const;
    // Creates the named pipe `name` (no one ever writes to it) and returns its native path. On
    // Windows, whose file systems have no named pipes, it is a folder: an entry that is no file.
    std::string MakePipe(std::string_view name) const;

  private:
    std::string path_;
};

}  // namespace platform::testing
