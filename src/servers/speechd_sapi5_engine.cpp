// The done event of speech-dispatcher: the messages of ours that have not ended yet.
#include "servers/speechd_sapi5_engine.h"

#include <chrono>

namespace servers {
namespace {

// How long a purge waits for the daemon to report the cancelled messages.
constexpr std::chrono::milliseconds kPurgeDeadline{1000};

}  // namespace

bool SpeechdSapi5Engine::Create() {
    Release();
    return client_.Open(*this);
}

size_t SpeechdSapi5Engine::CountVoices(size_t enough) {
    return voices_.Count(client_, enough);
}

std::vector<std::string> SpeechdSapi5Engine::VoiceNames() {
    return voices_.Names(client_);
}

bool SpeechdSapi5Engine::SelectVoice(size_t index) {
    return voices_.Select(client_, index);
}

bool SpeechdSapi5Engine::SetRate(int rate) {
    if (rate < -10 || rate > 10) return false;
    if (rate == 0) return true;
    return client_.SetRate(rate * 10);
}

bool SpeechdSapi5Engine::Speak(std::string_view text) {
    const size_t id = client_.Say(std::string(text));
    if (id == 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (endedEarly_.erase(id) == 0) live_.insert(id);
    return true;
}

void SpeechdSapi5Engine::Finish(size_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (live_.erase(id) == 0) endedEarly_.insert(id);
    if (live_.empty()) done_.notify_all();
}

void SpeechdSapi5Engine::ConnectionLost() {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.clear();
    done_.notify_all();
}

void SpeechdSapi5Engine::Purge() {
    client_.Cancel();
    std::unique_lock<std::mutex> lock(mutex_);
    // A daemon that does not report the cancellation in time is taken as quiet all the same.
    done_.wait_for(lock, kPurgeDeadline, [this] { return live_.empty(); });
    live_.clear();
    endedEarly_.clear();
}

bool SpeechdSapi5Engine::WaitDone(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                          [this] { return live_.empty(); });
}

void SpeechdSapi5Engine::Release() {
    client_.Close();
    std::lock_guard<std::mutex> lock(mutex_);
    live_.clear();
    endedEarly_.clear();
    voices_.Forget();
}

}  // namespace servers
