// Message queue and waits of the terminal front end.
#include "platform/tty/tty_host.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/real_clock.h"

namespace platform::tty {

TtyHost::TtyHost(Terminal& terminal, SignalBridge& signals)
    : terminal_(terminal),
      signals_(signals),
      mainThread_(std::this_thread::get_id()),
      start_(std::chrono::steady_clock::now()),
      lastInput_(start_) {}

void TtyHost::Start(TtyWindow* window) {
    decoder_ = KeyDecoder(terminal_.EraseByte());
    window_ = window;
    if (window_ != nullptr) window_->SetTerminalSize(terminal_.QuerySize());
}

void TtyHost::Post(const Message& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(message);
    }
    // The program's own thread is not waiting while it posts; any other may need to wake it.
    if (std::this_thread::get_id() != mainThread_) signals_.Wake();
}

bool TtyHost::Peek(Message& message) {
    Pump();
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void TtyHost::WaitMessage() {
    for (;;) {
        Pump();
        if (!QueueEmpty()) return;
        pollfd fds[2] = {{signals_.WakeFd(), POLLIN, 0}, {terminal_.InputFd(), POLLIN, 0}};
        const nfds_t count = inputClosed_ ? 1 : 2;
        poll(fds, count, IdleWaitMs());  // EINTR and time-outs just go round again
    }
}

void TtyHost::Sleep(uint32_t milliseconds) {
    // What was drawn before a pause must be seen during it.
    FlushScreen();
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

uint32_t TtyHost::TickCount() {
    return MillisecondsSince(start_);
}

uint64_t TtyHost::PerformanceCounter() {
    return SteadyNanoseconds();
}

LocalTime TtyHost::Now() {
    return LocalClockTime();
}

void TtyHost::AddExitStep(std::function<void()> step) {
    exitSteps_.Add(std::move(step));
}

void TtyHost::ExitProcess(int code) {
    exitSteps_.Run();
    terminal_.Restore();
    // std::exit, not std::_Exit: standard output and anything else buffered through stdio is
    // flushed and the handlers registered with atexit run (the terminal is already given back,
    // so they find nothing left to do here). Objects on the stack are not destroyed; the exit
    // steps are where the program stops its devices before this point.
    std::exit(code);
}

void TtyHost::Pump() {
    TakeSignals();
    ReadKeys();
    if (decoder_.Pending() && IdleWaitMs() == 0) {
        decoded_.clear();
        decoder_.Idle(decoded_);
        Deliver(decoded_);
    }
    FlushScreen();
}

void TtyHost::TakeSignals() {
    const SignalBridge::Requests r = signals_.Take();
    for (int i = 0; i < r.quits; ++i)
        Post({MessageKind::Quit});
    if (r.hangups > 0) PostClose();
    if (r.resumes > 0) terminal_.Resume();
    // After a resize or a stop anything may have been written over the screen (a shell, a
    // terminal that reflows its lines): all of it is written again.
    if ((r.resizes > 0 || r.resumes > 0) && window_ != nullptr) {
        window_->SetTerminalSize(terminal_.QuerySize());
        window_->RepaintWhole();
    }
}

void TtyHost::ReadKeys() {
    if (inputClosed_) return;
    char buffer[256];
    // A bounded number of reads: a flood of input must not keep the program from drawing.
    for (int reads = 0; reads < 16; ++reads) {
        size_t got = 0;
        const ReadResult result = terminal_.ReadAvailable(buffer, sizeof buffer, got);
        if (result == ReadResult::Nothing) return;
        if (result == ReadResult::Closed) {
            inputClosed_ = true;
            PostClose();
            return;
        }
        lastInput_ = std::chrono::steady_clock::now();
        decoded_.clear();
        decoder_.Feed(std::string_view(buffer, got), decoded_);
        Deliver(decoded_);
    }
}

void TtyHost::Deliver(const std::vector<Message>& messages) {
    for (const Message& m : messages) {
        if (window_ != nullptr && m.kind == MessageKind::SetFocus) window_->SetActive(true);
        if (window_ != nullptr && m.kind == MessageKind::KillFocus) window_->SetActive(false);
        Post(m);
    }
}

void TtyHost::PostClose() {
    // A closed terminal closes the window, once: the program ends on the first close.
    if (closePosted_) return;
    closePosted_ = true;
    Post({MessageKind::Close});
}

bool TtyHost::QueueEmpty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty();
}

int TtyHost::IdleWaitMs() const {
    if (!decoder_.Pending()) return -1;
    const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - lastInput_)
                           .count();
    return quiet >= kEscapeIdleMs ? 0 : static_cast<int>(kEscapeIdleMs - quiet);
}

void TtyHost::FlushScreen() {
    if (window_ != nullptr) window_->Flush();
}

}  // namespace platform::tty
