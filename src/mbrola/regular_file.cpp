/*
 * Reads at most a byte limit from a path only when it opens as an ordinary disk file, with one
 * version for Windows and one for POSIX systems. Both read in 64 KiB chunks, append to `bytes`
 * without clearing it first, and close what they opened on every path.
 */
#include "mbrola/regular_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>

namespace mbrola {

#ifdef _WIN32
bool ReadRegularFile(const std::string& path, size_t most, std::vector<uint8_t>& bytes) {
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A disk file that is no folder: devices (NUL, CON) and pipes are of other types.
    BY_HANDLE_FILE_INFORMATION information{};
    // A failed check skips the loop, so nothing is read and false is returned.
    bool ok = ::GetFileType(file) == FILE_TYPE_DISK &&
              ::GetFileInformationByHandle(file, &information) &&
              (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    uint8_t chunk[65536];
    while (ok && bytes.size() < most) {
        DWORD got = 0;
        // Each read asks for no more than what is left of the limit: a limit of 100000 reads 65536
        // bytes, then 34464.
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof chunk, most - bytes.size()));
        if (!::ReadFile(file, chunk, wanted, &got, nullptr)) {
            ok = false;
            break;
        }
        // Reading zero bytes means the end of the file.
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::CloseHandle(file);
    return ok;
}
#else
bool ReadRegularFile(const std::string& path, size_t most, std::vector<uint8_t>& bytes) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    // Because O_NONBLOCK made the open succeed for pipes and devices too, S_ISREG is what turns
    // those and folders away.
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    uint8_t chunk[65536];
    while (ok && bytes.size() < most) {
        const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, most - bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        // 0 is end of file and succeeds; another error returns false, leaving the bytes read
        // before it in `bytes`.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return ok;
}
#endif

}  // namespace mbrola
