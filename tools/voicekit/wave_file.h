// The WAVE files of the voice kit: 8-bit unsigned mono PCM behind the canonical 44-byte header
// that the program skips unread, so the layout must be exactly this one.
//
//   offset size field              value
//   0      4    "RIFF"
//   4      4    RIFF size          data length + 36
//   8      4    "WAVE"
//   12     4    "fmt "
//   16     4    format chunk size  16
//   20     2    format             1 (PCM)
//   22     2    channels           1
//   24     4    sample rate        11025
//   28     4    byte rate          rate x channels x (bits / 8)
//   32     2    block align        1
//   34     2    bits per sample    8
//   36     4    "data"
//   40     4    data size          data length
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace voicekit {

constexpr size_t kWaveHeaderSize = 44;
constexpr uint32_t kKitRate = 11025;

std::array<uint8_t, kWaveHeaderSize> MakeWaveHeader(uint32_t data_length, uint32_t rate,
                                                    uint16_t bits, uint16_t channels);

// Writes 8-bit mono samples at `rate` as a WAVE file; false when it cannot be written.
bool WriteWaveFile(const std::string& path, std::span<const uint8_t> samples, uint32_t rate);

}  // namespace voicekit
