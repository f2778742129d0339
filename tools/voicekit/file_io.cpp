// Whole-file reading and writing for the kit builder.
#include "voicekit/file_io.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/data_file.h"

namespace voicekit {

bool ReadWholeFile(const std::string& path, std::string& contents) {
    // Reading is passed to platform::ReadDataFile unchanged.
    return platform::ReadDataFile(path, contents);
}

bool WriteWholeFile(const std::string& path, std::string_view contents) {
    std::error_code error;
    const std::filesystem::path target(path);
    // A bare file name such as "out.wav" has no parent, so no folder is created.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    if (error) return false;
    // The data goes to path + ".part" first, so the target is replaced only by the final rename.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.close();
        // The stream is checked after close so that a failed write or flush is caught, and the
        // partial temporary is deleted.
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::filesystem::rename(temporary, target, error);
    // If the rename fails, the temporary is removed as well and false is returned.
    if (error) std::remove(temporary.c_str());
    return !error;
}

}  // namespace voicekit
