// What a device played, as one PCM sound: the blocks it was handed, in order, on its own time
// line (the time between two blocks is silence), all in one format, and written as a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "platform/virtual/virtual_backend.h"

namespace korval {

struct PcmSound {
    platform::WaveFormat format;
    std::vector<uint8_t> data;
};

// PCM formats this file converts: 8 (unsigned), 16, 24 or 32 bits (signed), 1 to 8 channels.
bool IsConvertible(const platform::WaveFormat& format);

// `length` bytes of `from` in the format `to`: channels mixed down to mono, a mono sound
// spread over every channel, rates changed by linear interpolation. Whole frames only.
std::vector<uint8_t> ConvertPcm(const uint8_t* data, size_t length,
                                const platform::WaveFormat& from, const platform::WaveFormat& to);

// The blocks joined from the start of the first to the end of the last. The format is the one
// that sounded longest (the first of equals); blocks in other formats are converted to it, and
// blocks in a format that cannot be converted become silence of their length. A block that was
// cut short counts up to its cut. No blocks: an empty sound of 11 025 Hz, 8 bits, mono.
PcmSound JoinBlocks(const std::vector<platform::virt::PlayedBlock>& blocks);

// The canonical 44-byte RIFF/WAVE header and the samples.
std::string WaveFileBytes(const PcmSound& sound);
// Writes the WAV file at a native path; false when it cannot be written whole.
bool WriteWaveFile(const std::string& path, const PcmSound& sound);

}  // namespace korval
