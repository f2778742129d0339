// A temporary folder for a test, under the system's temporary folder.
#include "platform/testing/scratch_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace platform::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "duplora-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::Write(std::string_view name, std::string_view bytes) const {
    const fs::path file = fs::path(path_) / fs::path(name);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::string ScratchFolder::MakeFolder(std::string_view name) const {
    const fs::path folder = fs::path(path_) / fs::path(name);
    fs::create_directories(folder);
    return folder.string();
}

std::string ScratchFolder::MakePipe(std::string_view name) const {
    const fs::path pipe = fs::path(path_) / fs::path(name);
    fs::create_directories(pipe.parent_path());
    if (::mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return pipe.string();
}

}  // namespace platform::testing
