// The profile functions on Windows: GetPrivateProfileStringA itself, always given a full path:
// the program keeps its current directory in platform::Paths rather than in the process.
#include "platform/profile.h"

#include <windows.h>

#include <vector>

namespace platform {

std::string Profile::Locate(std::string_view file) const {
    if (file.find_first_of("\\/:") == std::string_view::npos) {
        return paths_.WindowsDirectory() + "\\" + std::string(file);
    }
    return std::string(file);
}

bool Profile::FileExists(std::string_view file) const {
    return paths_.FileExists(Locate(file));
}

std::string Profile::GetString(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view default_value,
                               size_t buffer_size) const {
    if (buffer_size == 0) return {};
    // The functions take C strings: every name ends at its first NUL.
    const auto c_string = [](std::string_view text) {
        return std::string(text.substr(0, text.find('\0')));
    };
    // A bare name is found in the Windows folder as the program's drives see it, which is the
    // system's own unless a test maps drive C: elsewhere.
    const std::string native = paths_.ToNative(Locate(c_string(file)));
    const std::string section_name = c_string(section);
    const std::string key_name = c_string(key);
    const std::string fallback = c_string(default_value);
    // A file that is not there gives the default, not what a file of that name elsewhere holds.
    if (native.empty()) return std::string(fallback.substr(0, buffer_size - 1));
    // The profile functions count in DWORDs; a larger buffer than that holds no more of a value.
    const DWORD size = static_cast<DWORD>(std::min<size_t>(buffer_size, 65536));
    std::vector<char> buffer(size, '\0');
    const DWORD got =
        GetPrivateProfileStringA(section_name.c_str(), key_name.c_str(), fallback.c_str(),
                                 buffer.data(), size, native.c_str());
    return std::string(buffer.data(), std::min<size_t>(got, size - 1));
}

}  // namespace platform
