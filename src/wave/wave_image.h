// WAVE images: a RIFF/WAVE header followed by PCM samples, in memory.
//
//   offset size field              canonical value (MakeWaveHeader)
//   0      4    "RIFF"
//   4      4    RIFF size          data length + 36
//   8      4    "WAVE"
//   12     4    "fmt "
//   16     4    format chunk size  16
//   20     2    format             1 (PCM)
//   22     2    channels
//   24     4    sample rate
//   28     4    byte rate          rate x channels x (bits / 8)
//   32     2    block align        1 (kept as the template has it)
//   34     2    bits per sample
//   36     4    "data"
//   40     4    data size          data length
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace wave {

constexpr size_t kWaveHeaderSize = 44;

// Little-endian fields of WAVE headers and of the voice's index records.
uint16_t ReadLe16(const uint8_t* p);
uint32_t ReadLe32(const uint8_t* p);
// Whether the four bytes at `p` are the chunk name `name` ("RIFF", "fmt ", "data"), case ignored.
bool SameChunkName(const uint8_t* p, const char* name);

// Fills the first 44 bytes of `image` from the template and the arguments.
void MakeWaveHeader(uint8_t* image, uint32_t data_length, uint32_t rate, uint16_t bits,
                    uint16_t channels);

struct WaveImageView {
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint16_t channels = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// Finds the format and the data chunk of an image of `size` bytes: "RIFF" at 0 and "fmt " at 12
// (case ignored), the format body at 20, then chunks walked from 20 + format size without even
// alignment until one named "data". Nothing is read past `size`; a data chunk longer than what
// is left is cut to it. nullopt when the image is not one.
std::optional<WaveImageView> ParseWaveImage(const uint8_t* image, size_t size);

}  // namespace wave
