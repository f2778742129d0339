// libspeechd loaded with dlopen, the opening under a deadline, the table that routes the
// daemon's events to their client, and the watch for a lost connection.
#include "servers/speechd_client.h"

#include <dlfcn.h>
#include <libspeechd.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

namespace servers {
namespace {

constexpr const char* kLibrary = "libspeechd.so.2";
constexpr int kWatchPollMs = 200;

// The entry points of libspeechd that the client uses.
struct Library {
    decltype(&spd_get_default_address) getDefaultAddress = nullptr;
    decltype(&SPDConnectionAddress__free) freeAddress = nullptr;
    decltype(&spd_open2) open = nullptr;
    decltype(&spd_close) close = nullptr;
    decltype(&spd_get_client_id) clientId = nullptr;
    decltype(&spd_set_notification_on) notificationOn = nullptr;
    decltype(&spd_list_synthesis_voices) listVoices = nullptr;
    decltype(&free_spd_voices) freeVoices = nullptr;
    decltype(&spd_set_synthesis_voice) setVoice = nullptr;
    decltype(&spd_set_voice_rate) setRate = nullptr;
    decltype(&spd_set_voice_pitch) setPitch = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
};

template <class Function>
bool Bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

Library* LoadLibrary() {
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto lib = std::make_unique<Library>();
    const bool bound = Bind(handle, "spd_get_default_address", lib->getDefaultAddress) &&
                       Bind(handle, "SPDConnectionAddress__free", lib->freeAddress) &&
                       Bind(handle, "spd_open2", lib->open) &&
                       Bind(handle, "spd_close", lib->close) &&
                       Bind(handle, "spd_get_client_id", lib->clientId) &&
                       Bind(handle, "spd_set_notification_on", lib->notificationOn) &&
                       Bind(handle, "spd_list_synthesis_voices", lib->listVoices) &&
                       Bind(handle, "free_spd_voices", lib->freeVoices) &&
                       Bind(handle, "spd_set_synthesis_voice", lib->setVoice) &&
                       Bind(handle, "spd_set_voice_rate", lib->setRate) &&
                       Bind(handle, "spd_set_voice_pitch", lib->setPitch) &&
                       Bind(handle, "spd_say", lib->say) && Bind(handle, "spd_cancel", lib->cancel);
    if (!bound) {
        dlclose(handle);
        return nullptr;
    }
    return lib.release();
}

// Loaded once for the process and never unloaded, not even at its exit: an opening given up at
// its deadline may still be running in the library.
const Library* TheLibrary() {
    static const Library* const library = LoadLibrary();
    return library;
}

// libspeechd's callbacks carry no pointer of ours, only the client id the daemon gave the
// connection, so the listeners are found in this one table.
class ListenerTable {
  public:
    void Add(size_t client, SpeechdListener* listener) {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners_[client] = listener;
    }
    // Once this returns, no event reaches the listener any more.
    void Remove(size_t client) {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners_.erase(client);
    }
    void Deliver(size_t id, size_t client, SPDNotificationType type) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = listeners_.find(client);
        if (found == listeners_.end()) return;
        switch (type) {
            case SPD_EVENT_BEGIN:
                found->second->MessageBegun(id);
                break;
            case SPD_EVENT_END:
                found->second->MessageEnded(id);
                break;
            case SPD_EVENT_CANCEL:
                found->second->MessageCancelled(id);
                break;
            default:
                break;
        }
    }

  private:
    std::mutex mutex_;
    std::map<size_t, SpeechdListener*> listeners_;
};

ListenerTable& Listeners() {
    static ListenerTable table;
    return table;
}

void OnEvent(size_t id, size_t client, SPDNotificationType type) {
    Listeners().Deliver(id, client, type);
}

// One opening of the connection, shared with the thread that makes it, so that an opening
// given up at the deadline is closed by that thread when it ends.
struct Opening {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    SPDConnection* connection = nullptr;
};

void OpenInto(const Library* lib, const std::shared_ptr<Opening>& opening) {
    char* error = nullptr;
    SPDConnectionAddress* address = lib->getDefaultAddress(&error);
    std::free(error);
    error = nullptr;
    SPDConnection* connection = nullptr;
    // The player's own daemon is started when it is not running; a daemon named by
    // SPEECHD_ADDRESS is someone else's to start.
    const int autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr ? 1 : 0;
    if (address != nullptr) {
        connection =
            lib->open("duplora", "main", nullptr, SPD_MODE_THREADED, address, autospawn, &error);
        std::free(error);
        lib->freeAddress(address);
    }
    std::lock_guard<std::mutex> lock(opening->mutex);
    if (opening->abandoned) {
        if (connection != nullptr) lib->close(connection);
    } else {
        opening->connection = connection;
    }
    opening->done = true;
    opening->finished.notify_all();
}

std::string Describe(const SPDVoice& voice) {
    std::string text = voice.name != nullptr ? voice.name : "";
    std::string details = voice.language != nullptr ? voice.language : "";
    if (voice.variant != nullptr && std::string(voice.variant) != "none")
        details += std::string(details.empty() ? "" : ", ") + voice.variant;
    if (!details.empty()) text += " (" + details + ")";
    return text;
}

// The calls of one connection, made in order by its caller thread. libspeechd waits for the
// daemon's answer without a deadline, holding the connection's lock, so a call the program gave
// up on keeps the thread (and the connection) until it returns; the queue is shared with that
// thread so that it outlives the client.
struct CallQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> calls;
    uint64_t queued = 0;
    uint64_t finished = 0;
    bool retired = false;  // the close is the last call: the thread ends after it
};

