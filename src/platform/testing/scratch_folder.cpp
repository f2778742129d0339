// A temporary folder for a test, under the system's temporary folder.
#include "platform/testing/scratch_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <random>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace platform::testing {

namespace fs = std::filesystem;

#ifdef _WIN32
// Tries up to 100 random names below the temporary folder. create_directory returns false when a
// name is already taken, so a clash just moves on to the next try, and after 100 failures
// construction throws.
ScratchFolder::ScratchFolder() {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder =
            fs::temp_directory_path() / ("duplora-" + std::to_string(random() % 1000000000));
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            path_ = folder.string();
            return;
        }
    }
    throw std::runtime_error("no scratch folder could be made");
}
#else
ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the six X characters inside the string's own buffer and creates the folder
    // in the same step, so afterwards `pattern` holds the final path.
    std::string pattern = (fs::temp_directory_path() / "duplora-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}
#endif

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails; the folder
    // and everything below it go recursively.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::Write(std::string_view name, std::string_view bytes) const {
    const fs::path file = fs::path(path_) / fs::path(name);
    // `name` may contain subfolders, such as "a/b.txt", so their folders are made before the
    // stream opens the file.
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
#ifdef _WIN32
    // Windows file systems have no named pipes: a folder is the entry that is not a file there.
    fs::create_directories(pipe);
#else
    // Mode 0600 gives read and write to the owner only. mkfifo fails, and this throws, when the
    // name already exists.
    if (::mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
#endif
    return pipe.string();
}

}  // namespace platform::testing
