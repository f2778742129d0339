// Starting a program for a test. Everything the child needs is prepared before fork, so that
// the child only makes the calls that are safe there before exec.
#include "platform/sdl/testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

// Runs a program for a test with its own environment and output log. EnvironmentWith builds the
// child's environment from the current one, and ChildProcess starts the program from it. All
// strings and pointer arrays are built before fork, so the child only redirects descriptors and
// calls execve. Running polls without blocking and records the exit code once the child is reaped;
// Stop escalates from SIGTERM to SIGKILL.
extern char** environ;

namespace platform::sdl::testing {

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& unset) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // A variable is dropped if it is unset or if set replaces it: with set {"A=1"} and environ
        // "A=0", "B=2", the result is "B=2", "A=1".
        const bool dropped = std::find(unset.begin(), unset.end(), name) != unset.end() ||
                             std::any_of(set.begin(), set.end(), [&](const std::string& added) {
                                 return added.starts_with(name + "=");
                             });
        if (!dropped) environment.push_back(text);
    }
    environment.insert(environment.end(), set.begin(), set.end());
    return environment;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, const std::string& log,
                           int inherit_fd) {
    if (argv.empty()) return;
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment;
    std::vector<char*> arg_pointers;
    for (std::string& arg : args)
        arg_pointers.push_back(arg.data());
    arg_pointers.push_back(nullptr);
    std::vector<char*> env_pointers;
    for (std::string& entry : env)
        env_pointers.push_back(entry.data());
    env_pointers.push_back(nullptr);

    // A failed fork leaves pid_ at -1, and Running then reports false.
    pid_ = fork();
    if (pid_ != 0) return;
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = open("/dev/null", O_RDONLY);
    // Exit code 126 means the log or /dev/null could not be opened; 127 means execve failed, since
    // execve does not search PATH.
    if (out < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // Clearing FD_CLOEXEC keeps this one descriptor open across exec.
    if (inherit_fd >= 0) fcntl(inherit_fd, F_SETFD, 0);
    execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    _exit(127);
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Running() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == 0) return true;
    reaped_ = true;
    // The exit code is kept only for a normal exit, not for a signal.
    if (ended == pid_ && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    return false;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!Running()) return;
    // After the grace period, SIGKILL and a blocking wait reap the child without recording an exit
    // code.
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
}

}  // namespace platform::sdl::testing
