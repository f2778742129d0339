// The library's 23 exported functions, each a thin call on the one Library of the process.
// Text arguments may be null and text results are always cut to the caller's size.
#include <algorithm>
#include <cstring>

#include "mbrola/library.h"
#include "mbrola/mbrola_api.h"

#ifdef _WIN32
#define MBROLA_EXPORT __declspec(dllexport)
#else
#define MBROLA_EXPORT __attribute__((visibility("default")))
#endif

namespace {

mbrola::Library& TheLibrary() {
    // A function-local static, built on the first call of any entry point and shared by all of
    // them, since the C interface passes no handle.
    static mbrola::Library library;
    return library;
}

// Copies `text` into a caller's buffer of `size` bytes, zero-terminated; the length copied.
int CopyOut(const std::string& text, char* buffer, int size) {
    // A null buffer or a size of 0 or less copies nothing and returns 0. Otherwise size - 1 bytes
    // fit before the zero: a size of 7 keeps 6 bytes, as the tests' "cannot" shows.
    if (buffer == nullptr || size <= 0) return 0;
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace

extern "C" {

MBROLA_EXPORT int init_MBR(char* database) {
    // A null database becomes the empty path, which Init refuses like any unreadable one.
    return TheLibrary().Init(database == nullptr ? std::string() : std::string(database));
}

MBROLA_EXPORT int init_rename_MBR(char* database, char* rename, char* clone) {
    // Any rename or clone text refuses the whole call before anything is opened; null and empty
    // ones fall through to a plain init_MBR.
    if ((rename != nullptr && *rename != '\0') || (clone != nullptr && *clone != '\0')) {
        return MBR_ERROR_DATABASE;
    }
    return init_MBR(database);
}

MBROLA_EXPORT int write_MBR(char* text) {
    // A null text becomes an empty view; with a database open this returns 0.
    return TheLibrary().Write(text == nullptr ? std::string_view() : std::string_view(text));
}

MBROLA_EXPORT int flush_MBR(void) {
    return TheLibrary().Flush();
}

MBROLA_EXPORT int read_MBR(short* samples, int wanted) {
    // The cast relies on short being 16 bits wide, like int16_t.
    return TheLibrary().Read(reinterpret_cast<int16_t*>(samples), wanted);
}

MBROLA_EXPORT int readtype_MBR(void* samples, int wanted, int type) {
    if (type != 0) return MBR_ERROR_INPUT;  // only 16-bit linear samples
    return read_MBR(static_cast<short*>(samples), wanted);
}

MBROLA_EXPORT void close_MBR(void) {
    TheLibrary().Close();
}

MBROLA_EXPORT void reset_MBR(void) {
    TheLibrary().Reset();
}

MBROLA_EXPORT int lastError_MBR(void) {
    return TheLibrary().LastError();
}

MBROLA_EXPORT int lastErrorStr_MBR(char* text, int size) {
    return CopyOut(TheLibrary().LastErrorText(), text, size);
}

MBROLA_EXPORT void setNoError_MBR(int no_error) {
    TheLibrary().SetNoError(no_error != 0);
}

MBROLA_EXPORT int getNoError_MBR(void) {
    return TheLibrary().NoError() ? 1 : 0;
}

MBROLA_EXPORT void setFreq_MBR(int rate) {
    TheLibrary().SetRate(rate);
}

MBROLA_EXPORT int getFreq_MBR(void) {
    return TheLibrary().Rate();
}

MBROLA_EXPORT void setVolumeRatio_MBR(float ratio) {
    TheLibrary().SetVolumeRatio(ratio);
}

MBROLA_EXPORT float getVolumeRatio_MBR(void) {
    return TheLibrary().VolumeRatio();
}

MBROLA_EXPORT void getVersion_MBR(char* text, int size) {
    // The version is a fixed text, cut like any other; its length is dropped because this entry
    // point returns nothing.
    CopyOut("3.3-duplora", text, size);
}

MBROLA_EXPORT int getDatabaseInfo_MBR(char* text, int size, int index) {
    return CopyOut(TheLibrary().DatabaseInfo(index), text, size);
}

// The parser and in-memory phoneme calls do nothing. init_Phone returns null, so a caller never
// holds a phone to pass to the others.
MBROLA_EXPORT void setParser_MBR(MbrolaParser) {}

MBROLA_EXPORT MbrolaPhone* init_Phone(char*, float) {
    return nullptr;
}

MBROLA_EXPORT void reset_Phone(MbrolaPhone*) {}

MBROLA_EXPORT void close_Phone(MbrolaPhone*) {}

MBROLA_EXPORT void appendf0_Phone(MbrolaPhone*, float, float) {}

}  // extern "C"
