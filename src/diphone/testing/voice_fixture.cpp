// A small voice written by the test, and a sink that records what is played.
#include "diphone/testing/voice_fixture.h"

#include <gtest/gtest.h>

#include "wave/wave_image.h"

namespace diphone::testing {
namespace {

std::string Le16(uint32_t v) {
    // Low byte first; only the low 16 bits of v are kept.
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

std::string Le32(uint32_t v) {
    // Little-endian: the low half goes before the high half.
    return Le16(v & 0xffff) + Le16(v >> 16);
}

std::string Bytes(const std::vector<uint8_t>& samples) {
    return std::string(samples.begin(), samples.end());
}

// Drive C is the scratch folder and drive D a folder inside it.
std::map<char, std::string> Drives(const ScratchFolder& drive) {
    // Each call creates the drive-d folder under the scratch folder if it is not there yet.
    return {{'C', drive.Path()}, {'D', drive.MakeFolder("drive-d")}};
}

}  // namespace

void RecordingSink::PlayImageAndWait(const uint8_t* image, size_t size) {
    // Every image must be a 44-byte-header WAVE image at 11025 Hz, 8-bit mono, whose data length
    // is exactly the rest of the image, and under 64000 bytes.
    const auto view = wave::ParseWaveImage(image, size);
    EXPECT_TRUE(view.has_value());
    if (view) {
        EXPECT_EQ(view->rate, 11025u);
        EXPECT_EQ(view->bits, 8);
        EXPECT_EQ(view->channels, 1);
        EXPECT_EQ(view->length + 44, size);
    }
    EXPECT_LT(size, 64000u);
    // Only the samples after the 44-byte header are kept, so images compare directly with unit
    // samples.
    images.emplace_back(image + 44, image + size);
    // Resets the countdown, so each image makes SpeechBusy answer true busyPollsAfterPlay times.
    busyLeft_ = busyPollsAfterPlay;
}

bool RecordingSink::SpeechBusy() {
    if (busyLeft_ == 0) return false;
    --busyLeft_;
    return true;
}

Unit MakeUnit(const std::string& name, size_t length) {
    unsigned seed = 0;
    // Seed from the name: for "s" it is 115.
    for (char c : name)
        seed = seed * 31 + static_cast<uint8_t>(c);
    Unit unit{name, std::vector<uint8_t>(length)};
    for (size_t i = 0; i < length; ++i) {
        // Consecutive samples step by 7 modulo 251, so order shows: "s" begins 115, 122, 129.
        unit.samples[i] = static_cast<uint8_t>((seed + i * 7) % 251);
    }
    return unit;
}

std::string MakeWaveFile(const std::vector<uint8_t>& samples, uint32_t format_size,
                         const std::string& extra_chunk) {
    uint8_t header[44];
    wave::MakeWaveHeader(header, static_cast<uint32_t>(samples.size()), 11025, 8, 1);
    // Bytes 20 to 35 of the canonical 44-byte header are the 16-byte format chunk body.
    std::string format(reinterpret_cast<const char*>(header) + 20, 16);
    // Pads with zeros above 16; a smaller format_size truncates the body.
    format.resize(format_size, '\0');
    std::string body = "WAVEfmt " + Le32(format_size) + format + extra_chunk + "data" +
                       Le32(static_cast<uint32_t>(samples.size())) + Bytes(samples);
    // The RIFF size counts every byte after the size field.
    return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

std::string IndexRecord(const std::string& name, uint16_t length, uint32_t offset,
                        int name_length) {
    // A negative name_length stores the name's real length; any other value is written as given,
    // even when it disagrees with the name. Records are 1 + 8 + 2 + 4 = 15 bytes.
    std::string record(1, static_cast<char>(name_length < 0 ? name.size() : name_length));
    std::string padded = name;
    // Names are padded with zeros, or cut, to 8 bytes.
    padded.resize(8, '\0');
    return record + padded + Le16(length) + Le32(offset);
}

// Members are built in declaration order: drive first, since Drives reads it, then paths, profile
// and sink, which synth takes.
VoiceFixture::VoiceFixture() : paths(Drives(drive)), profile(paths), synth(paths, profile, sink) {
    drive.MakeFolder("tarvel/som/letras");
    WriteUnitsFile("regras.rgr", "");
    WriteUnitsFile("portug.exc", "");
    // Registering the observer here lets Events() see every unit the synthesizer reports.
    synth.SetUnitObserver(&events);
    // Cases that never call SetCutParameters get no cut, floor or pause.
    synth.SetCutParameters(0, 0, 0);
}

void VoiceFixture::WriteDatabase(const std::vector<Unit>& list, const std::string& base) {
    std::map<std::string, std::vector<uint8_t>> sorted;
    // The map sorts records by name; for a duplicate name the last samples win.
    for (const Unit& unit : list)
        sorted[unit.name] = unit.samples;
    std::string index;
    std::string data;
    for (const auto& [name, samples] : sorted) {
        index += IndexRecord(name, static_cast<uint16_t>(samples.size()),
                             static_cast<uint32_t>(data.size()));
        data += Bytes(samples);
        // Kept so Start can return a unit's first samples.
        units[name] = samples;
    }
    WriteUnitsFile(base + ".IND", index);
    WriteUnitsFile(base + ".DIF", data);
}

void VoiceFixture::WriteLetter(int code, const std::vector<uint8_t>& samples) {
    drive.Write("tarvel/som/letras/_" + std::to_string(code) + ".wav", MakeWaveFile(samples));
}

void VoiceFixture::WriteUnitsFile(const std::string& name, const std::string& bytes) {
    drive.Write("tarvel/som/difones/" + name, bytes);
}

int VoiceFixture::Load() {
    return synth.LoadSynthesizer();
}

std::string VoiceFixture::Events() const {
    std::string text;
    for (const UnitEvent& e : events) {
        if (!text.empty()) text += ' ';
        text += e.name + "=" + (e.missing ? std::string("missing") : std::to_string(e.samples));
    }
    return text;
}

std::vector<uint8_t> VoiceFixture::Played() const {
    std::vector<uint8_t> all;
    for (const auto& image : sink.images)
        all.insert(all.end(), image.begin(), image.end());
    return all;
}

std::vector<uint8_t> VoiceFixture::Start(const std::string& name, size_t count) const {
    // at throws for a name that was never written.
    const std::vector<uint8_t>& samples = units.at(name);
    return {samples.begin(), samples.begin() + static_cast<ptrdiff_t>(count)};
}

std::vector<uint8_t> Silence(size_t count) {
    // 128 is the midpoint of unsigned 8-bit samples, which is silence.
    return std::vector<uint8_t>(count, 128);
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace diphone::testing
