// The daemon's events as SAPI 4 notifications.
#include "servers/speechd_sapi4_engine.h"

#include "platform/message.h"

namespace servers {
namespace {

// ServerEvent messages of this engine: x is the event, wparam the daemon's message id.
enum Event : uint32_t { kTaken = 1, kBegun, kEnded, kCancelled, kLost };

}  // namespace

// An empty name is the only destination taken: any file name is refused before anything is
// released, so an open connection stays as it was; an empty one drops the old connection, hook and
// messages, then opens anew with this engine as listener.
bool SpeechdSapi4Engine::OpenDestination(const std::string& native_file) {
    if (!native_file.empty()) return false;
    Release();
    return client_.Open(*this);
}

size_t SpeechdSapi4Engine::CountModes(size_t enough) {
    return voices_.Count(client_, enough);
}

std::vector<std::string> SpeechdSapi4Engine::ModeNames() {
    return voices_.Names(client_);
}

bool SpeechdSapi4Engine::Select(size_t index) {
    return voices_.Select(client_, index);
}

// The hook runs on the program's thread when the console pumps a ServerEvent, turning x back into
// the event and wparam into the message id that Post packed.
bool SpeechdSapi4Engine::Register(Sapi4Notifications& sink) {
    if (!client_.IsOpen()) return false;
    sink_ = &sink;
    console_.SetServerEventHook([this](const platform::Message& message) {
        Deliver(static_cast<uint32_t>(message.x), message.wparam);
    });
    return true;
}

void SpeechdSapi4Engine::SetSpeed(int words_per_minute) {
    client_.SetRate(SpeechdRateForWordsPerMinute(words_per_minute));
}

void SpeechdSapi4Engine::SetPitch(uint16_t hertz) {
    client_.SetPitch(SpeechdPitchForHertz(hertz));
}

// The id enters live_ as not yet begun before kTaken is posted, so Deliver, which ignores unknown
// ids, reports TextDataStarted for it.
bool SpeechdSapi4Engine::TextData(std::string_view text) {
    const size_t id = client_.Say(std::string(text));
    if (id == 0) return false;
    live_[static_cast<uint32_t>(id)] = false;
    Post(kTaken, id);
    return true;
}

// Forgetting first means the daemon's cancel reports for these ids send no AudioStop or
// TextDataDone.
bool SpeechdSapi4Engine::AudioReset() {
    live_.clear();
    return client_.Cancel();
}

// The console hook is cleared only when Register set it; the voices are forgotten so the next
// connection lists them again.
void SpeechdSapi4Engine::Release() {
    client_.Close();
    if (sink_ != nullptr) console_.SetServerEventHook({});
    sink_ = nullptr;
    live_.clear();
    voices_.Forget();
}

void SpeechdSapi4Engine::MessageBegun(size_t id) {
    Post(kBegun, id);
}

void SpeechdSapi4Engine::MessageEnded(size_t id) {
    Post(kEnded, id);
}

void SpeechdSapi4Engine::MessageCancelled(size_t id) {
    Post(kCancelled, id);
}

void SpeechdSapi4Engine::ConnectionLost() {
    Post(kLost, 0);
}

// Runs on the daemon's or watch thread and reads no member but console_; the id is cut to 32 bits,
// as live_ keys are.
void SpeechdSapi4Engine::Post(uint32_t event, size_t id) {
    platform::Message message;
    message.kind = platform::MessageKind::ServerEvent;
    message.wparam = static_cast<uint32_t>(id);
    message.x = static_cast<int>(event);
    console_.PostMessage(message);
}

// Events of ids no longer live (reset, or already finished) are dropped; ended and cancelled both
// finish the message.
void SpeechdSapi4Engine::Deliver(uint32_t event, uint32_t id) {
    if (sink_ == nullptr) return;
    if (event == kLost) {
        // No event will end the messages any more.
        while (!live_.empty())
            Finish(live_.begin()->first);
        return;
    }
    const auto found = live_.find(id);
    if (found == live_.end()) return;
    if (event == kTaken) {
        sink_->TextDataStarted();
    } else if (event == kBegun) {
        found->second = true;
        sink_->AudioStart();
    } else {
        Finish(id);
    }
}

// A message cancelled before it began gives only TextDataDone; one that began gives AudioStop
// first, then TextDataDone.
void SpeechdSapi4Engine::Finish(uint32_t id) {
    const auto found = live_.find(id);
    if (found == live_.end()) return;
    const bool begun = found->second;
    live_.erase(found);
    if (begun) sink_->AudioStop();
    sink_->TextDataDone();
}

}  // namespace servers
