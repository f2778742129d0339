// Windows paths on a Linux file system: drive letters mapped to folders, per-drive current
// directories, and names matched without regard to case when the exact name is not there.
#include "platform/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/program_file.h"
#include "platform/text_encoding.h"
#ifdef _WIN32
#include "platform/win32/windows_api.h"
#endif

namespace platform {
namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperDrive(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Appends the names of `text` to `names`, applying "." and ".." as they come; ".." at the root
// stays at the root, as on Windows.
void AppendNames(std::string_view text, std::vector<std::string>& names) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        const std::string_view name = text.substr(start, end - start);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
        start = end + 1;
    }
}

std::string JoinNames(const std::vector<std::string>& names) {
    if (names.empty()) return "\\";
    std::string out;
    for (const auto& name : names)
        out += "\\" + name;
    return out;
}

// A native folder in the form the drive map keeps: absolute, normal, no trailing "/".
std::string NormalFolder(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(folder), ec);
    if (ec) return {};
    std::string out = path.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Windows matches names without regard to case itself; elsewhere the program does.
#ifndef _WIN32
bool EntryExists(const std::string& native) {
    struct stat info {};
    return ::lstat(native.c_str(), &info) == 0;
}

std::string UpperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        c = UpperCp1252(c);
    return upper;
}

int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// A folder's modification time moves in ticks of the file system's clock, so a change made in
// the same tick as a scan would leave it as it was. A scan is trusted later only when the
// folder had last changed well before it.
constexpr int64_t kSettleNs = 2'000'000'000;
// Folders whose scans are kept at once; more are forgotten all together.
constexpr size_t kMostListings = 64;
#endif

}  // namespace

#ifdef _WIN32
// Windows matches names without regard to case itself.
std::string Paths::FindNoCase(const std::string&, const std::string&) const {
    return {};
}
#else
// Of several names differing only in case, the smallest wins, so the choice does not depend on
// the directory order. Names with characters outside Windows-1252 have no Windows form to match.
std::string Paths::FindNoCase(const std::string& folder, const std::string& windows_name) const {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return {};
    const int64_t modified = Nanoseconds(info.st_mtim);
    auto listing = listings_.find(folder);
    const bool current = listing != listings_.end() && listing->second.settled &&
                         listing->second.modified == modified &&
                         listing->second.device == static_cast<uint64_t>(info.st_dev) &&
                         listing->second.inode == static_cast<uint64_t>(info.st_ino);
    if (!current) {
        if (listings_.size() >= kMostListings) listings_.clear();
        Listing scan;
        scan.modified = modified;
        scan.device = static_cast<uint64_t>(info.st_dev);
        scan.inode = static_cast<uint64_t>(info.st_ino);
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        scan.settled = Nanoseconds(now) - modified > kSettleNs;
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            const std::string as_cp1252 = Utf8ToCp1252(entry);
            if (Cp1252ToUtf8(as_cp1252) != entry) continue;
            std::string& best = scan.entries[UpperName(as_cp1252)];
            if (best.empty() || entry < best) best = entry;
        }
        ++folderScans_;
        listing = listings_.insert_or_assign(folder, std::move(scan)).first;
    }
    const auto found = listing->second.entries.find(UpperName(windows_name));
    return found == listing->second.entries.end() ? std::string() : found->second;
}
#endif

Paths::Paths(std::map<char, std::string> drives) {
    for (const auto& [letter, folder] : drives) {
        if (!IsDriveLetter(letter) || folder.empty()) continue;
        std::string normal = NormalFolder(folder);
        if (!normal.empty()) drives_[UpperDrive(letter)] = normal;
    }
}

std::map<char, std::string> Paths::DrivesFromEnvironment(const std::string& default_drive_c) {
    std::map<char, std::string> drives;
    if (!default_drive_c.empty()) drives['C'] = default_drive_c;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string variable = std::string("KORVAL_DRIVE_") + letter;
        const char* value = std::getenv(variable.c_str());
        if (value != nullptr && *value != '\0') drives[letter] = value;
    }
    return drives;
}

#ifdef _WIN32
std::string Paths::WindowsDirectory() const {
    char folder[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    if (length == 0 || length > MAX_PATH) return "C:\\WINDOWS";
    return std::string(folder, length);
}
#else
std::string Paths::WindowsDirectory() const {
    return "C:\\WINDOWS";
}
#endif

bool Paths::Resolve(std::string_view path, char& drive, std::vector<std::string>& names) const {
    // The Windows functions take C strings: a path ends at its first NUL.
    path = path.substr(0, path.find('\0'));
    if (path.empty()) return false;
    drive = currentDrive_;
    if (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0])) {
        drive = UpperDrive(path[0]);
        path.remove_prefix(2);
    }
    if (drives_.find(drive) == drives_.end()) return false;
    names.clear();
    if (path.empty() || !IsSeparator(path[0])) {
        auto current = current_.find(drive);
        if (current != current_.end()) AppendNames(current->second, names);
    }
    AppendNames(path, names);
    return true;
}

