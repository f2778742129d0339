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
#include "mbrola/renderer.h"

namespace mbrola {

namespace detail {
struct Utterance;
}

class DiphoneRenderer : public Renderer {
  public:
    // Opens the voice file at the native path `database`; null, with `error` set, when the
    // file cannot be read or is damaged.
    static std::unique_ptr<DiphoneRenderer> Open(const std::string& database,
                                                 const RenderSettings& settings,
                                                 std::string& error);

    // `settings` (no-error, volume) is read as the lines are taken and the samples made.
    DiphoneRenderer(std::shared_ptr<const DiphoneVoice> voice, const RenderSettings& settings);
    ~DiphoneRenderer() override;
    DiphoneRenderer(const DiphoneRenderer&) = delete;
    DiphoneRenderer& operator=(const DiphoneRenderer&) = delete;

    // Takes phoneme text; a line counts once its line end (LF, or CR LF) has arrived. false
    // when a line is not a phoneme line (it is left out) or, with no-error off, names a diphone
    // the voice lacks (heard as silence).
    bool Write(std::string_view text) override;
    // Ends the utterance: a last line without its line end counts, the last phoneme leads into
    // silence, and every sample of the utterance becomes readable.
    bool Flush() override;
    // Moves up to `wanted` samples into `samples`; 0 when none are ready.
    int Read(int16_t* samples, int wanted) override;
    // Forgets all that was written and not read, and the last error.
    void Reset() override;
    int SampleRate() const override { return static_cast<int>(voice_->sample_rate); }
    std::vector<std::string> DatabaseInfo() const override;
    const RenderError& LastError() const override { return error_; }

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
    void Fail(std::string text);
    Utterance& OpenUtterance();
    // Places the grains of the first utterance that its lines already decide, until `wanted`
    // samples are ready or nothing more is decided.
    void RenderFront(size_t wanted);

    std::shared_ptr<const DiphoneVoice> voice_;
    const RenderSettings& settings_;
    std::deque<std::unique_ptr<Utterance>> utterances_;
    std::string partial_line_;
    std::vector<int16_t> ready_;
    size_t ready_at_ = 0;
    RenderError error_;
    bool failed_ = false;  // an error since the call began
    size_t missing_count_ = 0;
    std::set<std::string> missing_names_;
};

}  // namespace mbrola
