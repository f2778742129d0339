// espeak-ng loaded with dlopen, driven synchronously on the engine's own worker thread: each
// text is one utterance of the engine stream, and a purge stops the synthesis at its next chunk.
#include "servers/espeak_engine.h"

#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "wave/wave_image.h"

namespace servers {

// Declared ahead of the anonymous namespace so that LoadLibrary's lambda can forward to it. Its
// void* parameter lets the friend declaration in the header stand without espeak's types.
int EspeakCallback(short* samples, int count, void* events);

namespace {

constexpr const char* kLibrary = "libespeak-ng.so.1";
constexpr const char* kGameVoice = "Portuguese (Brazil)";
// Handed to espeak_Initialize as the length of each buffer given to the synth callback. At 22050
// Hz a chunk is about 1323 samples, and a purge is noticed only at a chunk boundary.
constexpr int kBufferMs = 60;
// Bounds both Purge's wait for the worker and CloseFile's wait for the queue; CloseFile passes it
// as 2000 ms.
constexpr auto kPurgeDeadline = std::chrono::seconds(2);

// Function pointers typed with decltype from speak_lib.h, plus the sample rate that
// espeak_Initialize returned.
struct Library {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setCallback = nullptr;
    decltype(&espeak_ListVoices) listVoices = nullptr;
    decltype(&espeak_SetVoiceByName) setVoice = nullptr;
    decltype(&espeak_SetParameter) setParameter = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    int sampleRate = 0;
};

template <class Function>
bool Bind(void* handle, const char* name, Function& function) {
    // dlsym yields a void*, cast here to the exact function pointer type; a missing symbol leaves
    // the pointer null and the answer false.
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

// Yields null when the library, any symbol or the initialisation is missing, closing the handle in
// that case. On success the handle and the Library stay open for the rest of the process.
Library* LoadLibrary() {
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto* lib = new Library;
    // The && chain stops at the first missing symbol, so later pointers stay null; the object is
    // then discarded anyway.
    const bool bound = Bind(handle, "espeak_Initialize", lib->initialize) &&
                       Bind(handle, "espeak_SetSynthCallback", lib->setCallback) &&
                       Bind(handle, "espeak_ListVoices", lib->listVoices) &&
                       Bind(handle, "espeak_SetVoiceByName", lib->setVoice) &&
                       Bind(handle, "espeak_SetParameter", lib->setParameter) &&
                       Bind(handle, "espeak_Synth", lib->synth);
    // In synchronous mode espeak_Synth returns only when the text is done and calls the callback
    // on the calling thread, which is the worker. A non-positive result is treated as failure.
    if (bound) lib->sampleRate = lib->initialize(AUDIO_OUTPUT_SYNCHRONOUS, kBufferMs, nullptr, 0);
    if (!bound || lib->sampleRate <= 0) {
        delete lib;
        dlclose(handle);
        return nullptr;
    }
    // A captureless lambda converts to the plain function pointer espeak wants, with espeak_EVENT*
    // in place of void*.
    lib->setCallback([](short* samples, int count, espeak_EVENT* events) {
        return EspeakCallback(samples, count, events);
    });
    return lib;
}

// espeak-ng keeps one synthesizer for the whole process: it is loaded and initialised once.
const Library* TheLibrary() {
    // A function-local static is initialised once, even with concurrent callers. A failed load
    // stays null, so every later Create fails without retrying.
    static const Library* const library = LoadLibrary();
    return library;
}

// What the callback needs to know of the job it is called for.
struct Context {
    // Whose stream or file receives the samples.
    EspeakEngine* engine;
    // The stream utterance that Speak began, or 0 in file mode.
    uint32_t utterance;
    // generation_ as it was when Speak queued the job; any later Purge makes it stale.
    uint64_t generation;
};

}  // namespace

int EspeakWordsPerMinute(int rate) {
    // The rate is clamped before the power is taken, so 20 gives the same as 10. For example, rate
    // 5 gives 175 × 3^0.5 ≈ 303.1, which rounds to 303; rate 10 gives 525, kept at 450.
    const double wpm = 175.0 * std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
    return static_cast<int>(std::lround(std::clamp(wpm, 80.0, 450.0)));
}

// Runs on the worker thread, inside espeak_Synth; a non-zero answer stops the synthesis.
int EspeakCallback(short* samples, int count, void* events) {
    // Only the first event is read; its user_data is the pointer handed to espeak_Synth, which is
    // Synthesize's Context.
    const auto* event = static_cast<const espeak_EVENT*>(events);
    if (event == nullptr || event->user_data == nullptr) return 0;
    const auto* context = static_cast<const Context*>(event->user_data);
    EspeakEngine& engine = *context->engine;
    // Checked before the samples, so even a call without samples ends a purged synthesis.
    if (engine.generation_.load() != context->generation) return 1;
    if (samples == nullptr || count <= 0) return 0;
    // Samples are written raw in host order, two bytes each. fileBytes_ becomes the data size in
    // the header at close: 1323 samples add 2646 bytes.
    if (engine.fileMode_) {
        engine.file_.write(reinterpret_cast<const char*>(samples),
                           static_cast<std::streamsize>(count) * 2);
        engine.fileBytes_ += static_cast<uint32_t>(count) * 2;
    } else {
        engine.stream_.Write(context->utterance, reinterpret_cast<const int16_t*>(samples),
                             static_cast<size_t>(count));
    }
    return 0;
}

// Release runs while the worker is still alive, so the purge and the file close can wait on it.
// stopping_ is then set under the mutex so the worker's wait predicate sees it, and the join
// follows.
EspeakEngine::~EspeakEngine() {
    Release();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// May run again: voices, voice and rate are reset each time, but only one worker is ever started.
// Without the library no worker exists, and Speak then returns false.
bool EspeakEngine::Create() {
    const Library* lib = TheLibrary();
    if (lib == nullptr) return false;
    sampleRate_ = lib->sampleRate;
    voices_.clear();
    // A null spec asks for every voice, as a null-terminated array owned by espeak.
    const espeak_VOICE** list = lib->listVoices(nullptr);
    for (size_t i = 0; list != nullptr && list[i] != nullptr; ++i) {
        if (list[i]->name != nullptr) voices_.emplace_back(list[i]->name);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        voice_ = kGameVoice;
        wordsPerMinute_ = EspeakWordsPerMinute(0);
    }
    if (!worker_.joinable()) worker_ = std::thread(&EspeakEngine::Work, this);
    return true;
}

// The game voice plus the listed ones, capped at `enough`: with 120 listed voices, 2 gives 2.
size_t EspeakEngine::CountVoices(size_t enough) {
    return std::min(enough, voices_.size() + 1);
}

std::vector<std::string> EspeakEngine::VoiceNames() {
    std::vector<std::string> names{kGameVoice};
    names.insert(names.end(), voices_.begin(), voices_.end());
    return names;
}

bool EspeakEngine::SelectVoice(size_t index) {
    // Index voices_.size() is the last listed voice, since index 0 is the game voice. The choice
    // reaches only jobs the worker takes afterwards.
    if (index > voices_.size()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    voice_ = index == 0 ? kGameVoice : voices_[index - 1];
    return true;
}

bool EspeakEngine::SetRate(int rate) {
    // Out-of-range rates are refused and the previous speed stays.
    if (rate < -10 || rate > 10) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    wordsPerMinute_ = EspeakWordsPerMinute(rate);
    return true;
}

// The file holds a 44-byte header, written again with the sizes when the file is closed.
bool EspeakEngine::OpenOutputFile(const std::string& native_file) {
    // Any earlier file is finished, with its sizes, before this one is truncated.
    CloseFile();
    file_.open(native_file, std::ios::binary | std::ios::trunc);
    if (!file_) return false;
    uint8_t header[44];
    // Sizes of zero stand until CloseFile; the format is 16-bit mono at the engine's rate.
    wave::MakeWaveHeader(header, 0, static_cast<uint32_t>(sampleRate_), 16, 1);
    file_.write(reinterpret_cast<const char*>(header), sizeof header);
    fileBytes_ = 0;
    // File mode begins only if the header was written. From then on Speak begins no stream
    // utterance and the callback writes to the file.
    fileMode_ = static_cast<bool>(file_);
    return fileMode_;
}

void EspeakEngine::CloseFile() {
    // fileMode_ is cleared only at the end, so WaitDone below takes its file branch: queue empty
    // and worker idle.
    if (!fileMode_) return;
    // The worker has nothing in hand once the jobs are done.
    WaitDone(static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kPurgeDeadline).count()));
    uint8_t header[44];
    wave::MakeWaveHeader(header, fileBytes_, static_cast<uint32_t>(sampleRate_), 16, 1);
    // The header is rewritten in place with fileBytes_. Half a second at 22050 Hz gives 22050 data
    // bytes, so the file holds 22094 bytes in all.
    file_.seekp(0);
    file_.write(reinterpret_cast<const char*>(header), sizeof header);
    file_.close();
    fileMode_ = false;
}

bool EspeakEngine::Speak(std::string_view text) {
    if (!worker_.joinable()) return false;
    // The job carries the current generation, so a Purge after this call discards it whether it is
    // queued or already running.
    Job job{std::string(text), 0, generation_.load()};
    // The utterance is begun on the caller's thread before the job is queued, so the stream knows
    // of it at once.
    if (!fileMode_) job.utterance = stream_.Begin(static_cast<uint32_t>(sampleRate_));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
    return true;
}

void EspeakEngine::Purge() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Done under the mutex together with clearing the queue. A job already popped is stopped by
    // Synthesize's check or by the callback.
    ++generation_;
    jobs_.clear();
    if (!fileMode_) stream_.Clear();
    // The synthesis stops at its next chunk, a few milliseconds away.
    changed_.wait_for(lock, kPurgeDeadline, [this] { return !working_; });
}

bool EspeakEngine::WaitDone(uint32_t milliseconds) {
    // In stream mode done means played out, not merely synthesized.
    if (!fileMode_) return stream_.WaitIdle(milliseconds);
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return jobs_.empty() && !working_; });
}

