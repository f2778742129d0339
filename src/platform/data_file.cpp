// Opening data files for reading: the file is opened without waiting, then kept only when it
// is a regular file, so the check and the open are of the same file.
#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace platform {
namespace {

// Reads the data file at `native` into `bytes`, for either kind of byte container.
template <typename Bytes>
bool ReadAll(const std::string& native, Bytes& bytes) {
    bytes.clear();
    const DataFile file = OpenDataFile(native);
    if (!file) return false;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file.get()) == 0) return true;
    bytes.clear();
    return false;
}

}  // namespace

#ifdef _WIN32
// Windows opens a pipe or a device without waiting; what opened is kept only when it is a file
// on a disk.
DataFile OpenDataFile(const std::string& native) {
    if (native.empty()) return nullptr;
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (file == nullptr) return nullptr;
    struct _stat64 status {};
    if (::_fstat64(::_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        return nullptr;
    }
    return DataFile(file);
}
#else
DataFile OpenDataFile(const std::string& native) {
    if (native.empty()) return nullptr;
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) ::close(fd);
    return DataFile(file);
}
#endif

bool ReadDataFile(const std::string& native, std::string& bytes) {
    return ReadAll(native, bytes);
}

bool ReadDataFile(const std::string& native, std::vector<uint8_t>& bytes) {
    return ReadAll(native, bytes);
}

}  // namespace platform