std::string Paths::Absolute(std::string_view path) const {
    char drive = 0;
    std::vector<std::string> names;
    if (!Resolve(path, drive, names)) return {};
    return std::string(1, drive) + ":" + JoinNames(names);
}

#ifdef _WIN32
// Windows names are native names; only the drive's folder is put in front.
std::string Paths::ToNative(std::string_view path) const {
    char drive = 0;
    std::vector<std::string> names;
    if (!Resolve(path, drive, names)) return {};
    std::string native = drives_.at(drive);
    for (const auto& name : names) {
        if (!IsSeparator(native.back())) native += '\\';
        native += name;
    }
    return native;
}

std::optional<std::string> Paths::FromNative(const std::string& native) const {
    const std::string normal = fs::path(native).lexically_normal().string();
    if (normal.size() < 3 || !IsDriveLetter(normal[0]) || normal[1] != ':' ||
        !IsSeparator(normal[2])) {
        return std::nullopt;
    }
    // The longest folder wins, so a drive mapped inside another drive's folder is found.
    const std::pair<const char, std::string>* best = nullptr;
    size_t best_length = 0;
    for (const auto& entry : drives_) {
        std::string_view folder = entry.second;
        while (!folder.empty() && IsSeparator(folder.back()))
            folder.remove_suffix(1);
        const bool inside =
            normal.size() >= folder.size() &&
            EqualNoCase(std::string_view(normal).substr(0, folder.size()), folder) &&
            (normal.size() == folder.size() || IsSeparator(normal[folder.size()]));
        if (inside && (best == nullptr || folder.size() > best_length)) {
            best = &entry;
            best_length = folder.size();
        }
    }
    if (best == nullptr) return std::nullopt;
    std::vector<std::string> names;
    AppendNames(std::string_view(normal).substr(best_length), names);
    return std::string(1, best->first) + ":" + JoinNames(names);
}
#else
std::string Paths::ToNative(std::string_view path) const {
    char drive = 0;
    std::vector<std::string> names;
    if (!Resolve(path, drive, names)) return {};
    std::string native = drives_.at(drive);
    bool matching = true;  // once a name is missing, the names under it cannot exist either
    for (const auto& name : names) {
        const std::string utf8 = Cp1252ToUtf8(name);
        std::string prefix = native == "/" ? "" : native;
        if (matching && !EntryExists(prefix + "/" + utf8)) {
            std::string found = FindNoCase(native, name);
            if (!found.empty()) {
                native = prefix + "/" + found;
                continue;
            }
            matching = false;
        }
        native = prefix + "/" + utf8;
    }
    return native;
}

std::optional<std::string> Paths::FromNative(const std::string& native) const {
    if (native.empty() || native[0] != '/') return std::nullopt;
    std::string normal = fs::path(native).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    // The longest folder wins, so a drive mapped inside another drive's folder is found.
    const std::pair<const char, std::string>* best = nullptr;
    for (const auto& entry : drives_) {
        const std::string& folder = entry.second;
        const bool inside = normal == folder || folder == "/" ||
                            (normal.size() > folder.size() && normal.starts_with(folder) &&
                             normal[folder.size()] == '/');
        if (inside && (best == nullptr || folder.size() > best->second.size())) best = &entry;
    }
    if (best == nullptr) return std::nullopt;
    const std::string rest = normal.substr(std::min(normal.size(), best->second.size()));
    const std::string windows = Utf8ToCp1252(rest);
    // A name with characters outside Windows-1252, or with a backslash in it, has no Windows
    // form.
    if (Cp1252ToUtf8(windows) != rest || rest.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    AppendNames(windows, names);
    return std::string(1, best->first) + ":" + JoinNames(names);
}
#endif

bool Paths::FileExists(std::string_view path) const {
    const std::string native = ToNative(path);
    std::error_code ec;
    return !native.empty() && fs::is_regular_file(native, ec);
}

bool Paths::DirectoryExists(std::string_view path) const {
    const std::string native = ToNative(path);
    std::error_code ec;
    return !native.empty() && fs::is_directory(native, ec);
}

bool Paths::SetCurrentDirectory(std::string_view path) {
    char drive = 0;
    std::vector<std::string> names;
    if (!Resolve(path, drive, names)) return false;
    if (!DirectoryExists(std::string(1, drive) + ":" + JoinNames(names))) return false;
    current_[drive] = JoinNames(names);
    currentDrive_ = drive;
    return true;
}

std::string Paths::CurrentDirectory() const {
    return CurrentDirectoryOf(currentDrive_);
}

std::string Paths::CurrentDirectoryOf(char drive) const {
    drive = UpperDrive(drive);
    auto current = current_.find(drive);
    return std::string(1, drive) + ":" + (current == current_.end() ? "\\" : current->second);
}

}  // namespace platform
