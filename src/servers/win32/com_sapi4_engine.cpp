// The SAPI 4 calls behind the SAPI 4 adapter. The SAPI 4 interfaces are declared here from their
// identifiers and slot orders; only the ANSI forms are used.
#include "servers/win32/com_sapi4_engine.h"

#include <windows.h>

#include <objbase.h>

#include <atomic>
#include <cstddef>

namespace servers::win32 {
namespace {

using Qword = unsigned long long;

// Engines may live in-process, in a handler or in a separate process, so every CoCreateInstance
// here offers all three contexts.
constexpr DWORD kContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
constexpr int kCharsetText = 0;  // CHARSET_TEXT

// Class and interface identifiers are paired for each CoCreateInstance: the sound device, the
// audio file and the enumerator. The sink and attribute identifiers are what Register, TextData
// and QueryInterface are given.
constexpr GUID kMultiMediaDeviceClass = {
    0xCB96B400, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
constexpr GUID kIAudioMultiMediaDevice = {
    0xB68AD320, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
constexpr GUID kAudioFileClass = {
    0xD4623720, 0xE4B9, 0x11CF, {0x8D, 0x56, 0x00, 0xA0, 0xC9, 0x03, 0x4A, 0x7E}};
constexpr GUID kIAudioFile = {
    0xFD7C2320, 0x3D6D, 0x11B9, {0xC0, 0x00, 0xFE, 0xD6, 0xCB, 0xA3, 0xB1, 0xA9}};
constexpr GUID kEnumeratorClass = {
    0xD67C0280, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
constexpr GUID kITTSEnumA = {
    0x05EB6C6D, 0xDBAB, 0x11CD, {0xB3, 0xCA, 0x00, 0xAA, 0x00, 0x47, 0xBA, 0x4F}};
constexpr GUID kITTSNotifySinkA = {
    0x05EB6C6F, 0xDBAB, 0x11CD, {0xB3, 0xCA, 0x00, 0xAA, 0x00, 0x47, 0xBA, 0x4F}};
constexpr GUID kITTSBufNotifySink = {
    0xE4963D40, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
constexpr GUID kITTSAttributesA = {
    0x0FD6E2A1, 0xE77D, 0x11CD, {0xB3, 0xCA, 0x00, 0xAA, 0x00, 0x47, 0xBA, 0x4F}};

// TTSMODEINFOA: one engine mode, 1424 bytes.
struct ModeInfo {
    // The layout must match byte for byte, since Next writes whole records into it. The leading
    // fields put modeId at 16 + 262 + 262 = 540 and modeName at 540 + 16 = 556.
    GUID engineId;
    char manufacturer[262];
    char product[262];
    GUID modeId;
    char modeName[262];
    WORD languageId;
    char dialect[64];
    char speaker[262];
    char style[262];
    WORD gender;
    WORD age;
    DWORD features;
    DWORD interfaces;
    DWORD engineFeatures;
};
// modeName ends at 818, and the WORDs and texts that follow reach 1412. The three DWORDs, already
// on a four-byte boundary, end at 1424. Added padding or a reordered field breaks the build
// instead of the engine's writes.
static_assert(sizeof(ModeInfo) == 1424);
static_assert(offsetof(ModeInfo, modeId) == 540 && offsetof(ModeInfo, modeName) == 556);

// SDATA: a buffer and its size in bytes.
struct Data {
    void* data;
    DWORD size;
};

// A COM interface is a table of slots in a fixed order: a virtual destructor would add one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

struct ITTSCentralA;

// Slots follow IUnknown's three in declaration order. Only Next, Reset and Select are called, but
// the others must stay so that Select keeps its place.
struct ITTSEnumA : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, ModeInfo* modes, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(ITTSEnumA** copy) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select(GUID mode, ITTSCentralA** central,
                                             IUnknown* audio) = 0;
};

// TextData, AudioReset, Register and UnRegister are the calls made; moving any slot would make
// them land on another method.
struct ITTSCentralA : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Inject(const char* tag) = 0;
    virtual HRESULT STDMETHODCALLTYPE ModeGet(ModeInfo* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE Phoneme(int charset, DWORD flags, Data text,
                                              Data* phonemes) = 0;
    virtual HRESULT STDMETHODCALLTYPE PosnGet(Qword* position) = 0;
    virtual HRESULT STDMETHODCALLTYPE TextData(int charset, DWORD flags, Data text, void* sink,
                                               IID sink_interface) = 0;
    virtual HRESULT STDMETHODCALLTYPE ToFileTime(Qword* position, FILETIME* time) = 0;
    virtual HRESULT STDMETHODCALLTYPE AudioPause() = 0;
    virtual HRESULT STDMETHODCALLTYPE AudioResume() = 0;
    virtual HRESULT STDMETHODCALLTYPE AudioReset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Register(void* sink, IID sink_interface, DWORD* key) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnRegister(DWORD key) = 0;
};

// Only SpeedSet and PitchSet are called.
struct ITTSAttributesA : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE PitchGet(WORD* hertz) = 0;
    virtual HRESULT STDMETHODCALLTYPE PitchSet(WORD hertz) = 0;
    virtual HRESULT STDMETHODCALLTYPE RealTimeGet(DWORD* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE RealTimeSet(DWORD value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SpeedGet(DWORD* words_per_minute) = 0;
    virtual HRESULT STDMETHODCALLTYPE SpeedSet(DWORD words_per_minute) = 0;
    virtual HRESULT STDMETHODCALLTYPE VolumeGet(DWORD* volume) = 0;
    virtual HRESULT STDMETHODCALLTYPE VolumeSet(DWORD volume) = 0;
};

// OpenDestination calls Set and Flush calls Flush; the other slots only hold their places.
struct IAudioFile : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Register(void* sink) = 0;
    virtual HRESULT STDMETHODCALLTYPE Set(const wchar_t* file, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(const wchar_t* file, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
    virtual HRESULT STDMETHODCALLTYPE RealTimeSet(WORD value) = 0;
    virtual HRESULT STDMETHODCALLTYPE RealTimeGet(WORD* value) = 0;
};

// AudioStart and AudioStop are forwarded to the adapter; the other two answer S_OK and do nothing.
struct ITTSNotifySinkA : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AttribChanged(DWORD attribute) = 0;
    virtual HRESULT STDMETHODCALLTYPE AudioStart(Qword time) = 0;
    virtual HRESULT STDMETHODCALLTYPE AudioStop(Qword time) = 0;
    virtual HRESULT STDMETHODCALLTYPE Visual(Qword time, char first, char second, DWORD flags,
                                             void* mouth) = 0;
};

struct ITTSBufNotifySink : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE TextDataDone(Qword time, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE TextDataStarted(Qword time) = 0;
    virtual HRESULT STDMETHODCALLTYPE BookMark(Qword time, DWORD mark) = 0;
    virtual HRESULT STDMETHODCALLTYPE WordPosition(Qword time, DWORD offset) = 0;
};

// The reference counting and interface lookup the two notification objects share. The engine
// may keep a reference past the adapter's close: a detached sink tells no one.
template <typename Interface>
class Sink : public Interface {
  public:
    // The IID given decides what QueryInterface hands out besides IUnknown.
    Sink(Sapi4Notifications& target, const IID& id) : target_(&target), id_(id) {}
    virtual ~Sink() = default;
    // Once detached, every callback checks target_ and forwards nothing.
    void Detach() { target_ = nullptr; }

    // Lookups of IUnknown and the one interface id add a reference, as COM requires. Any other id
    // clears the output and fails.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, id_)) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1, the reference ComSapi4Engine keeps in notifySink_ or bufferSink_ and
    // gives back in Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        // The last Release deletes through Sink, so the virtual destructor makes the derived
        // sink's destructor run.
        if (left == 0) delete this;
        return left;
    }

  protected:
    Sapi4Notifications* target_;

  private:
    const IID id_;
    std::atomic<ULONG> references_{1};
};

class NotifySink : public Sink<ITTSNotifySinkA> {
  public:
    explicit NotifySink(Sapi4Notifications& target) : Sink(target, kITTSNotifySinkA) {}
    HRESULT STDMETHODCALLTYPE AttribChanged(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AudioStart(Qword) override {
        if (target_ != nullptr) target_->AudioStart();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AudioStop(Qword) override {
        if (target_ != nullptr) target_->AudioStop();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Visual(Qword, char, char, DWORD, void*) override { return S_OK; }
};

class BufferSink : public Sink<ITTSBufNotifySink> {
  public:
    explicit BufferSink(Sapi4Notifications& target) : Sink(target, kITTSBufNotifySink) {}
    // TextDataDone and TextDataStarted are the only buffer callbacks forwarded.
    HRESULT STDMETHODCALLTYPE TextDataDone(Qword, DWORD) override {
        if (target_ != nullptr) target_->TextDataDone();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TextDataStarted(Qword) override {
        if (target_ != nullptr) target_->TextDataStarted();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BookMark(Qword, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE WordPosition(Qword, DWORD) override { return S_OK; }
};

#pragma GCC diagnostic pop

// This is a plain downcast from IUnknown. It holds because each pointer was created or queried for
// exactly that interface.
template <typename Interface>
Interface* As(IUnknown* object) {
    return static_cast<Interface*>(object);
}

// Drops one reference and nulls the pointer, so a second call, or a call on an unset member, does
// nothing.
void ReleaseOf(IUnknown*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

// The first call asks for the length and the second fills a string of that size. Because the size
// is passed explicitly, no terminator is counted. A failed or empty conversion returns an empty
// string.
std::wstring Wide(std::string_view text, UINT code_page) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
    return wide;
}

// The same two passes as Wide, in the other direction.
std::string Narrow(const std::wstring& wide, UINT code_page) {
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(code_page, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

// A fixed-size text of the mode record, which need not end in a zero.
std::string FieldText(const char* field, size_t size) {
    // A 262-byte field holding "Mary" and then zeros gives length 4; a field with no zero uses all
    // 262 bytes.
    size_t length = 0;
    while (length < size && field[length] != '\0')
        ++length;
    // The engine writes ANSI text, so it goes through UTF-16 to reach UTF-8.
    return Narrow(Wide(std::string_view(field, length), CP_ACP), CP_UTF8);
}

}  // namespace

ComSapi4Engine::~ComSapi4Engine() {
    Release();
}

bool ComSapi4Engine::OpenDestination(const std::string& native_file) {
    // Every earlier object, the enumerator and central included, is released first, so each start
    // begins here.
    Release();
    // An empty name selects the sound card; any other name selects a file.
    fileDestination_ = !native_file.empty();
    void* made = nullptr;
    if (!fileDestination_) {
        if (FAILED(CoCreateInstance(kMultiMediaDeviceClass, nullptr, kContext,
                                    kIAudioMultiMediaDevice, &made)) ||
            made == nullptr) {
            return false;
        }
        destination_ = static_cast<IUnknown*>(made);
        return true;
    }
    if (FAILED(CoCreateInstance(kAudioFileClass, nullptr, kContext, kIAudioFile, &made)) ||
        made == nullptr) {
        return false;
    }
    destination_ = static_cast<IUnknown*>(made);
    const std::wstring file = Wide(native_file, CP_ACP);
    // Only S_OK counts. On any other result the half-made file destination is released, so
    // destination_ stays null.
    if (As<IAudioFile>(destination_)->Set(file.c_str(), 1) != S_OK) {
        ReleaseOf(destination_);
        return false;
    }
    return true;
}

IUnknown* ComSapi4Engine::Enumerator() {
    if (enumerator_ == nullptr) {
        void* made = nullptr;
        if (FAILED(CoCreateInstance(kEnumeratorClass, nullptr, kContext, kITTSEnumA, &made)) ||
            made == nullptr) {
            return nullptr;
        }
        enumerator_ = static_cast<IUnknown*>(made);
    }
    // The enumerator is rewound on each call, so CountModes, ModeNames and Select each walk from
    // the first mode.
    As<ITTSEnumA>(enumerator_)->Reset();
    return enumerator_;
}

size_t ComSapi4Engine::CountModes(size_t enough) {
    IUnknown* enumerator = Enumerator();
    if (enumerator == nullptr) return 0;
    ModeInfo mode{};
    size_t count = 0;
    // Stops at `enough`: with three modes and enough 1, it reads one record and returns 1.
    while (count < enough && As<ITTSEnumA>(enumerator)->Next(1, &mode, nullptr) == S_OK)
        ++count;
    return count;
}

std::vector<std::string> ComSapi4Engine::ModeNames() {
    std::vector<std::string> names;
    IUnknown* enumerator = Enumerator();
    if (enumerator == nullptr) return names;
    ModeInfo mode{};
    while (As<ITTSEnumA>(enumerator)->Next(1, &mode, nullptr) == S_OK)
        names.push_back(FieldText(mode.modeName, sizeof mode.modeName));
    return names;
}

bool ComSapi4Engine::Select(size_t index) {
    IUnknown* enumerator = Enumerator();
    if (enumerator == nullptr || destination_ == nullptr) return false;
    ModeInfo mode{};
    // Reads index + 1 records so that `mode` holds the wanted one: index 0 reads one record, index
    // 2 reads three. Running out first fails.
    for (size_t i = 0; i <= index; ++i) {
        if (As<ITTSEnumA>(enumerator)->Next(1, &mode, nullptr) != S_OK) return false;
    }
    ITTSCentralA* central = nullptr;
    // The destination opened earlier is handed to the engine here, so OpenDestination must come
    // before Select.
    if (FAILED(As<ITTSEnumA>(enumerator)->Select(mode.modeId, &central, destination_)) ||
        central == nullptr) {
        return false;
    }
    central_ = central;
    return true;
}

bool ComSapi4Engine::Register(Sapi4Notifications& sink) {
    if (central_ == nullptr) return false;
    // Both sinks are made here with one reference each. Only the notify sink is registered now;
    // the buffer sink is passed with each TextData call.
    notifySink_ = new NotifySink(sink);
    bufferSink_ = new BufferSink(sink);
    DWORD key = 0;
    // The cast goes first to the concrete class and then to the COM interface, so the engine
    // receives the object's interface pointer.
    if (FAILED(As<ITTSCentralA>(central_)->Register(
            static_cast<ITTSNotifySinkA*>(static_cast<NotifySink*>(notifySink_)), kITTSNotifySinkA,
            &key))) {
        return false;
    }
    // The key is kept for UnRegister in Release, and registered_ tells Release whether there is
    // anything to undo.
    registration_ = key;
    registered_ = true;
    return true;
}

bool ComSapi4Engine::HasAttributes() {
    if (central_ == nullptr) return false;
    void* attributes = nullptr;
    // The reference QueryInterface adds becomes attributes_, which Release drops.
    if (FAILED(central_->QueryInterface(kITTSAttributesA, &attributes)) || attributes == nullptr)
        return false;
    attributes_ = static_cast<IUnknown*>(attributes);
    return true;
}

// Without attributes, this call and SetPitch silently do nothing.
void ComSapi4Engine::SetSpeed(int words_per_minute) {
    if (attributes_ != nullptr)
        As<ITTSAttributesA>(attributes_)->SpeedSet(static_cast<DWORD>(words_per_minute));
}

void ComSapi4Engine::SetPitch(uint16_t hertz) {
    if (attributes_ != nullptr) As<ITTSAttributesA>(attributes_)->PitchSet(hertz);
}

bool ComSapi4Engine::TextData(std::string_view text) {
    if (central_ == nullptr || bufferSink_ == nullptr) return false;
    // The engine is handed the text in the ANSI code page, with its terminating zero.
    text_ = Narrow(Wide(text, CP_UTF8), CP_ACP);
    const Data data{text_.data(), static_cast<DWORD>(text_.size() + 1)};
    return SUCCEEDED(As<ITTSCentralA>(central_)->TextData(
        kCharsetText, 0, data,
        static_cast<ITTSBufNotifySink*>(static_cast<BufferSink*>(bufferSink_)),
        kITTSBufNotifySink));
}

// Fails when no mode has been selected.
bool ComSapi4Engine::AudioReset() {
    return central_ != nullptr && SUCCEEDED(As<ITTSCentralA>(central_)->AudioReset());
}

void ComSapi4Engine::Flush() {
    // Only a file destination is flushed.
    if (fileDestination_ && destination_ != nullptr) As<IAudioFile>(destination_)->Flush();
}

void ComSapi4Engine::Release() {
    // Unregisters while the central is still held, since the key belongs to it.
    if (registered_ && central_ != nullptr) As<ITTSCentralA>(central_)->UnRegister(registration_);
    registered_ = false;
    ReleaseOf(attributes_);
    ReleaseOf(central_);
    // Sinks are detached before the program's references go. The engine may still hold its own
    // references and call back, and such calls must reach no adapter.
    if (notifySink_ != nullptr) static_cast<NotifySink*>(notifySink_)->Detach();
    if (bufferSink_ != nullptr) static_cast<BufferSink*>(bufferSink_)->Detach();
    ReleaseOf(notifySink_);
    ReleaseOf(bufferSink_);
    // The destination goes last, after the central it was handed to in Select.
    ReleaseOf(enumerator_);
    ReleaseOf(destination_);
    fileDestination_ = false;
}

}  // namespace servers::win32
