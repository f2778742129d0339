// The canonical WAVE header and the writer of the kit's 8-bit mono files.
#include "voicekit/wave_file.h"

#include <cstring>
#include <string_view>

#include "voicekit/file_io.h"

namespace voicekit {
namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::array<uint8_t, kWaveHeaderSize> MakeWaveHeader(uint32_t data_length, uint32_t rate,
                                                    uint16_t bits, uint16_t channels) {
    std::array<uint8_t, kWaveHeaderSize> header{};
    uint8_t* p = header.data();
    std::memcpy(p, "RIFF", 4);
    Put32(p + 4, data_length + 36);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    Put32(p + 16, 16);
    Put16(p + 20, 1);
    Put16(p + 22, channels);
    Put32(p + 24, rate);
    Put32(p + 28, rate * channels * (bits / 8));
    Put16(p + 32, 1);
    Put16(p + 34, bits);
    std::memcpy(p + 36, "data", 4);
    Put32(p + 40, data_length);
    return header;
}

bool WriteWaveFile(const std::string& path, std::span<const uint8_t> samples, uint32_t rate) {
    const auto header = MakeWaveHeader(static_cast<uint32_t>(samples.size()), rate, 8, 1);
    std::string image(reinterpret_cast<const char*>(header.data()), header.size());
    image.append(reinterpret_cast<const char*>(samples.data()), samples.size());
    return WriteWholeFile(path, image);
}

}  // namespace voicekit
