// The SAPI 4 adapter over its engine: the start, which always leaves the current directory as
// it found it, the text preparation, and the two counters the notifications keep.
#include "servers/sapi4_adapter.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace servers {
namespace {

constexpr uint16_t kBeforeFurtherTextMs = 20;
constexpr uint16_t kBeforeResetMs = 50;
constexpr uint16_t kAfterResetMs = 150;

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Puts the current directory back however the start ends.
class DirectoryKeeper {
  public:
    explicit DirectoryKeeper(platform::Paths& paths)
        : paths_(paths), saved_(paths.CurrentDirectory()) {}
    ~DirectoryKeeper() { paths_.SetCurrentDirectory(saved_); }
    DirectoryKeeper(const DirectoryKeeper&) = delete;
    DirectoryKeeper& operator=(const DirectoryKeeper&) = delete;

  private:
    platform::Paths& paths_;
    std::string saved_;
};

}  // namespace

std::string PrepareSapi4Text(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    std::string prepared(text);
    // A digit alone is read as a number only with a full stop after it.
    if (prepared.size() == 1 && prepared[0] >= '0' && prepared[0] <= '9') prepared += '.';
    return prepared;
}

std::vector<std::string_view> SplitAtBlanks(std::string_view text, size_t limit) {
    std::vector<std::string_view> pieces;
    while (text.size() > limit) {
        size_t cut = text.find_last_of(' ', limit - 1);
        cut = cut == std::string_view::npos ? limit : cut + 1;
        pieces.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    if (!text.empty()) pieces.push_back(text);
    return pieces;
}

Sapi4Adapter::Sapi4Adapter(console::Console& console, platform::Paths& paths,
                           wave::WavePlayer& player, Sapi4Engine& engine)
    : console_(console), paths_(paths), player_(player), engine_(engine) {}

bool Sapi4Adapter::Start(int voice, int speed, int pitch, std::string_view output_file) {
    outputFile_ = std::string(output_file);
    fileMode_ = !outputFile_.empty();
    if (voice == 0) voice = 1;
    const DirectoryKeeper keeper(paths_);
    const std::string destination = fileMode_ ? paths_.ToNative(outputFile_) : std::string();
    if (!engine_.OpenDestination(destination)) return false;
    if (!SelectAndRegister(voice, speed, pitch)) {
        engine_.Release();
        return false;
    }
    central_ = true;
    return true;
}

// The modes are walked voice-number times: a number beyond the last mode stays on the last one,
// and a negative number selects none.
bool Sapi4Adapter::SelectAndRegister(int voice, int speed, int pitch) {
    const size_t modes = engine_.CountModes(static_cast<size_t>(std::max(voice, 1)));
    if (voice < 1 || modes == 0) return false;
    const size_t index = std::min(static_cast<size_t>(voice), modes) - 1;
    if (!engine_.Select(index)) return false;
    if (!engine_.Register(*this)) return false;
    if (!engine_.HasAttributes()) return false;
    if (speed != 0) engine_.SetSpeed(speed);
    if (pitch != 0) engine_.SetPitch(static_cast<uint16_t>(pitch));
    return true;
}

void Sapi4Adapter::Speak(std::string_view text) {
    const std::string prepared = PrepareSapi4Text(text);
    if (prepared.empty() || !central_) return;
    if (player_.stopOnKey && console_.KeyWaiting()) return;
    for (std::string_view piece : SplitAtBlanks(prepared, kSapi4TextLimit))
        SpeakPiece(piece);
}

void Sapi4Adapter::SpeakPiece(std::string_view piece) {
    // Gives the notifications of the texts before a chance to arrive.
    if (pendingTexts_ > 0) console_.DelayMs(kBeforeFurtherTextMs);
    if (!engine_.TextData(platform::Cp1252ToUtf8(piece))) Stop();
}

bool Sapi4Adapter::Busy(int mode) {
    if (mode == 1) return pendingTexts_ > 0;
    return pendingTexts_ > 0 || audioActive_;
}

void Sapi4Adapter::Stop() {
    if (audioActive_ && central_) {
        console_.DelayMs(kBeforeResetMs);
        engine_.AudioReset();  // a failure changes nothing: the counters are cleared anyway
        console_.DelayMs(kAfterResetMs);
    }
    audioActive_ = false;
    pendingTexts_ = 0;
}

void Sapi4Adapter::Close() {
    if (fileMode_) engine_.Flush();
    engine_.Release();
    central_ = false;
}

void Sapi4Adapter::TextDataStarted() {
    ++pendingTexts_;
}

void Sapi4Adapter::TextDataDone() {
    pendingTexts_ = std::max(0, pendingTexts_ - 1);
}

}  // namespace servers
