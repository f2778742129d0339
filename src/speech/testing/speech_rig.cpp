// The speech layer's test rig: drive folder, recorded files, fakes and the record of sounds.
#include "speech/testing/speech_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "wave/wave_image.h"

namespace speech::testing {
namespace {

namespace fs = std::filesystem;

// This is the mid level of 8-bit unsigned sound. Catalog bytes are never 128, since the first byte
// of a pair is 1..127 and the second 129 or more.
constexpr uint8_t kSilence = 128;
constexpr size_t kTickSize = 256;
constexpr size_t kBumpSize = 512;

// Word files as the layer names them: "_" + word cut to 8 characters.
const char* const kWordFiles[] = {
    "_zero",    "_um",      "_dois",    "_tres",    "_quatro",  "_cinco",   "_seis",    "_sete",
    "_oito",    "_nove",    "_dez",     "_onze",    "_doze",    "_treze",   "_quatorz", "_quinze",
    "_dezesse", "_dezeset", "_dezoito", "_dezenov", "_vinte",   "_trinta",  "_quarent", "_cinquen",
    "_sessent", "_setenta", "_oitenta", "_noventa", "_cem",     "_cento",   "_duzento", "_trezent",
    "_quatroc", "_quinhen", "_seiscen", "_setecen", "_oitocen", "_novecen", "_e",       "_mil",
    "_milhao",  "_milhoes", "_bilhao",  "_bilhoes", "_trilhao", "_trilhoe", "_uma",     "_duas",
    "_hora",    "_horas",   "_minuto",  "_minutos", "_MENOS"};

// A tick is 256 bytes whose first 64 lie in 128..187, with at least one not silent, followed by
// silence.
bool IsTick(const std::vector<uint8_t>& data) {
    if (data.size() != kTickSize) return false;
    bool noise = false;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i < 64) {
            if (data[i] < 128 || data[i] > 187) return false;
            noise = noise || data[i] != kSilence;
        } else if (data[i] != kSilence) {
            return false;
        }
    }
    // An all-silent block of tick size is not a tick.
    return noise;
}

bool IsBump(const std::vector<uint8_t>& data) {
    // Only the first 8 bytes are checked against the pattern, along with the 512-byte length.
    static const uint8_t kPattern[] = {128, 112, 96, 80, 64, 80, 96, 112};
    return data.size() == kBumpSize &&
           std::equal(std::begin(kPattern), std::end(kPattern), data.begin());
}

// Drive C: with the folders every run expects; its native path.
std::string MakeDrive(const platform::testing::ScratchFolder& drive) {
    // These folders are created on every run, whatever the test then writes.
    for (const char* folder : {"WINDOWS", "inicio", "tarvel/som/letras", "tarvel/som/Duplora"})
        drive.MakeFolder(folder);
    return drive.Path();
}

}  // namespace

// ---- Catalog ----

std::vector<uint8_t> SoundCatalog::Samples(const std::string& label, size_t length) {
    // At least 2 samples are made, so both bytes of the label's pair are present for Decode.
    length = std::max<size_t>(length, 2);
    auto found = pairs_.find(label);
    if (found == pairs_.end()) {
        // Ids follow the map's size, giving pair (1 + id % 127, 129 + id / 127). Id 0 gives
        // (1,129), id 127 gives (1,130) and id 128 gives (2,130). The second byte stays at or
        // below 255 only for the first 16129 labels.
        const size_t id = pairs_.size();
        const std::pair<uint8_t, uint8_t> pair{static_cast<uint8_t>(1 + id % 127),
                                               static_cast<uint8_t>(129 + id / 127)};
        found = pairs_.emplace(label, pair).first;
    }
    // Each call records the latest length under the pair, so writing a label again with another
    // length changes how later blocks are decoded.
    entries_[found->second] = Entry{label, length};
    std::vector<uint8_t> samples(length);
    for (size_t i = 0; i < length; ++i)
        samples[i] = i % 2 == 0 ? found->second.first : found->second.second;
    return samples;
}

std::vector<std::string> SoundCatalog::Decode(const std::vector<uint8_t>& data) const {
    // A tick or bump is recognised for the whole block before any label matching is tried.
    if (IsTick(data)) return {"<tick>"};
    if (IsBump(data)) return {"<bump>"};
    std::vector<std::string> labels;
    size_t i = 0;
    while (i < data.size()) {
        if (data[i] == kSilence) {
            ++i;
            continue;
        }
        // Two bytes are needed to form a pair, so a lone last byte counts as unknown.
        const auto entry =
            i + 1 < data.size() ? entries_.find({data[i], data[i + 1]}) : entries_.end();
        if (entry == entries_.end()) {
            labels.push_back("?");
            // Decoding stops at the first unknown pair, so later sounds in that block are not
            // listed.
            break;
        }
        labels.push_back(entry->second.label);
        // A sound ends at its length or where its pattern stops (a unit cut short, the last
        // sample of a block set to silence by the device).
        const size_t start = i;
        // For example, pair (1,129) with length 4 consumes 1,129,1,129. If the block ends or a
        // byte breaks the alternation earlier, the sound ends there, and silence is skipped on the
        // next pass.
        const size_t end = std::min(data.size(), start + entry->second.length);
        while (i < end && data[i] == data[start + (i - start) % 2])
            ++i;
    }
    return labels;
}

