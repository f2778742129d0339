// The virtual sound devices: a wave-out device whose blocks play one after another for exactly
// their duration on the virtual clock, and a tone player; both record everything they are given.
#include <algorithm>
#include <chrono>

#include "platform/virtual/virtual_backend.h"

namespace platform::virt {

// Times virtual sound on the backend's microsecond clock. Here a block's duration is its length
// over the bytes per second, rounded up, with fewer than 8 bits counted as one byte per sample and
// a zero rate or channel count giving 0. VirtualWaveOut starts each written block when the one
// before ends and keeps it in pending_ until FinishDue posts its WaveDone or Reset or Close cut
// it; blocks_ keeps every block, which PlayedUs sums and ClearRecord trims. VirtualTonePlayer
// records tones one at a time. VirtualEngineStream collects utterances under a mutex, lays them
// end to end and lets WaitIdle sleep the clock until they would have finished.
uint64_t BlockDurationUs(const WaveFormat& format, uint32_t length) {
    uint64_t bytes_per_second =
        uint64_t{format.rate} * format.channels * std::max<uint16_t>(1, format.bits / 8);
    if (bytes_per_second == 0) return 0;
    return (uint64_t{length} * 1000000 + bytes_per_second - 1) / bytes_per_second;
}

int VirtualWaveOut::Open(const WaveFormat& format) {
    // Every call counts, failed ones too, before the failure countdown is checked.
    ++openAttempts_;
    if (openFailures_ > 0) {
        --openFailures_;
        return openFailCode_;
    }
    // The wave player closes before it opens again; a second open is a fault it should see.
    if (open_) return kMmAllocated;
    open_ = true;
    format_ = format;
    ++opens_;
    return kMmNoError;
}

int VirtualWaveOut::Write(uint32_t block, const uint8_t* data, uint32_t length) {
    if (!open_) return kMmInvalidHandle;
    uint64_t now = backend_.NowUs();
    PlayedBlock played;
    played.block = block;
    played.format = format_;
    // A block starts at once if the device is idle, otherwise when the last queued block ends, so
    // blocks play back to back.
    played.startUs = std::max(now, busyUntilUs_);
    played.endUs = played.startUs + BlockDurationUs(format_, length);
    // Millisecond times are truncated: a block ending at 499 955 us has endMs 499.
    played.startMs = played.startUs / 1000;
    played.endMs = played.endUs / 1000;
    if (data != nullptr) played.data.assign(data, data + length);
    busyUntilUs_ = played.endUs;
    blocks_.push_back(std::move(played));
    // pending_ keeps the block's index into blocks_ so that its record can be cut later.
    pending_.push_back(Pending{blocks_.size() - 1, block});
    return kMmNoError;
}

int VirtualWaveOut::Unprepare(uint32_t block) {
    for (const Pending& p : pending_) {
        if (p.block == block) return kWaveStillPlaying;
    }
    return unprepareCode_;
}

void VirtualWaveOut::CutPending(uint64_t now_us, bool give_back) {
    for (const Pending& p : pending_) {
        PlayedBlock& b = blocks_[p.index];
        // A block that has not started gets its start pulled back to now and lasts zero: queued at
        // 1000 ms and cut at 300 ms, it ends with start = end = 300 ms.
        b.startUs = std::min(b.startUs, now_us);
        b.endUs = now_us;
        b.startMs = b.startUs / 1000;
        b.endMs = b.endUs / 1000;
        b.cut = true;
        if (give_back) {
            Message done;
            done.kind = MessageKind::WaveDone;
            done.wparam = p.block;
            backend_.Host().Post(done);
        }
    }
    pending_.clear();
}

void VirtualWaveOut::Reset() {
    ++resets_;
    const uint64_t now = backend_.NowUs();
    CutPending(now, true);
    // The device is idle at once, so the next Write starts now.
    busyUntilUs_ = now;
}

void VirtualWaveOut::Close() {
    ++closes_;
    const uint64_t now = backend_.NowUs();
    CutPending(now, false);
    busyUntilUs_ = std::min(busyUntilUs_, now);
    open_ = false;
}

std::vector<uint8_t> VirtualWaveOut::AllBytes() const {
    std::vector<uint8_t> all;
    for (const PlayedBlock& b : blocks_)
        all.insert(all.end(), b.data.begin(), b.data.end());
    return all;
}

uint64_t VirtualWaveOut::PlayedUs() const {
    uint64_t now = backend_.NowUs();
    // clearedUs_ carries the sound played by blocks that ClearRecord dropped.
    uint64_t total = clearedUs_;
    for (const PlayedBlock& b : blocks_) {
        // Only the part before now counts; a block still waiting to start adds nothing.
        uint64_t end = std::min(b.endUs, now);
        if (end > b.startUs) total += end - b.startUs;
    }
    return total;
}

void VirtualWaveOut::ClearRecord() {
    // Blocks still queued stay, so that they can come back; the sound already played counts on.
    clearedUs_ = PlayedUs();
    std::vector<PlayedBlock> kept;
    for (Pending& p : pending_) {
        kept.push_back(std::move(blocks_[p.index]));
        p.index = kept.size() - 1;
    }
    uint64_t now = backend_.NowUs();
    for (const PlayedBlock& b : kept) {
        // Kept blocks stay in blocks_ and PlayedUs counts them again, so the part already played
        // is taken out: a block at 1000..2000 ms, cleared at 1500 ms, removes 500 ms here.
        if (b.startUs < now) clearedUs_ -= std::min(b.endUs, now) - b.startUs;
    }
    blocks_ = std::move(kept);
}

std::optional<uint64_t> VirtualWaveOut::NextDueUs() const {
    if (pending_.empty()) return std::nullopt;
    // The front block ends first, since Write places each block after the one before.
    return blocks_[pending_.front().index].endUs;
}

bool VirtualWaveOut::FinishDue(uint64_t now_us) {
    bool finished = false;
    while (!pending_.empty() && blocks_[pending_.front().index].endUs <= now_us) {
        Message done;
        done.kind = MessageKind::WaveDone;
        done.wparam = pending_.front().block;
        pending_.pop_front();
        backend_.Host().Post(done);
        finished = true;
    }
    return finished;
}

void VirtualTonePlayer::PlayLoop(const uint8_t* image, size_t size) {
    // Only the last tone can be playing, so a new tone stops it first.
    Stop();
    PlayedTone tone;
    if (image != nullptr) tone.image.assign(image, image + size);
    tone.startMs = backend_.NowMs();
    tones_.push_back(std::move(tone));
}

void VirtualTonePlayer::Stop() {
    // A repeated Stop keeps the first stop time.
    if (!Playing()) return;
    tones_.back().stopped = true;
    tones_.back().stopMs = backend_.NowMs();
}

}  // namespace platform::virt

