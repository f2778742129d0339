#include "platform/player_drive.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "platform/user_folders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ExecutableFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// Something named `path` is there already, a dangling link included.
bool Present(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// Copies a file the player may change; the copy is theirs to write whatever the installed
// file's permissions are.
bool CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (!fs::copy_file(from, to, fs::copy_options::skip_existing, error)) return !error;
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                    error);
    return true;
}

// One level of `installed` laid out in `own`: files copied, folders made (`make_folders`) or
// linked.
bool LayOutLevel(const fs::path& installed, const fs::path& own, bool make_folders) {
    std::error_code error;
    fs::create_directories(own, error);
    if (!IsFolder(own)) return false;
    bool whole = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(installed, error)) {
        const fs::path target = own / entry.path().filename();
        if (entry.is_directory(error)) {
            if (make_folders) {
                whole = LayOutLevel(entry.path(), target, false) && whole;
            } else if (!Present(target)) {
                fs::create_directory_symlink(entry.path(), target, error);
                whole = !error && whole;
            }
        } else if (entry.is_regular_file(error) && !Present(target)) {
            whole = CopyFile(entry.path(), target) && whole;
        }
    }
    return !error && whole;
}

}  // namespace

bool LayOutPlayerDrive(const std::string& installed, const std::string& own) {
    if (installed.empty() || own.empty() || !IsFolder(installed)) return false;
    return LayOutLevel(installed, own, true);
}

std::string DriveCFor(const std::string& executable_folder, const std::string& data_folder) {
    if (executable_folder.empty()) return "drive";
    const fs::path build = fs::path(executable_folder) / "drive";
    const fs::path shared =
        fs::path(executable_folder).parent_path() / "share" / "games" / "duplora" / "drive";
    // A build plays from its own drive folder: the voice is made there.
    if (IsFolder(build) || !IsFolder(shared)) return build.string();
    if (data_folder.empty()) return shared.string();
    const std::string own = data_folder + "/drive";
    // A drive laid out in part is not played from; the next start completes it.
    return LayOutPlayerDrive(shared.string(), own) ? own : shared.string();
}

std::string DefaultDriveC() {
    return DriveCFor(ExecutableFolder(), DataFolder());
}

std::map<char, std::string> RunDrives() {
    const char* named = std::getenv("KORVAL_DRIVE_C");
    const bool given = named != nullptr && *named != '\0';
    return Paths::DrivesFromEnvironment(given ? std::string() : DefaultDriveC());
}

}  // namespace platform