// ---- Fakes ----

void FakeDatabase::SetBaseName(const std::string& name) {
    baseName_ = name;
    // Each fake call is appended to the rig's shared calls list, where the server's calls
    // interleave with these in order.
    calls_.push_back("base " + name);
}

void FakeDatabase::SetCutParameters(int32_t cortefon, int32_t sobrafon, int32_t interpal) {
    calls_.push_back("cut " + std::to_string(cortefon) + " " + std::to_string(sobrafon) + " " +
                     std::to_string(interpal));
}

int FakeDatabase::LoadSynthesizer() {
    calls_.push_back("load");
    // The call is recorded before the configured result is returned, so a failed load still shows
    // "load".
    return loadResult;
}

std::string FakeVoice::TranslateText(std::string_view text) {
    translated.emplace_back(text);
    // Text of spaces only, or empty text, translates to nothing; any other text comes back in
    // brackets.
    if (text.find_first_not_of(' ') == std::string_view::npos) return {};
    return "[" + std::string(text) + "]";
}

void FakeVoice::SpeakPhonetic(std::string_view phonetic, bool spell_punctuation) {
    spoken.emplace_back(phonetic);
    spelledPunctuation = spelledPunctuation || spell_punctuation;
    // Without a sink, or with empty phonetic text, the call is only recorded and nothing is
    // played.
    if (sink_ == nullptr || phonetic.empty()) return;
    const std::vector<uint8_t> samples =
        catalog_.Samples(std::string(phonetic), phonetic.size() * 110);
    std::vector<uint8_t> image(wave::kWaveHeaderSize);
    // The header is 11025 Hz, 8-bit mono, the same as WriteSound's files.
    wave::MakeWaveHeader(image.data(), static_cast<uint32_t>(samples.size()), 11025, 8, 1);
    image.insert(image.end(), samples.begin(), samples.end());
    // The call waits on the sink's playback, so the voice returns only after its block has played.
    sink_->PlayImageAndWait(image.data(), image.size());
}

bool FakeServer::ServerStart(int voice, int speed, int pitch, std::string_view output_file,
                             int type) {
    calls_.push_back("server start " + std::to_string(voice) + " " + std::to_string(speed) + " " +
                     std::to_string(pitch) + " '" + std::string(output_file) + "' " +
                     std::to_string(type));
    // The call is recorded before the configured result is returned, so a failed start still
    // appears.
    return startResult;
}

void FakeServer::ServerSpeak(std::string_view text) {
    calls_.push_back("server speak " + std::string(text));
    speakTimesMs.push_back(vb_.NowMs());
    // The server reports busy for speakMs from this call, measured on the virtual clock.
    busyUntilMs = vb_.NowMs() + speakMs;
    // A wake message is posted when the speech ends, so a caller waiting on messages learns the
    // server is free.
    vb_.ScheduleAt(busyUntilMs, [this] {
        platform::Message wake;
        wake.kind = platform::MessageKind::Wake;
        wake.wparam = platform::kWakeServer;
        vb_.Host().Post(wake);
    });
}

bool FakeServer::ServerBusy(int /*mode*/) {
    ++busyPolls;
    return vb_.NowMs() < busyUntilMs;
}

void FakeServer::ServerStop() {
    calls_.push_back("server stop");
    // Stop makes the server idle at once, though the wake scheduled by ServerSpeak still fires
    // later.
    busyUntilMs = vb_.NowMs();
}

// ---- Rig ----

SpeechRig::SpeechRig(Voice voice_kind)
    : paths({{'C', MakeDrive(drive_)}}),
      profile(paths),
      config(paths, profile, "C:\\inicio"),
      console(vb.Host(), vb.Window(), vb.Tones()),
      player(console, vb.WaveOut(), paths),
      database(calls),
      voice(catalog),
      server(vb, calls),
      defaultVoice(paths, profile),
      layer({console, paths, player, config,
             voice_kind == Voice::Fake ? static_cast<VoiceDatabase&>(database) : defaultVoice,
             voice_kind == Voice::Fake ? static_cast<PhoneticVoice&>(voice) : defaultVoice,
             server}) {
    // Binding happens after the layer is built, because the layer is the last member initialised.
    voice.Bind(layer);
    defaultVoice.Bind(layer);
}