namespace platform::virt {
namespace {

// How long a wait for the stream gives the engine's thread to end its utterances.
constexpr auto kEngineDeadline = std::chrono::seconds(30);

// Length of the samples in microseconds, rounded up; a zero rate gives 0.
uint64_t SamplesUs(const EngineUtterance& utterance) {
    if (utterance.rate == 0) return 0;
    return (uint64_t{utterance.samples.size()} * 1000000 + utterance.rate - 1) / utterance.rate;
}

}  // namespace

uint32_t VirtualEngineStream::Begin(uint32_t rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    EngineUtterance utterance;
    utterance.rate = rate;
    utterance.beginUs = backend_.NowUs();
    utterances_.push_back(std::move(utterance));
    // Ids are 1-based positions in utterances_.
    return static_cast<uint32_t>(utterances_.size());
}

void VirtualEngineStream::Write(uint32_t utterance, const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids up to firstLive_ belong to utterances cut by Clear, and they are ignored along with
    // unknown ids; samples that come after End are dropped too.
    if (utterance <= firstLive_ || utterance > utterances_.size()) return;
    EngineUtterance& u = utterances_[utterance - 1];
    if (!u.ended) u.samples.insert(u.samples.end(), samples, samples + count);
}

void VirtualEngineStream::End(uint32_t utterance) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (utterance <= firstLive_ || utterance > utterances_.size()) return;
        utterances_[utterance - 1].ended = true;
    }
    // Notifies outside the lock so WaitIdle can recheck whether every utterance has ended.
    ended_.notify_all();
}

uint64_t VirtualEngineStream::Schedule() {
    uint64_t previous_end = 0;
    for (EngineUtterance& u : utterances_) {
        if (u.cut) {
            previous_end = std::max(previous_end, u.endUs);
            continue;
        }
        // While any utterance is open the end is unknown, and UINT64_MAX is returned; callers hold
        // mutex_.
        if (!u.ended) return UINT64_MAX;
        u.endUs = std::max(u.beginUs, previous_end) + SamplesUs(u);
        previous_end = u.endUs;
    }
    return previous_end;
}

void VirtualEngineStream::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++clears_;
    const uint64_t now = backend_.NowUs();
    uint64_t previous_end = 0;
    for (size_t i = 0; i < utterances_.size(); ++i) {
        EngineUtterance& u = utterances_[i];
        if (u.cut) {
            previous_end = std::max(previous_end, u.endUs);
            continue;
        }
        const uint64_t start = std::max(u.beginUs, previous_end);
        const uint64_t end = u.ended ? start + SamplesUs(u) : UINT64_MAX;
        // A live utterance still sounding at now, or not yet ended, is cut at now: one second of
        // samples begun at 0 and cleared at 400 ms ends at 400 000 us.
        if (i >= firstLive_ && end > now) {
            u.cut = true;
            u.ended = true;
            u.endUs = now;
        } else {
            u.endUs = end;
        }
        previous_end = u.endUs;
    }
    // Later Write and End calls for any id up to here are ignored.
    firstLive_ = utterances_.size();
}

bool VirtualEngineStream::WaitIdle(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits on the real clock, at most kEngineDeadline, for the engine thread to end every
    // utterance.
    ended_.wait_for(lock, kEngineDeadline, [this] {
        return std::all_of(utterances_.begin(), utterances_.end(),
                           [](const EngineUtterance& u) { return u.ended; });
    });
    const uint64_t end = Schedule();
    lock.unlock();
    const uint64_t now = backend_.NowUs();
    if (end <= now) return true;
    // If an utterance was still open, end is UINT64_MAX, so this sleeps the full milliseconds and
    // returns false.
    const uint64_t wait_us = std::min<uint64_t>(end - now, uint64_t{milliseconds} * 1000);
    // Rounds up to whole milliseconds: 250 500 us becomes a 251 ms sleep, which reaches the end.
    backend_.Host().Sleep(static_cast<uint32_t>((wait_us + 999) / 1000));
    return backend_.NowUs() >= end;
}

std::vector<EngineUtterance> VirtualEngineStream::Utterances() {
    std::lock_guard<std::mutex> lock(mutex_);
    Schedule();
    return utterances_;
}

}  // namespace platform::virt
