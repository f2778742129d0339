// Joining the device's blocks and writing them as a WAV file.
#include "device_sound.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace korval {
namespace {

// Whole bytes per sample. Only the widths IsConvertible accepts reach the conversion, so there the
// bits are always a multiple of 8.
size_t BytesPerSample(const platform::WaveFormat& format) {
    return format.bits / 8u;
}

size_t FrameSize(const platform::WaveFormat& format) {
    return BytesPerSample(format) * format.channels;
}

// One sample as a value from -1 to 1; 8-bit samples are unsigned, wider ones signed.
double DecodeSample(const uint8_t* p, size_t bytes) {
    // Unsigned 8-bit: 0 becomes -1.0, 128 becomes 0, and 255 becomes 127/128.
    if (bytes == 1) return (static_cast<int>(p[0]) - 128) / 128.0;
    uint32_t raw = 0;
    for (size_t i = 0; i < bytes; ++i)
        raw |= static_cast<uint32_t>(p[i]) << (8 * i);
    const unsigned bits = static_cast<unsigned>(bytes * 8);
    int64_t value = raw;
    // Sign extension by hand. A 16-bit raw 0xFFFF (65535) has bit 15 set, so it becomes 65535 -
    // 65536 = -1, then -1/32768. The 64-bit value keeps 1 << 32 exact for 32-bit samples.
    if (raw & (uint32_t{1} << (bits - 1))) value -= int64_t{1} << bits;
    return static_cast<double>(value) / static_cast<double>(int64_t{1} << (bits - 1));
}

void EncodeSample(double value, size_t bytes, uint8_t* p) {
    value = std::clamp(value, -1.0, 1.0);
    if (bytes == 1) {
        // For example, 1.0 gives 256, which is clamped to 255; 1/128 gives 129.
        p[0] = static_cast<uint8_t>(std::clamp(std::lround(value * 128.0 + 128.0), 0L, 255L));
        return;
    }
    const auto bits = static_cast<unsigned>(bytes * 8);
    const int64_t top = (int64_t{1} << (bits - 1)) - 1;
    // Scaled by 2^(bits-1) and clamped to the signed range. At 16 bits, -1.0 gives -32768, 0.5
    // gives 16384, and 1.0 gives 32768, which is clamped to 32767.
    const int64_t scaled =
        std::clamp<int64_t>(std::llround(value * static_cast<double>(top + 1)), -top - 1, top);
    const auto raw = static_cast<uint64_t>(scaled);
    for (size_t i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(raw >> (8 * i));
}

// The frames of a sound as values per channel of `channels`.
std::vector<double> DecodeFrames(const uint8_t* data, size_t frames,
                                 const platform::WaveFormat& from, uint16_t channels) {
    const size_t bytes = BytesPerSample(from);
    std::vector<double> values(frames * channels);
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* frame = data + f * FrameSize(from);
        for (uint16_t c = 0; c < channels; ++c) {
            double v = 0;
            // A mono target averages every source channel: 8-bit stereo 100 and 200 decode to
            // -28/128 and 72/128, which average to 22/128. Otherwise channel c reads source
            // channel c modulo the source count, so mono is copied to every channel.
            if (channels == 1) {
                for (uint16_t k = 0; k < from.channels; ++k)
                    v += DecodeSample(frame + k * bytes, bytes);
                v /= from.channels;
            } else {
                v = DecodeSample(frame + (c % from.channels) * bytes, bytes);
            }
            values[f * channels + c] = v;
        }
    }
    return values;
}

void AppendSilence(std::vector<uint8_t>& data, const platform::WaveFormat& format, size_t frames) {
    // Silence is the midpoint: 128 for unsigned 8-bit samples, 0 for signed ones.
    data.insert(data.end(), frames * FrameSize(format), format.bits == 8 ? 128 : 0);
}

size_t FramesIn(uint64_t microseconds, const platform::WaveFormat& format) {
    // Rounded to the nearest frame: 10 000 us at 11 025 Hz is 110.25 frames, so 110.
    return static_cast<size_t>(
        std::llround(static_cast<double>(microseconds) * format.rate / 1'000'000.0));
}

// The bytes of a block that sounded: all of them, or those before its cut.
size_t PlayedLength(const platform::virt::PlayedBlock& block) {
    size_t length = block.data.size();
    // Only a cut block in a convertible format is shortened. A block cut after 10 000 us at 11 025
    // Hz, 8-bit mono, keeps 110 of its bytes.
    if (block.cut && IsConvertible(block.format)) {
        length = std::min(
            length, FramesIn(block.endUs - block.startUs, block.format) * FrameSize(block.format));
    }
    return length;
}

platform::WaveFormat LongestFormat(const std::vector<platform::virt::PlayedBlock>& blocks) {
    std::vector<std::pair<platform::WaveFormat, uint64_t>> totals;
    for (const auto& block : blocks) {
        if (!IsConvertible(block.format)) continue;
        auto found = std::find_if(totals.begin(), totals.end(),
                                  [&](const auto& t) { return t.first == block.format; });
        if (found == totals.end()) found = totals.insert(totals.end(), {block.format, 0});
        found->second += block.endUs - block.startUs;
    }
    if (totals.empty()) return platform::WaveFormat{};
    auto best = totals.begin();
    for (auto t = totals.begin(); t != totals.end(); ++t) {
        // The strict comparison keeps the first format among equal totals.
        if (t->second > best->second) best = t;
    }
    return best->first;
}

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

bool IsConvertible(const platform::WaveFormat& format) {
    return (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32) &&
           format.channels >= 1 && format.channels <= 8 && format.rate > 0;
}

std::vector<uint8_t> ConvertPcm(const uint8_t* data, size_t length,
                                const platform::WaveFormat& from, const platform::WaveFormat& to) {
    if (!IsConvertible(from) || !IsConvertible(to) || data == nullptr) return {};
    // A trailing partial frame is dropped. For example, 3 bytes of 16-bit stereo (4 bytes a frame)
    // give no frame and an empty result.
    const size_t in_frames = length / FrameSize(from);
    if (from == to) return std::vector<uint8_t>(data, data + in_frames * FrameSize(from));

    const std::vector<double> in = DecodeFrames(data, in_frames, from, to.channels);
    // The frame count scales with the rate and is rounded: 4 frames at 22 050 Hz become 2 at 11
    // 025 Hz.
    const size_t out_frames =
        static_cast<size_t>(std::llround(static_cast<double>(in_frames) * to.rate / from.rate));
    std::vector<uint8_t> out(out_frames * FrameSize(to));
    const double step = static_cast<double>(from.rate) / to.rate;
    for (size_t f = 0; f < out_frames; ++f) {
        const double position = static_cast<double>(f) * step;
        // Each output frame sits at f * step input frames and mixes the two nearest by linear
        // weight. Both indices stop at the last input frame, so the end repeats it. Doubling 10,
        // 30 gives step 0.5: frame 1 at 0.5 gives 20, and frame 3 at 1.5 gives 30.
        const size_t i = std::min(static_cast<size_t>(position), in_frames - 1);
        const size_t next = std::min(i + 1, in_frames - 1);
        const double fraction = std::min(position - static_cast<double>(i), 1.0);
        for (uint16_t c = 0; c < to.channels; ++c) {
            const double v =
                in[i * to.channels + c] * (1 - fraction) + in[next * to.channels + c] * fraction;
            EncodeSample(v, BytesPerSample(to),
                         out.data() + f * FrameSize(to) + c * BytesPerSample(to));
        }
    }
    return out;
}

PcmSound JoinBlocks(const std::vector<platform::virt::PlayedBlock>& blocks) {
    PcmSound sound;
    // The target format is chosen first, since every silence and conversion below is written in
    // it.
    sound.format = LongestFormat(blocks);
    // The time line starts at the first block, so nothing before it becomes silence. previous_end
    // only grows, so a block that overlaps an earlier one is appended after it, not mixed.
    uint64_t previous_end = blocks.empty() ? 0 : blocks.front().startUs;
    for (const auto& block : blocks) {
        if (block.startUs > previous_end) {
            AppendSilence(sound.data, sound.format,
                          FramesIn(block.startUs - previous_end, sound.format));
        }
        previous_end = std::max(previous_end, block.endUs);
        if (!IsConvertible(block.format)) {
            // A block that cannot be converted keeps its place on the time line as silence for its
            // full duration, whatever its data holds.
            AppendSilence(sound.data, sound.format,
                          FramesIn(block.endUs - block.startUs, sound.format));
            continue;
        }
        const std::vector<uint8_t> converted =
            ConvertPcm(block.data.data(), PlayedLength(block), block.format, sound.format);
        sound.data.insert(sound.data.end(), converted.begin(), converted.end());
    }
    return sound;
}

std::string WaveFileBytes(const PcmSound& sound) {
    const platform::WaveFormat& f = sound.format;
    const auto length = static_cast<uint32_t>(sound.data.size());
    const auto align = static_cast<uint32_t>(FrameSize(f));
    // A chunk of odd length is followed by a pad byte that its size does not count.
    const uint32_t pad = length % 2;
    std::string bytes = "RIFF";
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes, the samples and the
    // pad. For example, 3 data bytes give 40.
    PutLe(bytes, 36 + length + pad, 4);
    bytes += "WAVEfmt ";
    PutLe(bytes, 16, 4);
    PutLe(bytes, 1, 2);  // PCM
    PutLe(bytes, f.channels, 2);
    PutLe(bytes, f.rate, 4);
    // Bytes per second are the rate times the frame size: 22 050 Hz of 16-bit stereo is 88 200.
    PutLe(bytes, f.rate * align, 4);
    PutLe(bytes, align, 2);
    PutLe(bytes, f.bits, 2);
    bytes += "data";
    PutLe(bytes, length, 4);
    bytes.append(sound.data.begin(), sound.data.end());
    if (pad != 0) bytes += '\0';
    return bytes;
}

bool WriteWaveFile(const std::string& path, const PcmSound& sound) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    const std::string bytes = WaveFileBytes(sound);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the file, and the stream state afterwards tells whether every byte was
    // written.
    file.close();
    return static_cast<bool>(file);
}

}  // namespace korval
