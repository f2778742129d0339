// A temporary folder for the diphone tests.
#include "diphone/testing/scratch_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace diphone::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so the name is built in a
    // writable string and then kept.
    std::string pattern = (fs::temp_directory_path() / "diphone-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::Write(std::string_view name, std::string_view bytes) const {
    const fs::path file = fs::path(path_) / fs::path(name);
    // Parent folders are made first, so nested names such as "tarvel/som/letras/_98.wav" can be
    // written.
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

}  // namespace diphone::testing
