// Band-limited rate conversion of one sound stream to the device's rate. Every sound of the
// program (11 025 Hz speech, the tones, an engine's own rate) reaches a 44 100 or 48 000 Hz
// device; interpolating between samples would leave images of the speech spectrum above the
// source's Nyquist frequency, a harsh top that the recordings do not have. A Kaiser-windowed
// sinc of 1 ms half-width removes them, and delays the stream by that 1 ms only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sdl {

// One frame of sound as signed 16-bit values (not yet rounded), left and right.
struct Frame {
    double left = 0;
    double right = 0;
};

// Where a stream's frames come from. The rate may change from one frame to the next (a block
// of another format); the resampler lets the old rate's last frames ring out before it follows.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    // The rate of the next frame the source holds, or 0 when it holds none at the moment.
    virtual uint32_t NextRate() = 0;
    // Takes the next frame; called only right after NextRate gave a rate.
    virtual Frame Take() = 0;
};

class StreamResampler {
  public:
    explicit StreamResampler(uint32_t out_rate = 48000) : outRate_(out_rate) {}

    // The device's rate; the stream starts again from silence.
    void SetOutputRate(uint32_t out_rate);
    // Forgets every frame taken: the output is silent at once, and the next frame starts afresh.
    void Reset();
    // True while no taken frame still sounds: the output is silence until the source gives more.
    bool Idle() const { return idle_; }
    // The delay the filter adds at `in_rate`, in seconds (0 when the rates agree).
    double DelaySeconds(uint32_t in_rate) const;

    // Fills `frames` output frames from `source`, taking its frames as they are due. Frames the
    // source does not have yet count as silence, so an underrun is a gap, never a stall.
    void Render(FrameSource& source, Frame* out, int frames);

  private:
    void Configure(uint32_t in_rate);
    void Push(const Frame& frame);
    void TakeNext(FrameSource& source);
    Frame Filtered() const;
    double Weight(double distance) const;

    uint32_t outRate_;
    uint32_t inRate_ = 0;
    bool idle_ = true;
    bool bypass_ = false;  // the source's rate is the device's: frames pass unchanged
    int half_ = 0;         // W: the filter reaches W input frames to each side
    double cutoff_ = 1.0;  // the sinc's rate as a fraction of the input rate
    uint64_t phase_ = 0;   // the output position's fraction, in 1 / outRate_ of an input frame
    int silentRun_ = 0;    // silent frames pushed since the last frame of the source
    std::vector<double> table_;  // the kernel at kTableSteps points per input frame, 0 .. W
    // The 2W frames the filter sees, stored twice so that any window is contiguous.
    std::vector<Frame> window_;
    size_t head_ = 0;  // where the oldest frame of the window is
};

}  // namespace platform::sdl
