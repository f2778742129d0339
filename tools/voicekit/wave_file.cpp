// The writer of the kit's 8-bit mono WAVE files.
#include "voicekit/wave_file.h"

#include "voicekit/file_io.h"

namespace voicekit {

std::array<uint8_t, kWaveHeaderSize> MakeWaveHeader(uint32_t data_length, uint32_t rate,
                                                    uint16_t bits, uint16_t channels) {
    // The array starts zeroed, and wave::MakeWaveHeader fills its 44 bytes in place.
    std::array<uint8_t, kWaveHeaderSize> header{};
    wave::MakeWaveHeader(header.data(), data_length, rate, bits, channels);
    return header;
}

bool WriteWaveFile(const std::string& path, std::span<const uint8_t> samples, uint32_t rate) {
    // Bits and channels are fixed at 8 and 1, so each sample is one byte and the data length is
    // the span's size.
    const auto header = MakeWaveHeader(static_cast<uint32_t>(samples.size()), rate, 8, 1);
    // The header and the samples are joined first so that the whole file goes out in a single
    // WriteWholeFile call.
    std::string image(reinterpret_cast<const char*>(header.data()), header.size());
    image.append(reinterpret_cast<const char*>(samples.data()), samples.size());
    return WriteWholeFile(path, image);
}

}  // namespace voicekit