SpeechRig::~SpeechRig() = default;

void SpeechRig::WriteFile(const std::string& name, const std::string& bytes) const {
    drive_.Write(name, bytes);
}

void SpeechRig::RemoveFile(const std::string& name) const {
    // The error is ignored, so removing a file that does not exist is not a failure.
    std::error_code ignored;
    fs::remove(Native(name), ignored);
}

void SpeechRig::WriteSound(const std::string& name, const std::string& label, size_t length) {
    const std::vector<uint8_t> samples = catalog.Samples(label, length);
    // The header bytes are zeroed first, then filled in by MakeWaveHeader before the samples are
    // appended.
    std::string bytes(wave::kWaveHeaderSize, '\0');
    wave::MakeWaveHeader(reinterpret_cast<uint8_t*>(bytes.data()),
                         static_cast<uint32_t>(samples.size()), 11025, 8, 1);
    bytes.append(samples.begin(), samples.end());
    WriteFile(name, bytes);
}

void SpeechRig::WriteRecordings() {
    // This writes one file per byte value, "_0" to "_255", each labelled with its own name.
    for (int code = 0; code < 256; ++code) {
        const std::string label = "_" + std::to_string(code);
        WriteSound(kLetters + label + ".wav", label);
    }
    for (const char* word : kWordFiles)
        WriteSound(kLetters + std::string(word) + ".wav", word);
}

// Index records of 15 bytes, sorted by name: name length, name in 8 bytes, unit length (16
// bits) and offset into the data file (32 bits), little-endian.
void SpeechRig::WriteUnitDatabase(const std::string& base,
                                  const std::vector<std::pair<std::string, size_t>>& units) {
    // The map sorts the records by name; with duplicate names only the first length is kept.
    const std::map<std::string, size_t> sorted(units.begin(), units.end());
    std::string index;
    std::string data;
    // This writes value in little-endian order, low byte first.
    const auto put = [&index](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            index += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    for (const auto& [name, length] : sorted) {
        std::string padded = name;
        // Names are zero-padded to 8 bytes and longer ones are cut, but the length byte keeps the
        // full size.
        padded.resize(8, '\0');
        index += static_cast<char>(name.size());
        index += padded;
        put(length, 2);
        // The offset is the data size before this unit's samples are appended.
        put(data.size(), 4);
        const std::vector<uint8_t> samples = catalog.Samples(name, length);
        data.append(samples.begin(), samples.end());
    }
    WriteFile("tarvel/som/difones/" + base + ".IND", index);
    WriteFile("tarvel/som/difones/" + base + ".DIF", data);
}

void SpeechRig::Start() {
    // This starts at speed 3 with the Duplora sound folder. Clearing the calls afterwards leaves
    // tests only the calls made after start-up.
    layer.StartSpeech(3, "C:\\tarvel\\som\\Duplora");
    calls.clear();
}

platform::virt::RunResult SpeechRig::Run(const std::function<void()>& program) {
    const platform::virt::RunResult result = vb.Run(program);
    // A stalled run fails the test with the rig's reason but still returns the result.
    EXPECT_FALSE(result.stalled) << result.why;
    return result;
}

std::vector<HeardSound> SpeechRig::Heard() {
    std::vector<HeardSound> heard;
    for (const platform::virt::PlayedBlock& block : vb.WaveOut().Blocks()) {
        for (const std::string& label : catalog.Decode(block.data))
            heard.push_back({label, block.startUs, block.endUs, block.cut});
    }
    return heard;
}

std::vector<std::string> SpeechRig::Labels() {
    std::vector<std::string> labels;
    for (const HeardSound& sound : Heard())
        labels.push_back(sound.label);
    return labels;
}

std::vector<std::vector<std::string>> SpeechRig::BlockLabels() {
    std::vector<std::vector<std::string>> blocks;
    for (const platform::virt::PlayedBlock& block : vb.WaveOut().Blocks())
        blocks.push_back(catalog.Decode(block.data));
    return blocks;
}

std::vector<uint8_t> SpeechRig::QueuedKeys() const {
    const console::ConsoleState& state = console.State();
    // Only the first keyCount entries of the queue are pending keys.
    return {state.keyQueue.begin(), state.keyQueue.begin() + state.keyCount};
}

std::string SpeechRig::ScreenRow(int row) const {
    const auto& chars = console.State().screenChars;
    // Each row is kColumns characters wide in the flat screen buffer.
    std::string text(chars.begin() + row * console::kColumns,
                     chars.begin() + (row + 1) * console::kColumns);
    // Trailing blanks are dropped; for an all-blank row find_last_not_of gives npos, and npos + 1
    // wraps to 0, so the row becomes "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace speech::testing