void Serve(const std::shared_ptr<CallQueue>& queue) {
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
        queue->changed.wait(lock, [&] { return !queue->calls.empty() || queue->retired; });
        if (queue->calls.empty()) return;
        std::function<void()> call = std::move(queue->calls.front());
        queue->calls.pop_front();
        lock.unlock();
        call();
        lock.lock();
        ++queue->finished;
        queue->changed.notify_all();
    }
}

// Queues `call`; its ticket, finished once `finished` reaches it.
uint64_t Queue(CallQueue& queue, std::function<void()> call) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.calls.push_back(std::move(call));
    queue.changed.notify_all();
    return ++queue.queued;
}

bool WaitFinished(CallQueue& queue, uint64_t ticket, std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> lock(queue.mutex);
    return queue.changed.wait_for(lock, deadline, [&] { return queue.finished >= ticket; });
}

}  // namespace

struct SpeechdClient::Connection {
    const Library* lib;
    SPDConnection* spd;
    size_t client;
    std::shared_ptr<CallQueue> queue;
    std::thread caller;
};

template <class LibraryCall>
int SpeechdClient::Answer(LibraryCall call) {
    if (connection_ == nullptr) return -1;
    const Library* lib = connection_->lib;
    SPDConnection* spd = connection_->spd;
    // The answer is shared with the call, which may end after the program stopped waiting.
    auto answer = std::make_shared<int>(-1);
    const bool answered =
        Call([lib, spd, answer, call] { *answer = call(*lib, spd); }, kSpeechdAnswerDeadline);
    return answered ? *answer : -1;
}

SpeechdClient::SpeechdClient() = default;

SpeechdClient::~SpeechdClient() {
    Close();
}

bool SpeechdClient::Open(SpeechdListener& listener, std::chrono::milliseconds deadline) {
    Close();
    const Library* lib = TheLibrary();
    if (lib == nullptr) return false;
    auto opening = std::make_shared<Opening>();
    std::thread(OpenInto, lib, opening).detach();
    SPDConnection* spd = nullptr;
    {
        std::unique_lock<std::mutex> lock(opening->mutex);
        if (!opening->finished.wait_for(lock, deadline, [&] { return opening->done; })) {
            opening->abandoned = true;
            return false;
        }
        spd = opening->connection;
    }
    if (spd == nullptr) return false;
    auto queue = std::make_shared<CallQueue>();
    connection_ = new Connection{lib, spd, 0, queue, std::thread(Serve, queue)};
    lost_ = false;
    const int client =
        Answer([](const Library& library, SPDConnection* c) { return library.clientId(c); });
    if (lost_) {
        Close();
        return false;
    }
    connection_->client = static_cast<size_t>(client < 0 ? 0 : client);
    listener_ = &listener;
    Listeners().Add(connection_->client, &listener);
    spd->callback_begin = OnEvent;
    spd->callback_end = OnEvent;
    spd->callback_cancel = OnEvent;
    for (const SPDNotification event : {SPD_BEGIN, SPD_END, SPD_CANCEL}) {
        const auto turn_on = [event](const Library& library, SPDConnection* c) {
            return library.notificationOn(c, event);
        };
        if (Answer(turn_on) != 0) {
            Close();
            return false;
        }
    }
    watching_ = std::make_shared<std::atomic<bool>>(true);
    watch_ = std::thread(&SpeechdClient::Watch, this);
    return true;
}

bool SpeechdClient::Call(std::function<void()> call, std::chrono::milliseconds deadline) {
    if (connection_ == nullptr || lost_) return false;
    CallQueue& queue = *connection_->queue;
    if (WaitFinished(queue, Queue(queue, std::move(call)), deadline)) return true;
    TakeAsLost();
    return false;
}

void SpeechdClient::TakeAsLost() {
    lost_ = true;
    if (listener_ != nullptr) listener_->ConnectionLost();
}

