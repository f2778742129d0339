/*
 * Fake SAPI 4 and SAPI 5 engines timed by the virtual backend's clock, each appending every call
 * with its virtual time to a shared log. The SAPI 4 fake schedules its notifications as
 * ServerEvent messages posted to the host at set virtual times, stamped with a generation that a
 * reset advances, and the console hook it registers hands only current ones to the sink. The SAPI
 * 5 fake keeps a single end time of speech that Speak pushes later, Purge cuts to now and WaitDone
 * sleeps toward.
 */
#include "servers/testing/fake_engines.h"

#include <algorithm>

namespace servers::testing {
namespace {

// Carried in a ServerEvent's wparam; x carries the generation.
enum Event : uint32_t { kStarted = 1, kDone, kAudioOn, kAudioOff };

}  // namespace

FakeSapi4Engine::FakeSapi4Engine(platform::virt::VirtualBackend& vb, console::Console& console,
                                 std::vector<std::string>& log)
    : vb_(vb), console_(console), log_(log) {}

// An entry reads like "speed 170 @1200": the call, then the virtual milliseconds.
void FakeSapi4Engine::Log(const std::string& call) {
    log_.push_back(call + " @" + std::to_string(vb_.NowMs()));
}

bool FakeSapi4Engine::OpenDestination(const std::string& native_file) {
    Log("destination " + native_file);
    return !destinationFails;
}

bool FakeSapi4Engine::Select(size_t index) {
    Log("select " + std::to_string(index));
    // The directory moves only when both paths and a target are set.
    if (paths != nullptr && !selectChangesDirectoryTo.empty())
        paths->SetCurrentDirectory(selectChangesDirectoryTo);
    return !selectFails;
}

bool FakeSapi4Engine::Register(Sapi4Notifications& sink) {
    Log("register");
    if (registerFails) return false;
    sink_ = &sink;
    console_.SetServerEventHook([this](const platform::Message& message) {
        // Events stamped before the last AudioReset no longer match generation_ and are dropped.
        if (static_cast<uint32_t>(message.x) == generation_) Deliver(message.wparam);
    });
    return true;
}

bool FakeSapi4Engine::HasAttributes() {
    Log("attributes");
    return !attributesFail;
}

void FakeSapi4Engine::SetSpeed(int words_per_minute) {
    Log("speed " + std::to_string(words_per_minute));
}

void FakeSapi4Engine::SetPitch(uint16_t hertz) {
    Log("pitch " + std::to_string(hertz));
}

bool FakeSapi4Engine::TextData(std::string_view text) {
    // Only the first 40 characters are logged; texts keeps the whole text.
    Log("text " + std::string(text.substr(0, 40)));
    if (textFails) return false;
    texts.emplace_back(text);
    // With now 1000, textMs 300 and audioTailMs 100: started and audio on at 1000, done at 1300,
    // audio off at 1400.
    const uint64_t now = vb_.NowMs();
    Notify(now, kStarted);
    Notify(now, kAudioOn);
    Notify(now + textMs, kDone);
    Notify(now + textMs + audioTailMs, kAudioOff);
    return true;
}

bool FakeSapi4Engine::AudioReset() {
    Log("reset");
    // Bumping the generation silences every notification still scheduled, so a reset text gets no
    // done or audio off.
    ++generation_;
    return true;
}

void FakeSapi4Engine::Release() {
    Log("release");
    console_.SetServerEventHook({});
    sink_ = nullptr;
}

void FakeSapi4Engine::Notify(uint64_t at_ms, uint32_t event) {
    // The generation is taken when the text is given, not when the event fires.
    const uint32_t generation = generation_;
    vb_.ScheduleAt(at_ms, [this, event, generation] {
        platform::Message message;
        message.kind = platform::MessageKind::ServerEvent;
        message.wparam = event;
        message.x = static_cast<int>(generation);
        vb_.Host().Post(message);
    });
}

void FakeSapi4Engine::Deliver(uint32_t event) {
    if (sink_ == nullptr) return;
    switch (event) {
        case kStarted:
            sink_->TextDataStarted();
            break;
        case kDone:
            sink_->TextDataDone();
            break;
        case kAudioOn:
            sink_->AudioStart();
            break;
        // kAudioOff, and any code beyond the first three, becomes AudioStop.
        default:
            sink_->AudioStop();
            break;
    }
}

FakeSapi5Engine::FakeSapi5Engine(platform::virt::VirtualBackend& vb, std::vector<std::string>& log)
    : vb_(vb), log_(log) {}

void FakeSapi5Engine::Log(const std::string& call) {
    log_.push_back(call + " @" + std::to_string(vb_.NowMs()));
}

bool FakeSapi5Engine::Create() {
    Log("create");
    return !createFails;
}

size_t FakeSapi5Engine::CountVoices(size_t enough) {
    Log("voices");
    return std::min(enough, voices.size());
}

bool FakeSapi5Engine::SelectVoice(size_t index) {
    Log("voice " + std::to_string(index));
    return true;
}

bool FakeSapi5Engine::SetRate(int rate) {
    Log("rate " + std::to_string(rate));
    // Out-of-range rates are logged as well as refused.
    return rate >= -10 && rate <= 10;
}

bool FakeSapi5Engine::OpenOutputFile(const std::string& native_file) {
    Log("file " + native_file);
    return !outputFails;
}

bool FakeSapi5Engine::Speak(std::string_view text) {
    Log("speak " + std::string(text));
    if (speakFails) return false;
    // Texts queue: until 0, speak at 1000 gives 1300; another at 1100 gives 1600.
    speakingUntilMs = std::max(speakingUntilMs, vb_.NowMs()) + textMs;
    return true;
}

void FakeSapi5Engine::Purge() {
    Log("purge");
    speakingUntilMs = vb_.NowMs();
}

// Sleeps the shorter of the wait and the time left, then says whether the clock reached the end:
// until 1600, now 1100, a wait of 200 sleeps 200; a wait of 1000 sleeps 500.
bool FakeSapi5Engine::WaitDone(uint32_t milliseconds) {
    ++polls;
    const uint64_t now = vb_.NowMs();
    if (now >= speakingUntilMs) return true;
    vb_.Host().Sleep(
        static_cast<uint32_t>(std::min<uint64_t>(milliseconds, speakingUntilMs - now)));
    return vb_.NowMs() >= speakingUntilMs;
}

}  // namespace servers::testing
