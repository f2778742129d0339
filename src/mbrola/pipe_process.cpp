// Running a program through pipes. Its input is one end of a socket pair rather than a pipe,
// so that writing to a program that has ended fails with EPIPE instead of raising SIGPIPE in
// the caller's process (send with MSG_NOSIGNAL), which a library must not do to its host.
#include "mbrola/pipe_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace mbrola {
namespace {

// errors_ keeps only the last 2048 bytes of the error stream; ReadInto trims it to this after each
// chunk.
constexpr size_t kErrorTail = 2048;

// Setting fd to -1 makes a second call do nothing, and lets every "fd >= 0" test elsewhere mean
// the stream is still open.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// O_NONBLOCK lets ReadInto drain a stream until EAGAIN without blocking; poll in Pump does all the
// waiting.
bool SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

// The destructor ends and reaps any running program, so none outlives the object.
PipeProcess::~PipeProcess() {
    Kill();
}

bool PipeProcess::Start(const std::vector<std::string>& argv, std::string& error) {
    // Kill first ends any earlier run, so one object has at most one program and one set of
    // descriptors at a time.
    Kill();
    if (argv.empty()) {
        error = "no program to run";
        return false;
    }
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // Every end is made close-on-exec so the program inherits none of the parent's ends; the dup2
    // copies onto 0, 1 and 2 do not carry that flag, so those stay open in the child.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 ||
        ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
        error = std::string("no pipes: ") + std::strerror(errno);
        // On a failure part way, pairs never created still hold -1, which CloseFd skips.
        for (int* pair : {input, output, errors}) {
            CloseFd(pair[0]);
            CloseFd(pair[1]);
        }
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets index 1 of each pair and the parent keeps index 0.
    posix_spawn_file_actions_adddup2(&actions, input[1], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    // The pointers refer into argv's strings, which live past the spawn call; the trailing nullptr
    // ends the array as exec expects.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH only when args[0] has no slash, and returns an error number
    // instead of setting errno.
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[1]);
    ::close(output[1]);
    ::close(errors[1]);
    // The child's ends were closed above whether or not the spawn worked; if the parent kept the
    // write ends of output and errors, it would never see end of file on them.
    if (spawned != 0) {
        ::close(input[0]);
        ::close(output[0]);
        ::close(errors[0]);
        error = argv[0] + ": " + std::strerror(spawned);
        return false;
    }
    pid_ = pid;
    input_ = input[0];
    output_fd_ = output[0];
    errors_fd_ = errors[0];
    status_ = 0;
    output_.clear();
    errors_.clear();
    // Set after spawning, so the child's descriptors 0, 1 and 2 stay blocking; the results are not
    // checked.
    SetNonBlocking(input_);
    SetNonBlocking(output_fd_);
    SetNonBlocking(errors_fd_);
    return true;
}

// Reads until the stream is empty for now; returns true when bytes came or end of file closed fd.
// Error trimming: 2000 bytes held plus a 100-byte chunk makes 2100, so the first 52 are erased.
bool PipeProcess::ReadInto(int& fd, bool errors) {
    char chunk[16384];
    bool moved = false;
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            moved = true;
            if (!errors) {
                output_.append(chunk, static_cast<size_t>(got));
            } else {
                errors_.append(chunk, static_cast<size_t>(got));
                if (errors_.size() > kErrorTail) errors_.erase(0, errors_.size() - kErrorTail);
            }
            continue;
        }
        // End of file closes the descriptor, which drops it from later polls; the loops in
        // CollectOutput and Finish stop once both read streams are at -1.
        if (got == 0) {
            CloseFd(fd);
            return true;
        }
        if (errno == EINTR) continue;
        // EAGAIN means nothing more for now and keeps fd open; any other error closes it.
        if (errno != EAGAIN && errno != EWOULDBLOCK) CloseFd(fd);
        return moved;
    }
}

