// Windows paths on a Linux file system. Every path the data or the configuration holds
// ("C:\tarvel\som\Duplora", "\tarvel\irematts\", "KORVAL.INI") goes through this one place.
//
//   "C:\a\b.wav"   drive C: mapped to a folder (KORVAL_DRIVE_C, else the installed drive folder)
//   "\a\b.wav"     a path without a drive is on the current drive (C: unless changed)
//   "a\b.wav"      relative to the current directory of the current drive
//   "D:b.wav"      relative to the current directory of drive D:
//   "/" and "\"    both separate names; "." and ".." work as on Windows
// Each name is matched without regard to case when the exact name does not exist. That match
// scans the folder once; the scan is kept while the folder stays unchanged, so a name that is
// missing (a character without a recording, asked for again and again) costs one stat of its
// folder and not a scan. Not for use from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class Paths {
  public:
    // `drives` maps an upper-case drive letter to a native folder.
    explicit Paths(std::map<char, std::string> drives);

    // The drive map of a run: C: from KORVAL_DRIVE_C (else `default_drive_c`), and any other
    // letter X from KORVAL_DRIVE_X when that variable is set.
    static std::map<char, std::string> DrivesFromEnvironment(const std::string& default_drive_c);

    // The absolute Windows form of `path` ("C:\TARVEL\som"), with "." and ".." resolved; empty
    // when the path is empty or names a drive that is not mapped. A path ends at its first NUL.
    std::string Absolute(std::string_view path) const;
    // The native path of `path`: existing names matched without regard to case, names that do
    // not exist kept as written. Empty when the drive is not mapped.
    std::string ToNative(std::string_view path) const;
    // The Windows path of a native absolute path inside a mapped drive; nullopt otherwise.
    std::optional<std::string> FromNative(const std::string& native) const;

    bool FileExists(std::string_view path) const;
    bool DirectoryExists(std::string_view path) const;

    // SetCurrentDirectory: false (and nothing changes) when the folder does not exist. A path
    // with a drive letter also makes that drive current.
    bool SetCurrentDirectory(std::string_view path);
    // The current directory of the current drive, "C:\" or "C:\tarvel\som" (no trailing "\"
    // except at the root).
    std::string CurrentDirectory() const;
    // The current directory of one drive (Windows keeps one per drive).
    std::string CurrentDirectoryOf(char drive) const;
    // GetWindowsDirectory: "C:\WINDOWS" (on Windows, the system's own Windows folder).
    std::string WindowsDirectory() const;

    // How many times a folder has been scanned for a name in another case (for tests).
    size_t FolderScans() const { return folderScans_; }

  private:
    // One folder's names for matching without regard to case, as it was when it was scanned.
    struct Listing {
        int64_t modified = 0;  // the folder's modification time, ns
        uint64_t device = 0;
        uint64_t inode = 0;
        bool settled = false;  // modified long enough before the scan to be trusted later
        std::unordered_map<std::string, std::string> entries;  // upper-case name -> entry
    };

    // The drive and the names of `path` made absolute; false for an empty path or an unmapped
    // drive.
    bool Resolve(std::string_view path, char& drive, std::vector<std::string>& names) const;
    // The entry of native `folder` whose name equals `windows_name` without regard to case;
    // empty when there is none.
    std::string FindNoCase(const std::string& folder, const std::string& windows_name) const;

    std::map<char, std::string> drives_;
    std::map<char, std::string> current_;  // per drive, absolute without drive: "\tarvel"
    char currentDrive_ = 'C';
    mutable std::unordered_map<std::string, Listing> listings_;  // native folder -> its names
    mutable size_t folderScans_ = 0;
};

}  // namespace platform