// The daemon going away (stopped, crashed) ends no message with an event; the hang-up of the
// socket is what tells it.
void SpeechdClient::Watch() {
    pollfd watched{connection_->spd->socket, POLLRDHUP, 0};
    const std::shared_ptr<std::atomic<bool>> watching = watching_;
    while (*watching) {
        watched.revents = 0;
        if (poll(&watched, 1, kWatchPollMs) > 0 &&
            (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) {
            TakeAsLost();
            return;
        }
    }
}

void SpeechdClient::Close() {
    if (connection_ == nullptr) return;
    if (watching_) *watching_ = false;
    if (watch_.joinable()) watch_.join();
    Listeners().Remove(connection_->client);
    const Library* lib = connection_->lib;
    SPDConnection* spd = connection_->spd;
    CallQueue& queue = *connection_->queue;
    const uint64_t ticket = Queue(queue, [lib, spd] { lib->close(spd); });
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.retired = true;
        queue.changed.notify_all();
    }
    const bool closed = !lost_ && WaitFinished(queue, ticket, kSpeechdAnswerDeadline);
    if (closed) {
        connection_->caller.join();
    } else {
        connection_->caller.detach();
    }
    delete connection_;
    connection_ = nullptr;
    listener_ = nullptr;
}

std::vector<SpeechdClient::Voice> SpeechdClient::Voices() {
    if (connection_ == nullptr) return {};
    const Library* lib = connection_->lib;
    SPDConnection* spd = connection_->spd;
    auto voices = std::make_shared<std::vector<Voice>>();
    const bool answered = Call(
        [lib, spd, voices] {
            SPDVoice** list = lib->listVoices(spd);
            if (list == nullptr) return;
            for (SPDVoice** voice = list; *voice != nullptr; ++voice) {
                if ((*voice)->name == nullptr) continue;
                voices->push_back({(*voice)->name, Describe(**voice)});
            }
            lib->freeVoices(list);
        },
        kSpeechdListDeadline);
    return answered ? *voices : std::vector<Voice>{};
}

bool SpeechdClient::SetVoice(const std::string& name) {
    return Answer([name](const Library& lib, SPDConnection* spd) {
               return lib.setVoice(spd, name.c_str());
           }) == 0;
}

bool SpeechdClient::SetRate(int rate) {
    return Answer([rate](const Library& lib, SPDConnection* spd) {
               return lib.setRate(spd, std::clamp(rate, -100, 100));
           }) == 0;
}

bool SpeechdClient::SetPitch(int pitch) {
    return Answer([pitch](const Library& lib, SPDConnection* spd) {
               return lib.setPitch(spd, std::clamp(pitch, -100, 100));
           }) == 0;
}

size_t SpeechdClient::Say(const std::string& text) {
    // Messages of this priority wait for each other; texts would cancel the one before.
    const int id = Answer([text](const Library& lib, SPDConnection* spd) {
        return lib.say(spd, SPD_MESSAGE, text.c_str());
    });
    return id > 0 ? static_cast<size_t>(id) : 0;
}

bool SpeechdClient::Cancel() {
    return Answer([](const Library& lib, SPDConnection* spd) { return lib.cancel(spd); }) == 0;
}

void SpeechdVoices::List(SpeechdClient& client) {
    if (listed_) return;
    voices_ = client.Voices();
    listed_ = true;
}

size_t SpeechdVoices::Count(SpeechdClient& client, size_t enough) {
    if (!client.IsOpen()) return 0;
    if (enough <= 1) return 1;
    List(client);
    return std::min(enough, voices_.size() + 1);
}

std::vector<std::string> SpeechdVoices::Names(SpeechdClient& client) {
    if (!client.IsOpen()) return {};
    List(client);
    std::vector<std::string> names{kSpeechdDefaultVoice};
    for (const SpeechdClient::Voice& voice : voices_)
        names.push_back(voice.description);
    return names;
}

bool SpeechdVoices::Select(SpeechdClient& client, size_t index) {
    if (index == 0) return client.IsOpen();
    List(client);
    return index <= voices_.size() && client.SetVoice(voices_[index - 1].name);
}

int SpeechdRateForWordsPerMinute(int words_per_minute) {
    constexpr double kSlowest = 80;
    constexpr double kNormal = 170;
    constexpr double kFastest = 449;
    const double wpm = std::clamp<double>(words_per_minute, kSlowest, kFastest);
    const double rate = wpm <= kNormal ? (wpm - kNormal) * 100 / (kNormal - kSlowest)
                                       : (wpm - kNormal) * 100 / (kFastest - kNormal);
    return static_cast<int>(std::lround(rate));
}

int SpeechdPitchForHertz(int hertz) {
    if (hertz <= 0) return -100;
    const double steps = 100 * std::log2(hertz / 120.0);
    return static_cast<int>(std::lround(std::clamp(steps, -100.0, 100.0)));
}

}  // namespace servers
