// A file that is there but cannot be read, made as each system allows.
#include "platform/testing/unreadable_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <stdexcept>

namespace platform::testing {

#ifdef _WIN32
UnreadableFile::UnreadableFile(const std::filesystem::path& file) {
    // Share mode 0 makes every other open of the file fail while this handle stays open.
    // CREATE_ALWAYS makes or empties the file, and the bytes written give it content.
    HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("the file could not be made");
    DWORD written = 0;
    ::WriteFile(handle, "gato\r\n", 6, &written, nullptr);
    handle_ = handle;
}

UnreadableFile::~UnreadableFile() {
    ::CloseHandle(static_cast<HANDLE>(handle_));
}
#else
UnreadableFile::UnreadableFile(const std::filesystem::path& file) {
    // Only a link is made and nothing is held open, so the destructor has nothing to release.
    std::filesystem::create_symlink("/proc/self/mem", file);
}

UnreadableFile::~UnreadableFile() = default;
#endif

}  // namespace platform::testing
