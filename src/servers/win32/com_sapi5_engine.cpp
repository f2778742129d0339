// The SAPI 5 automation calls behind the SAPI 5 adapter.
#include "servers/win32/com_sapi5_engine.h"

#include <windows.h>

#include <oleauto.h>
#include <sapi.h>

namespace servers::win32 {
namespace {

// SAPI 5 automation values.
constexpr long kAllEvents = 33790;     // SVEAllEvents
// Automation enum values, cast to their enum types where they are used.
constexpr long kAsync = 1;             // SVSFlagsAsync
constexpr long kPurgeBeforeSpeak = 2;  // SVSFPurgeBeforeSpeak
constexpr long kIsNotXml = 16;         // SVSFIsNotXML
constexpr long kCreateForWrite = 3;    // SSFMCreateForWrite
// Interface ids shared by both libraries; the class ids come from Sapi5Library.
constexpr GUID kISpeechVoice = {
    0x269316D8, 0x57BD, 0x11D2, {0x9E, 0xEE, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
constexpr GUID kISpeechFileStream = {
    0xAF67F125, 0xAB39, 0x4E93, {0xB4, 0xA2, 0xCC, 0x2E, 0x66, 0xE1, 0x82, 0xA7}};

// A BSTR made from UTF-8 (or the ANSI code page, for a native file name), freed with the object.
class Bstr {
  public:
    // The first call asks for the length, and SysAllocStringLen reserves that many characters for
    // the second call to fill. Empty or failed text gives a zero-length BSTR; a failed allocation
    // leaves null.
    Bstr(std::string_view text, UINT code_page) {
        const int size = static_cast<int>(text.size());
        const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
        value_ = SysAllocStringLen(nullptr, static_cast<UINT>(length > 0 ? length : 0));
        if (value_ != nullptr && length > 0)
            MultiByteToWideChar(code_page, 0, text.data(), size, value_, length);
    }
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return value_; }

  private:
    BSTR value_ = nullptr;
};

// Converts exactly `length` characters, so a BSTR is taken whole even with embedded zeros. Failure
// gives an empty string.
std::string ToUtf8(const wchar_t* text, size_t length) {
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

template <typename Interface>
void ReleaseOf(Interface*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

}  // namespace

// Each library lists its voice class, then its file-stream class, in Sapi5Library's field order.
const Sapi5Library kSapi5 = {
    {0x96749377, 0x3391, 0x11D2, {0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}},
    {0x947812B3, 0x2AE1, 0x4644, {0xBA, 0x86, 0x9E, 0x90, 0xDE, 0xD7, 0xEC, 0x91}}};
const Sapi5Library kSapi54 = {
    {0xD941651C, 0x44E6, 0x4C17, {0xBA, 0xDF, 0xC3, 0x68, 0x26, 0xFC, 0x34, 0x24}},
    {0x3346EF73, 0x0E05, 0x4907, {0x81, 0xAC, 0x1F, 0x35, 0x47, 0xDA, 0x6F, 0xFE}}};

ComSapi5Engine::ComSapi5Engine(const Sapi5Library& library) : library_(library) {}

ComSapi5Engine::~ComSapi5Engine() {
    Release();
}

bool ComSapi5Engine::Create() {
    // Stream, tokens and voice from an earlier start are released first.
    Release();
    if (FAILED(CoCreateInstance(library_.voice, nullptr, CLSCTX_INPROC_SERVER, kISpeechVoice,
                                reinterpret_cast<void**>(&voice_)))) {
        voice_ = nullptr;
        return false;
    }
    // Every event is enabled on the new voice.
    voice_->put_EventInterests(static_cast<SpeechVoiceEvents>(kAllEvents));
    return true;
}

ISpeechObjectTokens* ComSapi5Engine::Tokens() {
    if (tokens_ == nullptr && voice_ != nullptr) {
        // The collection is fetched once and kept until Release.
        Bstr none("", CP_UTF8);
        if (FAILED(voice_->GetVoices(none.get(), none.get(), &tokens_))) tokens_ = nullptr;
    }
    return tokens_;
}

// `enough` is unused because the collection reports its count directly. A failed or negative count
// gives 0.
size_t ComSapi5Engine::CountVoices(size_t) {
    ISpeechObjectTokens* tokens = Tokens();
    long count = 0;
    if (tokens == nullptr || FAILED(tokens->get_Count(&count)) || count < 0) return 0;
    return static_cast<size_t>(count);
}

std::vector<std::string> ComSapi5Engine::VoiceNames() {
    std::vector<std::string> names;
    const size_t count = CountVoices(SIZE_MAX);
    for (size_t i = 0; i < count; ++i) {
        ISpeechObjectToken* token = nullptr;
        BSTR description = nullptr;
        std::string name;
        // A voice whose description cannot be read still gets an empty entry, so each name stays
        // at the index that SelectVoice uses.
        if (SUCCEEDED(tokens_->Item(static_cast<long>(i), &token)) && token != nullptr &&
            SUCCEEDED(token->GetDescription(0, &description)) && description != nullptr) {
            name = ToUtf8(description, SysStringLen(description));
        }
        SysFreeString(description);
        ReleaseOf(token);
        names.push_back(name);
    }
    return names;
}

bool ComSapi5Engine::SelectVoice(size_t index) {
    ISpeechObjectTokens* tokens = Tokens();
    ISpeechObjectToken* token = nullptr;
    if (tokens == nullptr || FAILED(tokens->Item(static_cast<long>(index), &token)) ||
        token == nullptr) {
        return false;
    }
    // The local reference is dropped whether or not the voice accepted the token.
    const bool selected = SUCCEEDED(voice_->putref_Voice(token));
    token->Release();
    return selected;
}

bool ComSapi5Engine::SetRate(int rate) {
    return voice_ != nullptr && SUCCEEDED(voice_->put_Rate(rate));
}

bool ComSapi5Engine::OpenOutputFile(const std::string& native_file) {
    if (voice_ == nullptr) return false;
    ReleaseOf(stream_);
    // Any earlier stream is dropped first. If Open or attaching it to the voice fails, stream_ is
    // null again.
    if (FAILED(CoCreateInstance(library_.fileStream, nullptr, CLSCTX_INPROC_SERVER,
                                kISpeechFileStream, reinterpret_cast<void**>(&stream_)))) {
        stream_ = nullptr;
        return false;
    }
    Bstr name(native_file, CP_ACP);
    if (FAILED(stream_->Open(name.get(), static_cast<SpeechStreamFileMode>(kCreateForWrite),
                             VARIANT_TRUE)) ||
        FAILED(voice_->putref_AudioOutputStream(stream_))) {
        ReleaseOf(stream_);
        return false;
    }
    return true;
}

bool ComSapi5Engine::Speak(std::string_view text) {
    if (voice_ == nullptr) return false;
    Bstr wide(text, CP_UTF8);
    long stream_number = 0;
    // Async, so the call returns while the voice speaks. With the not-XML flag, the text is read
    // as it is, angle brackets included.
    return SUCCEEDED(voice_->Speak(
        wide.get(), static_cast<SpeechVoiceSpeakFlags>(kAsync | kIsNotXml), &stream_number));
}

void ComSapi5Engine::Purge() {
    if (voice_ == nullptr) return;
    // A single blank spoken with the purge flag clears whatever is queued; kAsync is left out of
    // these flags.
    Bstr blank(" ", CP_UTF8);
    long stream_number = 0;
    voice_->Speak(blank.get(), static_cast<SpeechVoiceSpeakFlags>(kPurgeBeforeSpeak),
                  &stream_number);
}

bool ComSapi5Engine::WaitDone(uint32_t milliseconds) {
    if (voice_ == nullptr) return true;
    if (done_ == nullptr) {
        long handle = 0;
        // With no voice or no event there is nothing to wait for, so it reports done. The handle
        // is asked for once and cached until Release.
        if (FAILED(voice_->SpeakCompleteEvent(&handle)) || handle == 0) return true;
        done_ = reinterpret_cast<void*>(static_cast<intptr_t>(handle));
    }
    // True on a signal and also on a wait error; only a timeout gives false.
    return WaitForSingleObject(static_cast<HANDLE>(done_), milliseconds) != WAIT_TIMEOUT;
}

void ComSapi5Engine::Release() {
    // The file stream is closed before its reference is dropped. done_ is only forgotten, since
    // the voice owns it.
    if (stream_ != nullptr) stream_->Close();
    ReleaseOf(stream_);
    ReleaseOf(tokens_);
    ReleaseOf(voice_);
    done_ = nullptr;
}

}  // namespace servers::win32
