// Plays MBROLA phoneme lines with the program's own diphone voice: 16-bit samples at the
// voice's rate (16 000 Hz) by pitch-synchronous overlap-add. Each phoneme is made of the second
// half of the diphone that leads into it and the first half of the one that leads out of it,
// stretched or shortened to its duration by repeating or leaving out periods; the pitch moves in
// straight lines between the targets of the lines and holds before the first and after the
// last; where two diphones meet, their periods are cross-faded so the join does not click.
//
// Streaming as MBROLA's library does it: text is written in pieces of any size, `Read` hands
// out every sample whose sound can no longer change, and `Flush` ends the utterance so that the
// rest can be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mbrola/diphone_voice.h"
#include "mbrola/pho_line.h"

namespace mbrola {

namespace detail {
struct Utterance;
}

enum class DiphoneFault {
    kNone = 0,
    kBadLine = 1,        // a line that is not a phoneme line (the line is left out)
    kMissingDiphone = 2  // a diphone the voice lacks while no-error is off (heard as silence)
};

class DiphoneRenderer {
  public:
    explicit DiphoneRenderer(std::shared_ptr<const DiphoneVoice> voice);
    ~DiphoneRenderer();
    DiphoneRenderer(const DiphoneRenderer&) = delete;
    DiphoneRenderer& operator=(const DiphoneRenderer&) = delete;

    // Takes phoneme text; a line counts once its line end (LF, or CR LF) has arrived.
    void Write(std::string_view text);
    // Ends the utterance: a last line without its line end counts, the last phoneme leads into
    // silence, and every sample of the utterance becomes readable.
    void Flush();
    // Moves up to `most` samples into `out`; 0 when none are ready.
    size_t Read(int16_t* out, size_t most);
    // Forgets all that was written and not read, and the last error.
    void Reset();

    DiphoneFault LastError() const { return error_; }
    const std::string& LastErrorText() const { return error_text_; }
    // With no-error on, a missing diphone is only counted; otherwise it is also an error.
    void SetNoError(bool on) { no_error_ = on; }
    bool NoError() const { return no_error_; }
    // Diphones the voice lacked since the renderer was made, each time one was asked for.
    size_t MissingCount() const { return missing_count_; }
    const std::set<std::string>& MissingNames() const { return missing_names_; }

    const DiphoneVoice& Voice() const { return *voice_; }

  private:
    using Utterance = detail::Utterance;

    void TakeLine(std::string_view text);
    void AddPhoneme(const PhoLine& line);
    void EndUtterance();
    const DiphoneRecord* LookUp(std::string_view left, std::string_view right);
    void Fail(DiphoneFault error, std::string text);
    Utterance& OpenUtterance();
    // Places the grains of the first utterance that its lines already decide, until `wanted`
    // samples are ready or nothing more is decided.
    void RenderFront(size_t wanted);

    std::shared_ptr<const DiphoneVoice> voice_;
    std::deque<std::unique_ptr<Utterance>> utterances_;
    std::string partial_line_;
    std::vector<int16_t> ready_;
    size_t ready_at_ = 0;
    DiphoneFault error_ = DiphoneFault::kNone;
    std::string error_text_;
    bool no_error_ = false;
    size_t missing_count_ = 0;
    std::set<std::string> missing_names_;
};

}  // namespace mbrola
