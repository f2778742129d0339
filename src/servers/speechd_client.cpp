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

}  // namespace

struct SpeechdClient::Connection {
    const Library* lib;
    SPDConnection* spd;
    size_t client;
};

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
    const int client = lib->clientId(spd);
    connection_ = new Connection{lib, spd, static_cast<size_t>(client < 0 ? 0 : client)};
    listener_ = &listener;
    Listeners().Add(connection_->client, &listener);
    spd->callback_begin = OnEvent;
    spd->callback_end = OnEvent;
    spd->callback_cancel = OnEvent;
    const bool events = lib->notificationOn(spd, SPD_BEGIN) == 0 &&
                        lib->notificationOn(spd, SPD_END) == 0 &&
                        lib->notificationOn(spd, SPD_CANCEL) == 0;
    if (!events) {
        Close();
        return false;
    }
    watching_ = std::make_shared<bool>(true);
    watch_ = std::thread(&SpeechdClient::Watch, this);
    return true;
}

// The daemon going away (stopped, crashed) ends no message with an event; the hang-up of the
// socket is what tells it.
void SpeechdClient::Watch() {
    pollfd watched{connection_->spd->socket, POLLRDHUP, 0};
    const std::shared_ptr<bool> watching = watching_;
    while (*watching) {
        watched.revents = 0;
        if (poll(&watched, 1, kWatchPollMs) > 0 &&
            (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) {
            listener_->ConnectionLost();
            return;
        }
    }
}

void SpeechdClient::Close() {
    if (connection_ == nullptr) return;
    if (watching_) *watching_ = false;
    if (watch_.joinable()) watch_.join();
    Listeners().Remove(connection_->client);
    connection_->lib->close(connection_->spd);
    delete connection_;
    connection_ = nullptr;
    listener_ = nullptr;
}

std::vector<SpeechdClient::Voice> SpeechdClient::Voices() {
    std::vector<Voice> voices;
    if (connection_ == nullptr) return voices;
    SPDVoice** list = connection_->lib->listVoices(connection_->spd);
    if (list == nullptr) return voices;
    for (SPDVoice** voice = list; *voice != nullptr; ++voice) {
        if ((*voice)->name == nullptr) continue;
        voices.push_back({(*voice)->name, Describe(**voice)});
    }
    connection_->lib->freeVoices(list);
    return voices;
}

bool SpeechdClient::SetVoice(const std::string& name) {
    return connection_ != nullptr &&
           connection_->lib->setVoice(connection_->spd, name.c_str()) == 0;
}

bool SpeechdClient::SetRate(int rate) {
    return connection_ != nullptr &&
           connection_->lib->setRate(connection_->spd, std::clamp(rate, -100, 100)) == 0;
}

bool SpeechdClient::SetPitch(int pitch) {
    return connection_ != nullptr &&
           connection_->lib->setPitch(connection_->spd, std::clamp(pitch, -100, 100)) == 0;
}

size_t SpeechdClient::Say(const std::string& text) {
    if (connection_ == nullptr) return 0;
    // Messages of this priority wait for each other; texts would cancel the one before.
    const int id = connection_->lib->say(connection_->spd, SPD_MESSAGE, text.c_str());
    return id > 0 ? static_cast<size_t>(id) : 0;
}

bool SpeechdClient::Cancel() {
    return connection_ != nullptr && connection_->lib->cancel(connection_->spd) == 0;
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
