// Engines for the adapters' tests, on the virtual clock. Each logs its calls with the virtual
// time; the SAPI 4 engine sends its notifications as messages that the console hands back on
// the program's thread, as a real engine's thread would; the SAPI 5 engine's done event follows
// the virtual clock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/paths.h"
#include "platform/virtual/virtual_backend.h"
#include "servers/sapi4_engine.h"
#include "servers/sapi5_engine.h"

namespace servers::testing {

// Each text is taken at once (started, audio on), worked on for `textMs`, and sounds
// `audioTailMs` longer (done, then audio off).
class FakeSapi4Engine : public Sapi4Engine {
  public:
    FakeSapi4Engine(platform::virt::VirtualBackend& vb, console::Console& console,
                    std::vector<std::string>& log);

    bool OpenDestination(const std::string& native_file) override;
    size_t CountModes(size_t enough) override { return std::min(enough, modes.size()); }
    std::vector<std::string> ModeNames() override { return modes; }
    bool Select(size_t index) override;
    bool Register(Sapi4Notifications& sink) override;
    bool HasAttributes() override;
    void SetSpeed(int words_per_minute) override;
    void SetPitch(uint16_t hertz) override;
    bool TextData(std::string_view text) override;
    bool AudioReset() override;
    void Flush() override { Log("flush"); }
    void Release() override;

    std::vector<std::string> modes{"Mode A", "Mode B", "Mode C"};
    bool destinationFails = false;
    bool selectFails = false;
    bool registerFails = false;
    bool attributesFail = false;
    bool textFails = false;
    // Where Select moves the current directory, as engines loading their files do.
    std::string selectChangesDirectoryTo;
    platform::Paths* paths = nullptr;
    uint32_t textMs = 300;
    uint32_t audioTailMs = 100;
    std::vector<std::string> texts;

  private:
    void Log(const std::string& call);
    void Notify(uint64_t at_ms, uint32_t event);
    void Deliver(uint32_t event);

    platform::virt::VirtualBackend& vb_;
    console::Console& console_;
    std::vector<std::string>& log_;
    Sapi4Notifications* sink_ = nullptr;
    uint32_t generation_ = 0;  // events of texts dropped by a reset are not delivered
};

// Speaks each text for `textMs` after the one before; the done event is signalled once the
// last has ended.
class FakeSapi5Engine : public Sapi5Engine {
  public:
    FakeSapi5Engine(platform::virt::VirtualBackend& vb, std::vector<std::string>& log);

    bool Create() override;
    size_t CountVoices(size_t enough) override;
    std::vector<std::string> VoiceNames() override { return voices; }
    bool SelectVoice(size_t index) override;
    bool SetRate(int rate) override;
    bool OpenOutputFile(const std::string& native_file) override;
    bool Speak(std::string_view text) override;
    void Purge() override;
    bool WaitDone(uint32_t milliseconds) override;
    void Release() override { Log("release"); }

    bool createFails = false;
    bool outputFails = false;
    bool speakFails = false;
    std::vector<std::string> voices{"Voz 1", "Voz 2"};
    uint32_t textMs = 300;
    uint64_t speakingUntilMs = 0;
    int polls = 0;

  private:
    void Log(const std::string& call);
    platform::virt::VirtualBackend& vb_;
    std::vector<std::string>& log_;
};

}  // namespace servers::testing
