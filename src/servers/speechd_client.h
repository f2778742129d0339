// A connection to speech-dispatcher, the voice service of the Linux desktop, through libspeechd
// loaded at run time: no library, no daemon reachable within the deadline (libspeechd starts
// the player's daemon when it is not running) or a broken connection all read as "not there",
// and nothing here waits longer than the deadline for the daemon to answer the opening.
// Once open, every call waits at most kSpeechdAnswerDeadline for the daemon's answer; a daemon
// that lets it pass (stopped with SIGSTOP, or hung) is taken as lost, like one that went away.
//
// The daemon's events (a message begun, ended or cancelled) and the loss of the connection
// arrive on libspeechd's thread or on the client's own watch thread; they are handed to a
// SpeechdListener there, which may only post messages or touch thread-safe state.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace servers {

class SpeechdListener {
  public:
    virtual ~SpeechdListener() = default;
    virtual void MessageBegun(size_t id) = 0;
    virtual void MessageEnded(size_t id) = 0;  // spoken to its end
    virtual void MessageCancelled(size_t id) = 0;
    virtual void ConnectionLost() = 0;
};

// The name of the first voice of the speech-dispatcher engines: the daemon's own choice, which
// is the player's language, voice and rate.
constexpr const char* kSpeechdDefaultVoice = "a voz padr\xC3\xA3o do speech-dispatcher";

// How long a start may wait for the daemon, libspeechd's own start of it included.
constexpr std::chrono::milliseconds kSpeechdOpenDeadline{2000};
// How long a call of an open connection waits for the daemon's answer.
constexpr std::chrono::milliseconds kSpeechdAnswerDeadline{2000};
// Listing the voices takes seconds with espeak-ng's thousands of voices; it may wait longer.
constexpr std::chrono::milliseconds kSpeechdListDeadline{60000};

class SpeechdClient {
  public:
    SpeechdClient();
    ~SpeechdClient();
    SpeechdClient(const SpeechdClient&) = delete;
    SpeechdClient& operator=(const SpeechdClient&) = delete;

    // Connects and turns the events on; false when the library or the daemon is not there
    // within `deadline`.
    bool Open(SpeechdListener& listener, std::chrono::milliseconds deadline = kSpeechdOpenDeadline);
    bool IsOpen() const { return connection_ != nullptr; }
    // The daemon went away or stopped answering: nothing given to it will be heard, and every
    // call fails at once until the client is opened again.
    bool Lost() const { return lost_; }
    // Never waits for a daemon that stopped answering: the connection is then left to the
    // call still waiting for it, which closes it if ever it returns.
    void Close();

    // The voices of the daemon's output module, as "name (language)" or "name (language,
    // variant)" for people, and the names the daemon takes.
    struct Voice {
        std::string name;
        std::string description;
    };
    std::vector<Voice> Voices();
    bool SetVoice(const std::string& name);
    // Rate and pitch on the daemon's scale, -100 to 100 (0 its normal).
    bool SetRate(int rate);
    bool SetPitch(int pitch);
    // Queues a UTF-8 text; its message id, or 0 when the daemon refused it.
    size_t Say(const std::string& text);
    // Cancels the message being spoken and every queued one of this client.
    bool Cancel();

  private:
    struct Connection;
    // Runs `call` on the connection's caller thread and waits for it at most `deadline`; false
    // when the connection is lost or the daemon let the deadline pass (it is then lost).
    bool Call(std::function<void()> call, std::chrono::milliseconds deadline);
    // The answer of `call` (the library, the connection) made through Call; -1 when none came.
    template <class LibraryCall>
    int Answer(LibraryCall call);
    void TakeAsLost();
    void Watch();

    Connection* connection_ = nullptr;
    SpeechdListener* listener_ = nullptr;
    std::atomic<bool> lost_{false};
    std::thread watch_;
    std::shared_ptr<std::atomic<bool>> watching_;
};

// The voices the speech-dispatcher engines number: the daemon's default voice first, then the
// voices of its output module, listed only when a number beyond the first is asked for.
class SpeechdVoices {
  public:
    size_t Count(SpeechdClient& client, size_t enough);
    std::vector<std::string> Names(SpeechdClient& client);
    bool Select(SpeechdClient& client, size_t index);
    void Forget() {
        listed_ = false;
        voices_.clear();
    }

  private:
    void List(SpeechdClient& client);
    bool listed_ = false;
    std::vector<SpeechdClient::Voice> voices_;
};

// The daemon's rate for SAPI 4 words per minute, on the scale of its espeak-ng module (80 words
// a minute is -100, 170 is 0, 449 is 100), clamped.
int SpeechdRateForWordsPerMinute(int words_per_minute);
// The daemon's pitch for SAPI 4 hertz: 100 steps an octave around 120 Hz (60 Hz is -100, 240 Hz
// is 100), clamped.
int SpeechdPitchForHertz(int hertz);

}  // namespace servers