// Only open streams go into the poll set, and input only while bytes are pending; the slots
// remember where each went in the compacted array.
bool PipeProcess::Pump(std::string_view& pending, int timeout_ms) {
    pollfd fds[3];
    nfds_t count = 0;
    int inputSlot = -1;
    int outputSlot = -1;
    int errorsSlot = -1;
    if (!pending.empty() && input_ >= 0) {
        inputSlot = static_cast<int>(count);
        fds[count++] = {input_, POLLOUT, 0};
    }
    if (output_fd_ >= 0) {
        outputSlot = static_cast<int>(count);
        fds[count++] = {output_fd_, POLLIN, 0};
    }
    if (errors_fd_ >= 0) {
        errorsSlot = static_cast<int>(count);
        fds[count++] = {errors_fd_, POLLIN, 0};
    }
    // With nothing open no progress is possible, so false stops the callers' loops.
    if (count == 0) return false;
    int ready = 0;
    do {
        ready = ::poll(fds, count, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    // A timeout or a poll error both count as no progress.
    if (ready <= 0) return false;
    bool moved = false;
    // Any event, POLLHUP and POLLERR included, leads to a send; an error from that send then
    // closes the input.
    if (inputSlot >= 0 && fds[inputSlot].revents != 0) {
        const ssize_t sent =
            ::send(input_, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            // A partial send shortens pending by what went: 100 bytes pending and 60 sent leave 40
            // for the next round.
            pending.remove_prefix(static_cast<size_t>(sent));
            moved = true;
        } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            CloseFd(input_);  // the program closed its input or ended
            // Closing counts as progress, so WriteInput sees input_ at -1 and returns false rather
            // than killing the program as stalled.
            moved = true;
        }
    }
    // Reading output in the same round as writing keeps the program from blocking on a full output
    // pipe while it is being fed.
    if (outputSlot >= 0 && fds[outputSlot].revents != 0) moved |= ReadInto(output_fd_, false);
    if (errorsSlot >= 0 && fds[errorsSlot].revents != 0) moved |= ReadInto(errors_fd_, true);
    return moved;
}

bool PipeProcess::WriteInput(std::string_view bytes) {
    while (!bytes.empty()) {
        // Each Pump round must move at least one byte within kStallMilliseconds; a round that
        // moves nothing with input still open counts as a stall.
        if (input_ < 0 || !Pump(bytes, kStallMilliseconds)) {
            // A closed input returns false without Kill, so the output and errors stay for Finish
            // to collect.
            if (input_ < 0) return false;
            Kill();  // it stopped answering
            return false;
        }
    }
    return true;
}

void PipeProcess::CloseInput() {
    CloseFd(input_);
}

void PipeProcess::CollectOutput() {
    // An empty pending keeps input out of the poll set, and timeout 0 ends the loop as soon as
    // nothing is ready.
    std::string_view none;
    while (output_fd_ >= 0 || errors_fd_ >= 0) {
        if (!Pump(none, 0)) break;
    }
}

bool PipeProcess::Finish() {
    // Input is closed first so the program sees end of file and can end its output.
    CloseInput();
    std::string_view none;
    while (output_fd_ >= 0 || errors_fd_ >= 0) {
        if (!Pump(none, kStallMilliseconds)) {
            // Kill clears output_; swapping it out and back keeps the output collected so far
            // readable after a stall.
            std::string keep;
            keep.swap(output_);
            Kill();
            keep.swap(output_);
            return false;
        }
    }
    // Both streams being closed does not mean the program has ended, so Reap waits up to the stall
    // time for that too.
    if (!Reap(kStallMilliseconds)) {
        std::string keep;
        keep.swap(output_);
        Kill();
        keep.swap(output_);
        return false;
    }
    // A signal, or status_ of -1 after a failed waitpid, is not an exit with status 0.
    return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

void PipeProcess::Kill() {
    // Closing the pipes first keeps the parent's ends from outliving the program; Reap(-1) then
    // waits without limit for the killed program so no zombie is left.
    CloseAll();
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Reap(-1);
    }
    output_.clear();
}

void PipeProcess::CloseAll() {
    CloseFd(input_);
    CloseFd(output_fd_);
    CloseFd(errors_fd_);
}

bool PipeProcess::Reap(int timeout_ms) {
    // With no program there is nothing to wait for, which counts as ended.
    if (pid_ <= 0) return true;
    // A pidfd turns "wait for the end, but not longer than this" into a poll.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    // If pidfd_open fails, the code falls through to a blocking waitpid with no time limit.
    if (pidfd >= 0) {
        pollfd end = {pidfd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&end, 1, timeout_ms);
        } while (ready < 0 && errno == EINTR);
        ::close(pidfd);
        // On a timeout pid_ is kept, so a later Kill can still end and reap the program.
        if (ready == 0) return false;
    }
    int status = 0;
    pid_t done = -1;
    do {
        done = ::waitpid(pid_, &status, 0);
    } while (done < 0 && errno == EINTR);
    // status_ becomes -1 when waitpid did not return this program.
    status_ = done == pid_ ? status : -1;
    // pid_ at -1 makes Running() false and lets a later Reap return at once.
    pid_ = -1;
    CloseAll();
    return true;
}

}  // namespace mbrola
