// A temporary folder for the diphone tests: files written by the test itself, removed with the
// folder when the test ends.
#pragma once

#include <string>
#include <string_view>

namespace diphone::testing {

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

  private:
    std::string path_;
};

}  // namespace diphone::testing
