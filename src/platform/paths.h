// Windows paths on a Linux file system. Every path the data or the configuration holds
// ("C:\tarvel\som\Duplora", "\tarvel\irematts\", "KORVAL.INI") goes through this one place.
//
//   "C:\a\b.wav"   drive C: mapped to a folder (KORVAL_DRIVE_C, else the installed drive folder)
//   "\a\b.wav"     a path without a drive is on the current drive (C: unless changed)
//   "a\b.wav"      relative to the current directory of the current drive
//   "D:b.wav"      relative to the current directory of drive D:
//   "/" and "\"    both separate names; "." and ".." work as on Windows
// Each name is matched without regard to case when the exact name does not exist.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Paths {
  public:
    // `drives` maps an upper-case drive letter to a native folder.
    explicit Paths(std::map<char, std::string> drives);

    // The drive map of a run: C: from KORVAL_DRIVE_C (else `default_drive_c`), and any other
    // letter X from KORVAL_DRIVE_X when that variable is set.
    static std::map<char, std::string> DrivesFromEnvironment(const std::string& default_drive_c);
    // The drive folder installed with the program: "drive" beside the running executable
    // ("drive" in the current folder when the executable cannot be found).
    static std::string InstalledDriveC();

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
    // GetWindowsDirectory: "C:\WINDOWS".
    std::string WindowsDirectory() const { return "C:\\WINDOWS"; }

  private:
    // The drive and the names of `path` made absolute; false for an empty path or an unmapped
    // drive.
    bool Resolve(std::string_view path, char& drive, std::vector<std::string>& names) const;

    std::map<char, std::string> drives_;
    std::map<char, std::string> current_;  // per drive, absolute without drive: "\tarvel"
    char currentDrive_ = 'C';
};

}  // namespace platform
