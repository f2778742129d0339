// The SAPI 4 adapter: speaks through an engine mode picked by number, follows the engine's
// progress through its notifications (texts started and done, audio started and stopped), and
// stops and releases it. Its two counters tell the two kinds of busy apart: text still being
// worked on, and sound still playing.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/paths.h"
#include "servers/sapi4_engine.h"
#include "servers/server_adapter.h"
#include "wave/wave_player.h"

namespace servers {

// The most text one call hands the engine: the speak buffer holds 64 001 bytes with the
// terminating zero.
constexpr size_t kSapi4TextLimit = 64000;

class Sapi4Adapter : public ServerAdapter, private Sapi4Notifications {
  public:
    Sapi4Adapter(console::Console& console, platform::Paths& paths, wave::WavePlayer& player,
                 Sapi4Engine& engine);

    bool Start(int voice, int speed, int pitch, std::string_view output_file) override;
    void Speak(std::string_view text) override;
    bool Busy(int mode) override;
    void Stop() override;
    void Close() override;
    bool Lost() override { return engine_.Lost(); }

    int PendingTexts() const { return pendingTexts_; }
    bool AudioActive() const { return audioActive_; }

  private:
    void TextDataStarted() override;
    void TextDataDone() override;
    void AudioStart() override { audioActive_ = true; }
    void AudioStop() override { audioActive_ = false; }
    bool SelectAndRegister(int voice, int speed, int pitch);
    void SpeakPiece(std::string_view piece);

    console::Console& console_;
    platform::Paths& paths_;
    wave::WavePlayer& player_;
    Sapi4Engine& engine_;
    std::string outputFile_;
    bool fileMode_ = false;
    bool central_ = false;  // a mode is selected and may be spoken to
    int pendingTexts_ = 0;
    bool audioActive_ = false;
};

// The text as the adapter sends it: blanks and control characters removed from both ends, a
// lone digit followed by a full stop.
std::string PrepareSapi4Text(std::string_view text);
// Cuts a text into pieces of at most `limit` bytes, each cut after the last blank that fits
// (a piece without any blank is cut at the limit); no byte is lost.
std::vector<std::string_view> SplitAtBlanks(std::string_view text, size_t limit);

}  // namespace servers
