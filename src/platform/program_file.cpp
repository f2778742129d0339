#include "platform/program_file.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include <unistd.h>

#include "platform/text_encoding.h"
#endif

namespace platform {

#ifdef _WIN32
// Native names on Windows are in the ANSI code page, Windows-1252 on the systems the program
// speaks for.
std::string ProgramFile() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(path, length);
}

std::string ProgramFileText() {
    return ProgramFile();
}
#else
std::string ProgramFile() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return std::string(path, static_cast<size_t>(length));
}

std::string ProgramFileText() {
    return Utf8ToCp1252(ProgramFile());
}
#endif

}  // namespace platform
