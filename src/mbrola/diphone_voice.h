// The program's own diphone voice: every diphone of the voice's phoneme set as 16-bit samples cut
// from the middle of one phoneme to the middle of the next, with one pitch mark per glottal
// period, kept in one file of our own format (laid out in diphone_voice.cpp). The voice builder
// writes it; the diphone renderer plays MBROLA phoneme lines with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mbrola {

// Every file of the format begins with these eight bytes.
inline constexpr std::string_view kDiphoneVoiceMagic = "DPLRDIF1";
// A phoneme name holds 1 to 7 bytes (8 in the file with its terminating zero).
inline constexpr size_t kMostPhonemeName = 7;

// Where one period of the recording is centred: the peak of a glottal pulse in voiced sound;
// in unvoiced sound marks step on at the recording's own period, so that every part of a
// diphone can be cut into grains the same way.
struct PitchMark {
    uint32_t position = 0;  // sample of the diphone
    bool voiced = false;
};

struct DiphoneRecord {
    std::string left;     // the phoneme the diphone starts in
    std::string right;    // the phoneme it ends in
    uint32_t border = 0;  // samples from the diphone's start to the start of `right`
    std::vector<int16_t> samples;
    std::vector<PitchMark> marks;  // strictly increasing positions inside the samples
};

class DiphoneVoice {
  public:
    uint32_t sample_rate = 16000;
    uint16_t pitch_hz = 0;  // the one pitch the voice was recorded at
    std::string info;       // a line on who made the voice and how
    std::vector<DiphoneRecord> diphones;

    // The diphone from `left` to `right`; null when the voice has none.
    const DiphoneRecord* Find(std::string_view left, std::string_view right) const;
    // Whether some diphone starts or ends in `phoneme`.
    bool HasPhoneme(std::string_view phoneme) const;
    // Makes Find and HasPhoneme see the diphones as they are now; the reader calls it.
    void Index();

  private:
    std::unordered_map<std::string, size_t> by_pair_;
    std::unordered_map<std::string, size_t> phonemes_;
};

struct DiphoneVoiceResult {
    DiphoneVoice voice;
    std::string error;  // why the file was refused
    bool ok() const { return error.empty(); }
};

struct DiphoneVoiceBytes {
    std::string bytes;
    std::string error;  // why the voice cannot be written (a bad name, a mark outside its samples)
    bool ok() const { return error.empty(); }
};

// The voice in the file format; an error instead when it breaks one of the format's rules.
DiphoneVoiceBytes EncodeDiphoneVoice(const DiphoneVoice& voice);
// The voice held in `bytes`; a damaged file (truncated, wrong magic, a record outside the file,
// a mark outside its diphone) is refused with the reason.
DiphoneVoiceResult DecodeDiphoneVoice(std::span<const uint8_t> bytes);
// The voice in the file at the native path `native`.
DiphoneVoiceResult LoadDiphoneVoice(const std::string& native);

}  // namespace mbrola
