// espeak-ng in synchronous mode: espeak_Synth returns when the whole text has been spoken, and
// every block of samples reaches the callback before that, tagged with the user data pointer of
// the call. A phoneme event's `sample` field is the number of the sample the phoneme starts at.
#include "diphonekit/espeak_recorder.h"

#include <espeak-ng/speak_lib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace diphonekit {
namespace {

namespace fs = std::filesystem;

// Gathers the output of one synthesis call. RecordPhonemes hands it to espeak_Synth as user data,
// and Collect appends every block's samples and phoneme events in the order they arrive.
struct Collector {
    std::vector<short> samples;
    std::vector<PhonemeEvent> events;
};

// The synthesis callback, which returns 0 so that synthesis goes on. A block with no event list or
// no Collector is dropped whole, samples included, because the Collector is reached only through
// the events' user_data.
int Collect(short* samples, int count, espeak_EVENT* events) {
    if (events == nullptr) return 0;
    auto* out = static_cast<Collector*>(events->user_data);
    if (out == nullptr) return 0;
    for (const espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type != espeakEVENT_PHONEME) continue;
        // The name fills the 8 bytes without a terminating zero when it needs all of them.
        const size_t length = strnlen(e->id.string, sizeof e->id.string);
        // A negative sample number is kept as 0.
        out->events.push_back({std::string(e->id.string, length),
                               e->sample > 0 ? static_cast<size_t>(e->sample) : 0});
    }
    if (samples != nullptr && count > 0)
        out->samples.insert(out->samples.end(), samples, samples + count);
    return 0;
}

// The files espeak-ng reads to speak Portuguese, linked from the system's data folder.
constexpr const char* kDataFiles[] = {"phontab",     "phonindex", "phondata",
                                      "intonations", "pt_dict",   "lang"};

// Makes a fresh folder under $TMPDIR, or /tmp when that is unset or empty. Its espeak-ng-data gets
// symlinks to the system files and the variant written as voices/!v/duplora, the name Open asks
// for as "pt-br+duplora". `folder` is set as soon as the folder exists, so the destructor removes
// it even when a later step fails.
bool LayOutData(const std::string& system, const std::string& variant, std::string& folder,
                std::string& error) {
    std::error_code failed;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/diphonekit-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a folder in " + pattern;
        return false;
    }
    folder = pattern;
    const fs::path data = fs::path(folder) / "espeak-ng-data";
    fs::create_directories(data / "voices" / "!v", failed);
    for (const char* name : kDataFiles) {
        // The first failure stops the loop and stays in `failed` for the message.
        if (failed) break;
        fs::create_symlink(fs::path(system) / name, data / name, failed);
    }
    if (!failed) {
        std::ofstream out(data / "voices" / "!v" / "duplora", std::ios::binary);
        out << variant;
        if (!out) failed = std::make_error_code(std::errc::io_error);
    }
    if (failed) error = "cannot lay out espeak-ng's data in " + folder + ": " + failed.message();
    return !failed;
}

}  // namespace

// A build-time DIPHONEKIT_ESPEAK_DATA, when defined, is tried before the fixed places.
std::string FindSystemEspeakData() {
    const char* places[] = {
#ifdef DIPHONEKIT_ESPEAK_DATA
        DIPHONEKIT_ESPEAK_DATA,
#endif
        "/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/aarch64-linux-gnu/espeak-ng-data",
        "/usr/share/espeak-ng-data"};
    for (const char* place : places) {
        std::error_code ignored;
        if (fs::exists(fs::path(place) / "phontab", ignored)) return place;
    }
    return {};
}

// The engine is terminated only if Open started it; the laid-out folder is deleted even after an
// Open that failed partway.
EspeakRecorder::~EspeakRecorder() {
    if (open_) espeak_Terminate();
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

bool EspeakRecorder::Open(const RecorderOptions& options, std::string& error) {
    // A second Open keeps the running engine and ignores the new options.
    if (open_) return true;
    if (!LayOutData(options.system_data, options.variant, folder_, error)) return false;
    // The engine gets the laid-out folder, not the system one, so that it can see the variant. The
    // second argument is the buffer length in milliseconds, and the return value is the sample
    // rate.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, folder_.c_str(),
                                       espeakINITIALIZE_PHONEME_EVENTS);
    if (rate <= 0) {
        error = "espeak-ng does not start on " + options.system_data;
        return false;
    }
    // open_ is set before the voice and parameters are chosen, so a failure below still leaves the
    // engine for the destructor to terminate.
    open_ = true;
    rate_ = static_cast<uint32_t>(rate);
    espeak_SetSynthCallback(Collect);
    if (espeak_SetVoiceByName("pt-br+duplora") != EE_OK) {
        error = "espeak-ng has no pt-br voice or does not take the variant";
        return false;
    }
    // A pitch range of 0 holds the voice on one pitch.
    if (espeak_SetParameter(espeakRANGE, 0, 0) != EE_OK ||
        espeak_SetParameter(espeakRATE, options.words_per_minute, 0) != EE_OK) {
        error = "espeak-ng refuses the pitch range or the rate";
        return false;
    }
    return true;
}

std::optional<Recording> EspeakRecorder::RecordPhonemes(const std::string& phonemes) {
    if (!open_) return std::nullopt;
    // With espeakPHONEMES, text inside double brackets is read as phoneme mnemonics.
    const std::string text = "[[" + phonemes + "]]";
    Collector collected;
    // The size passed counts the terminating zero; &collected reaches Collect as every event's
    // user_data.
    const espeak_ERROR status =
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8 | espeakPHONEMES, nullptr, &collected);
    // A failed call gives nullopt even when some audio was already collected.
    if (status != EE_OK || espeak_Synchronize() != EE_OK) return std::nullopt;
    Recording recording;
    recording.samples.resize(collected.samples.size());
    for (size_t i = 0; i < collected.samples.size(); ++i)
        recording.samples[i] = collected.samples[i] / 32768.0f;
    recording.events = std::move(collected.events);
    return recording;
}

}  // namespace diphonekit
