// speech-dispatcher as the engine of the SAPI 5 adapter (server type 54): the player's own
// desktop voice. Voice 1 is the daemon's default voice (the player's language, voice and rate);
// the voices after it are those of the daemon's output module. The done event is signalled
// while no message of ours is queued or sounding; the daemon's thread sets it, as the engine's
// thread sets it on Windows.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "servers/sapi5_engine.h"
#include "servers/speechd_client.h"

namespace servers {

class SpeechdSapi5Engine : public Sapi5Engine, private SpeechdListener {
  public:
    SpeechdSapi5Engine() = default;
    ~SpeechdSapi5Engine() override { Release(); }

    bool Create() override;
    // Voice 1 is the default voice: only a larger number lists the daemon's voices, which
    // takes seconds with espeak-ng's thousands of voices and variants.
    size_t CountVoices(size_t enough) override;
    std::vector<std::string> VoiceNames() override;
    bool SelectVoice(size_t index) override;
    // -10 to 10 become the daemon's -100 to 100; 0 keeps the player's rate.
    bool SetRate(int rate) override;
    // The daemon has no file output.
    bool OpenOutputFile(const std::string&) override { return false; }
    bool Speak(std::string_view text) override;
    void Purge() override;
    bool WaitDone(uint32_t milliseconds) override;
    void Release() override;
    bool Lost() override { return client_.Lost(); }

  private:
    void MessageBegun(size_t) override {}
    void MessageEnded(size_t id) override { Finish(id); }
    void MessageCancelled(size_t id) override { Finish(id); }
    void ConnectionLost() override;
    void Finish(size_t id);

    SpeechdClient client_;
    SpeechdVoices voices_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::set<size_t> live_;
    // Ends that came before Say returned the message's id.
    std::set<size_t> endedEarly_;
};

}  // namespace servers
