// A speech-dispatcher of the tests' own on a Unix socket: it answers libspeechd's SSIP commands
// as the daemon does and reports every message as spoken at once, until it is frozen; from then
// on it reads what comes and never answers again, as a daemon stopped with SIGSTOP does.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servers::testing {

class FakeSpeechd {
  public:
    // Listens on `socket_path`; `frozen` starts it frozen (it accepts and never answers).
    FakeSpeechd(const std::string& socket_path, bool frozen);
    ~FakeSpeechd();
    FakeSpeechd(const FakeSpeechd&) = delete;
    FakeSpeechd& operator=(const FakeSpeechd&) = delete;

    bool Listening() const { return listener_ >= 0; }
    // The address for SPEECHD_ADDRESS.
    std::string Address() const { return "unix_socket:" + path_; }
    void Freeze() { frozen_ = true; }
    // Every command line received so far (data lines of a message left out).
    std::vector<std::string> Commands();

  private:
    struct Client {
        int fd = -1;
        std::string pending;
        bool data = false;    // between SPEAK and the lone full stop
        bool events = false;  // a notification was turned on
    };
    void Serve();
    void Answer(Client& client, const std::string& line);

    std::string path_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::atomic<bool> frozen_;
    std::mutex mutex_;
    std::vector<std::string> commands_;
    int lastMessage_ = 0;
    std::thread thread_;
};

}  // namespace servers::testing
