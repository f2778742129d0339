// A program run with its standard input, output and error connected to us: input written while
// its output is collected (so neither side can block the other), output read as it comes, and
// no wait longer than a fixed time without any progress, so a program that stops answering
// cannot hang the caller.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace mbrola {

class PipeProcess {
  public:
    // The longest wait without the program reading or writing a byte.
    static constexpr int kStallMilliseconds = 10000;

    PipeProcess() = default;
    ~PipeProcess();
    PipeProcess(const PipeProcess&) = delete;
    PipeProcess& operator=(const PipeProcess&) = delete;

    // Runs `argv` (argv[0] looked up on PATH; no shell). false, with `error` set, when it
    // cannot be started.
    bool Start(const std::vector<std::string>& argv, std::string& error);
    bool Running() const { return pid_ > 0; }

    // Writes all of `bytes` to the program's input, collecting its output meanwhile. false when
    // the program has closed its input or stops answering (it is then ended).
    bool WriteInput(std::string_view bytes);
    // Ends the input: the program sees the end of its file.
    void CloseInput();
    // Collects whatever output is there now, without waiting.
    void CollectOutput();
    // Collects output until the program closes it, then waits for its end. false when it
    // stops answering (it is then ended) or does not end with exit status 0.
    bool Finish();
    // Ends the program at once (if it runs) and forgets its output.
    void Kill();

    // Output collected so far and not yet taken.
    std::string& Output() { return output_; }
    // The last part of what the program wrote to its error stream (at most 2 KB).
    const std::string& Errors() const { return errors_; }

  private:
    // One round of polling: write from `pending` while it lasts, read output and errors.
    // Returns false when nothing moved for `timeout_ms` (a timeout of 0 never waits).
    bool Pump(std::string_view& pending, int timeout_ms);
    bool ReadInto(int& fd, bool errors);
    void CloseAll();
    // Waits up to `timeout_ms` (-1: no limit) for the program's end; false when it goes on.
    bool Reap(int timeout_ms);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_fd_ = -1;
    int errors_fd_ = -1;
    int status_ = 0;
    std::string output_;
    std::string errors_;
};

}  // namespace mbrola
