// The WAVE files of the voice kit: 8-bit unsigned mono PCM behind the program's canonical 44-byte
// header (laid out in wave/wave_image.h), which the program skips unread, so the layout must be
// exactly that one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "wave/wave_image.h"

namespace voicekit {

constexpr size_t kWaveHeaderSize = wave::kWaveHeaderSize;
constexpr uint32_t kKitRate = 11025;

// The program's canonical header, as the bytes that begin a kit file.
std::array<uint8_t, kWaveHeaderSize> MakeWaveHeader(uint32_t data_length, uint32_t rate,
                                                    uint16_t bits, uint16_t channels);

// Writes 8-bit mono samples at `rate` as a WAVE file; false when it cannot be written.
bool WriteWaveFile(const std::string& path, std::span<const uint8_t> samples, uint32_t rate);

}  // namespace voicekit
