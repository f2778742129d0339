// The fake daemon's one thread: accepts, reads lines and answers them.
#include "servers/testing/fake_speechd.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace servers::testing {
namespace {

// The id given to every connection, in the client id answer and in each event.
constexpr int kClientId = 1;

// Loops over partial sends; an error or closed peer drops the rest, and MSG_NOSIGNAL keeps a
// closed socket from raising SIGPIPE.
void Send(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Commands are matched without regard to case; the unsigned char keeps toupper defined for bytes
// above 127.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Event(701, 3, "BEGIN") gives "701-3", "701-1" and "701 BEGIN", each ended by CRLF.
std::string Event(int code, int message, const char* name) {
    const std::string c = std::to_string(code);
    return c + "-" + std::to_string(message) + "\r\n" + c + "-" + std::to_string(kClientId) +
           "\r\n" + c + " " + name + "\r\n";
}

}  // namespace

FakeSpeechd::FakeSpeechd(const std::string& socket_path, bool frozen)
    : path_(socket_path), frozen_(frozen) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, hence >=; on any failure listener_ stays -1 and
    // no thread runs.
    if (socket_path.size() >= sizeof address.sun_path || ::pipe(stopPipe_) != 0) return;
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    // The thread starts only once the socket listens, so the destructor joins only a thread that
    // exists.
    thread_ = std::thread(&FakeSpeechd::Serve, this);
}

// A byte on the stop pipe wakes Serve's poll and ends its loop, which closes the clients;
// unlinking the socket lets a new fake bind the same path.
FakeSpeechd::~FakeSpeechd() {
    if (thread_.joinable()) {
        const char stop = 1;
        (void)!::write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listener_, stopPipe_[0], stopPipe_[1]}) {
        if (fd >= 0) ::close(fd);
    }
    ::unlink(path_.c_str());
}

std::vector<std::string> FakeSpeechd::Commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

void FakeSpeechd::Serve() {
    std::vector<Client> clients;
    for (;;) {
        // Rebuilt each pass: the stop pipe at 0, the listener at 1, the clients from 2 in their
        // order.
        std::vector<pollfd> watched{{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Client& client : clients)
            watched.push_back({client.fd, POLLIN, 0});
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        // Stopping wins over any pending input.
        if (watched[0].revents != 0) break;
        // A client accepted in this pass has no entry in watched, so only the first `polled`
        // clients are read.
        const size_t polled = clients.size();  // a client accepted now is read next time
        if (watched[1].revents & POLLIN) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients.emplace_back();
                clients.back().fd = fd;
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            if (watched[i + 2].revents == 0) continue;
            Client& client = clients[i];
            char buffer[4096];
            const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
            // Closed or failed clients are marked -1 and erased after the loop, keeping indices
            // aligned with watched meanwhile.
            if (n <= 0) {
                ::close(client.fd);
                client.fd = -1;
                continue;
            }
            client.pending.append(buffer, static_cast<size_t>(n));
            // One read may hold several lines or part of one; each whole line is answered, the
            // rest waits for the next read.
            for (size_t end; (end = client.pending.find("\r\n")) != std::string::npos;) {
                const std::string line = client.pending.substr(0, end);
                client.pending.erase(0, end + 2);
                Answer(client, line);
            }
        }
        clients.erase(std::remove_if(clients.begin(), clients.end(),
                                     [](const Client& c) { return c.fd < 0; }),
                      clients.end());
    }
    for (const Client& client : clients)
        ::close(client.fd);
}

// SSIP: a reply is lines "CODE-value" and a last line "CODE text"; 2xx is success. Events of
// a message (7xx) carry its id and the client's.
void FakeSpeechd::Answer(Client& client, const std::string& line) {
    // After SPEAK, lines up to "." are the text: never recorded or answered, and each "." gets the
    // next message id, counted across all clients.
    if (client.data) {
        if (line != ".") return;
        client.data = false;
        if (frozen_) return;
        const int message = ++lastMessage_;
        Send(client.fd, "225-" + std::to_string(message) + "\r\n225 OK MESSAGE QUEUED\r\n");
        // Events go only to a client that asked for notifications; BEGIN and END follow at once,
        // so each message ends as soon as it is queued.
        if (client.events) {
            Send(client.fd, Event(701, message, "BEGIN"));
            Send(client.fd, Event(702, message, "END"));
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(line);
    }
    const std::string command = Upper(line);
    // The data and event state is kept before the frozen check, so a frozen daemon still records
    // commands and swallows text, answering nothing.
    if (command == "SPEAK") client.data = true;
    if (command.rfind("SET SELF NOTIFICATION", 0) == 0) client.events = true;
    if (frozen_) return;
    if (command == "SPEAK") {
        Send(client.fd, "230 OK RECEIVING DATA\r\n");
    } else if (command == "HISTORY GET CLIENT_ID") {
        Send(client.fd, "240-" + std::to_string(kClientId) + "\r\n240 OK CLIENT ID SENT\r\n");
    } else if (command == "QUIT") {
        Send(client.fd, "231 HAPPY HACKING\r\n");
    } else {
        // Any other command, SET SELF NOTIFICATION among them, gets a plain 200 OK.
        Send(client.fd, "200 OK\r\n");
    }
}

}  // namespace servers::testing