void EspeakEngine::Release() {
    // Without a worker there is nothing queued and no file.
    if (!worker_.joinable()) return;
    // The purge comes first, so text still queued never reaches the file and CloseFile's wait is
    // short.
    Purge();
    CloseFile();
}

void EspeakEngine::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // stopping_ wins over pending jobs, which are then dropped.
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set in the same locked step as the pop, so no waiter ever sees an empty queue with an
        // idle worker while a job is in hand.
        working_ = true;
        // Voice and rate are copied under the lock; the lock is released during synthesis so
        // Speak, Purge and SelectVoice are never held up.
        const std::string voice = voice_;
        const int wpm = wordsPerMinute_;
        lock.unlock();
        const Library* lib = TheLibrary();
        lib->setVoice(voice.c_str());
        lib->setParameter(espeakRATE, wpm, 0);
        Synthesize(job);
        // Ends the utterance even when the job was purged or skipped, so the stream never waits on
        // it.
        if (job.utterance != 0) stream_.End(job.utterance);
        lock.lock();
        working_ = false;
        // Wakes Purge and WaitDone, whose predicates look at working_.
        changed_.notify_all();
    }
}

void EspeakEngine::Synthesize(const Job& job) {
    // Catches a job popped just before a purge.
    if (generation_.load() != job.generation) return;
    // Lives on this stack frame, which outlasts the callbacks because synthesis is synchronous.
    Context context{this, job.utterance, job.generation};
    // The size includes the terminating zero; synthesis starts at character 0 and the text is read
    // as UTF-8.
    TheLibrary()->synth(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0,
                        espeakCHARS_UTF8, nullptr, &context);
}

}  // namespace servers
