// WAVE images: the canonical header the program builds, and the bounded walk that finds the
// format and the samples of any image it is handed.
#include "wave/wave_image.h"

#include <cstring>

namespace wave {
namespace {

// Little-endian, with the low byte first, so 0x1234 is stored as 34 12.
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The same for four bytes, the lowest first.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint16_t ReadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Exactly four bytes are compared, with ASCII lowercase folded to upper on both sides, so "fmt "
// also matches "FMT "; `name` must have at least four characters.
bool SameChunkName(const uint8_t* p, const char* name) {
    for (int i = 0; i < 4; ++i) {
        uint8_t a = p[i];
        uint8_t b = static_cast<uint8_t>(name[i]);
        if (a >= 'a' && a <= 'z') a = static_cast<uint8_t>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 32);
        if (a != b) return false;
    }
    return true;
}

// Writes all 44 header bytes, so `image` must hold that many; sizes are computed in 32 bits, and a
// data length of 1 000 gives a RIFF size of 1 036.
void MakeWaveHeader(uint8_t* image, uint32_t data_length, uint32_t rate, uint16_t bits,
                    uint16_t channels) {
    std::memcpy(image, "RIFF", 4);
    Put32(image + 4, data_length + 36);
    std::memcpy(image + 8, "WAVEfmt ", 8);
    Put32(image + 16, 16);
    Put16(image + 20, 1);
    Put16(image + 22, channels);
    Put32(image + 24, rate);
    Put32(image + 28, rate * channels * (bits / 8));
    Put16(image + 32, 1);
    Put16(image + 34, bits);
    std::memcpy(image + 36, "data", 4);
    Put32(image + 40, data_length);
}

std::optional<WaveImageView> ParseWaveImage(const uint8_t* image, size_t size) {
    // Twenty bytes are needed to read the format size at offset 16.
    if (image == nullptr || size < 20) return std::nullopt;
    if (!SameChunkName(image, "RIFF") || !SameChunkName(image + 12, "fmt ")) return std::nullopt;
    const uint64_t format_size = ReadLe32(image + 16);
    WaveImageView view;
    // The three fields sit at body offsets 2, 4 and 14; a body too short to hold them is no
    // format at all.
    if (20 + 16 > size || format_size > size) return std::nullopt;
    view.channels = ReadLe16(image + 22);
    view.rate = ReadLe32(image + 24);
    view.bits = ReadLe16(image + 34);
    // Offsets are 64-bit, so adding a chunk size of up to 0xFFFFFFFF cannot wrap, and the loop
    // simply ends past `size`.
    uint64_t at = 20 + format_size;
    while (at + 8 <= size) {
        const uint64_t chunk_size = ReadLe32(image + at + 4);
        if (SameChunkName(image + at, "data")) {
            const uint64_t left = size - (at + 8);
            view.data = image + at + 8;
            // An image of 100 bytes whose data header sits at 36 has 56 bytes left, so a chunk
            // claiming 1 000 is cut to 56.
            view.length = static_cast<uint32_t>(chunk_size < left ? chunk_size : left);
            return view;
        }
        at += 8 + chunk_size;
    }
    return std::nullopt;
}

}  // namespace wave
