// A SAPI 4 text-to-speech engine reached through the SAPI 4 COM interfaces (the ANSI ones):
// the sound-card or file destination, the engine enumerator, the selected mode's central and
// attributes, and two notification objects of the program's own that the engine calls back on
// the program's thread while it pumps messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "servers/sapi4_engine.h"

struct IUnknown;

namespace servers::win32 {

class ComSapi4Engine : public Sapi4Engine {
  public:
    ComSapi4Engine() = default;
    ~ComSapi4Engine() override;
    ComSapi4Engine(const ComSapi4Engine&) = delete;
    ComSapi4Engine& operator=(const ComSapi4Engine&) = delete;

    bool OpenDestination(const std::string& native_file) override;
    size_t CountModes(size_t enough) override;
    std::vector<std::string> ModeNames() override;
    bool Select(size_t index) override;
    bool Register(Sapi4Notifications& sink) override;
    bool HasAttributes() override;
    void SetSpeed(int words_per_minute) override;
    void SetPitch(uint16_t hertz) override;
    bool TextData(std::string_view text) override;
    bool AudioReset() override;
    void Flush() override;
    void Release() override;

  private:
    // The engine enumerator, made once per start and rewound; null when no SAPI 4 is installed.
    IUnknown* Enumerator();

    IUnknown* destination_ = nullptr;  // IAudioMultiMediaDevice or IAudioFile
    bool fileDestination_ = false;
    IUnknown* enumerator_ = nullptr;  // ITTSEnumA
    IUnknown* central_ = nullptr;     // ITTSCentralA
    IUnknown* attributes_ = nullptr;  // ITTSAttributesA
    IUnknown* notifySink_ = nullptr;  // ITTSNotifySinkA, the program's own
    IUnknown* bufferSink_ = nullptr;  // ITTSBufNotifySink, the program's own
    unsigned long registration_ = 0;
    bool registered_ = false;
    std::string text_;  // the last text handed to the engine, kept while it may still read it
};

}  // namespace servers::win32
