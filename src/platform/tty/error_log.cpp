/*
 * Moves standard error into a log file and back: Redirect keeps a copy of descriptor 2 in saved_
 * and puts the opened log in its place, and Restore (also run by the destructor) puts the copy
 * back. A saved_ of -1 means nothing is redirected.
 */
#include "platform/tty/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/user_folders.h"

namespace platform::tty {
namespace {

int OpenLog(const std::string& path) {
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        // Appending: a library and the program may both write, and neither must overwrite.
        const int fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
    }
    // Used for an empty path or a log that will not open, so standard error still leaves the
    // terminal.
    return open("/dev/null", O_WRONLY | O_CLOEXEC);
}

}  // namespace

std::string ErrorLogPath() {
    const std::string folder = StateFolder();
    return folder.empty() ? folder : folder + "/duplora.log";
}

ErrorLog::~ErrorLog() {
    Restore();
}

bool ErrorLog::Redirect(const std::string& path) {
    if (saved_ >= 0) return true;
    const int log = OpenLog(path);
    if (log < 0) return false;
    // The copy lands on descriptor 3 or above, clear of 0 to 2, and closes on exec.
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const bool moved = saved_ >= 0 && dup2(log, STDERR_FILENO) == STDERR_FILENO;
    // After dup2, descriptor 2 holds the log by itself, so this one is no longer needed.
    close(log);
    if (!moved && saved_ >= 0) {
        close(saved_);
        saved_ = -1;
    }
    return moved;
}

void ErrorLog::Restore() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
}

}  // namespace platform::tty
