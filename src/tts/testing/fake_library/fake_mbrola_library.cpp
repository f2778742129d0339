// An MBROLA library for the engine's tests: it records every call in a log and makes samples
// as a script says. Built twice: with all 23 entry points, and without appendf0_Phone
// (FAKE_LACKS_A_NAME) to be refused. The script and the log are reached through the fake_
// functions, which a test looks up in the same loaded library.
//
// Log lines: "init_MBR PATH", "setNoError_MBR N", "reset_MBR", "write_MBR TEXT" (CR and LF
// written as \r and \n), "flush_MBR", "read_MBR WANTED -> GOT", "lastError_MBR -> E",
// "close_MBR". Each written line that is not empty makes `samplesPerLine` samples, all of the
// value of the line's number (from 1) since the last reset; a line equal to the failing line
// sets the error -2 instead.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "mbrola/mbrola_api.h"

#ifdef _WIN32
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

struct Fake {
    std::string log;
    int initResult = 0;
    int samplesPerLine = 0;
    int readChunk = 1 << 30;
    std::string failingLine;
    int error = 0;
    int lineNumber = 0;
    std::deque<short> samples;
};

Fake& State() {
    static Fake fake;
    return fake;
}

void Log(const std::string& line) {
    State().log += line + "\n";
}

std::string Escape(const char* text) {
    std::string out;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p == '\r') {
            out += "\\r";
        } else if (*p == '\n') {
            out += "\\n";
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

extern "C" {

FAKE_EXPORT const char* fake_log() {
    return State().log.c_str();
}
FAKE_EXPORT void fake_reset(int init_result, int samples_per_line, int read_chunk,
                            const char* failing_line) {
    State() = Fake{};
    State().initResult = init_result;
    State().samplesPerLine = samples_per_line;
    State().readChunk = read_chunk > 0 ? read_chunk : 1 << 30;
    State().failingLine = failing_line == nullptr ? "" : failing_line;
}

FAKE_EXPORT int init_MBR(char* database) {
    Log(std::string("init_MBR ") + (database == nullptr ? "" : database));
    return State().initResult;
}
FAKE_EXPORT int init_rename_MBR(char*, char*, char*) {
    return -1;
}
FAKE_EXPORT int write_MBR(char* text) {
    Fake& fake = State();
    Log("write_MBR " + Escape(text));
    if (text != nullptr && fake.failingLine == text) {
        fake.error = -2;
        return -2;
    }
    ++fake.lineNumber;
    if (text != nullptr && std::strcmp(text, "\r\n") != 0) {
        for (int i = 0; i < fake.samplesPerLine; ++i)
            fake.samples.push_back(static_cast<short>(fake.lineNumber));
    }
    return 0;
}
FAKE_EXPORT int flush_MBR(void) {
    Log("flush_MBR");
    return 0;
}
FAKE_EXPORT int read_MBR(short* buffer, int wanted) {
    Fake& fake = State();
    const int got = std::min({wanted, fake.readChunk, static_cast<int>(fake.samples.size())});
    for (int i = 0; i < got; ++i) {
        buffer[i] = fake.samples.front();
        fake.samples.pop_front();
    }
    Log("read_MBR " + std::to_string(wanted) + " -> " + std::to_string(got));
    return got;
}
FAKE_EXPORT int readtype_MBR(void*, int, int) {
    return 0;
}
FAKE_EXPORT void close_MBR(void) {
    Log("close_MBR");
}
FAKE_EXPORT void reset_MBR(void) {
    Log("reset_MBR");
    State().error = 0;
    State().lineNumber = 0;
    State().samples.clear();
}
FAKE_EXPORT int lastError_MBR(void) {
    Log("lastError_MBR -> " + std::to_string(State().error));
    return State().error;
}
FAKE_EXPORT int lastErrorStr_MBR(char*, int) {
    return 0;
}
FAKE_EXPORT void setNoError_MBR(int no_error) {
    Log("setNoError_MBR " + std::to_string(no_error));
}
FAKE_EXPORT int getNoError_MBR(void) {
    return 0;
}
FAKE_EXPORT void setFreq_MBR(int) {}
FAKE_EXPORT int getFreq_MBR(void) {
    return 16000;
}
FAKE_EXPORT void setVolumeRatio_MBR(float) {}
FAKE_EXPORT float getVolumeRatio_MBR(void) {
    return 1.0f;
}
FAKE_EXPORT void getVersion_MBR(char*, int) {}
FAKE_EXPORT int getDatabaseInfo_MBR(char*, int, int) {
    return 0;
}
FAKE_EXPORT void setParser_MBR(MbrolaParser) {}
FAKE_EXPORT MbrolaPhone* init_Phone(char*, float) {
    return nullptr;
}
FAKE_EXPORT void reset_Phone(MbrolaPhone*) {}
FAKE_EXPORT void close_Phone(MbrolaPhone*) {}
#ifndef FAKE_LACKS_A_NAME
FAKE_EXPORT void appendf0_Phone(MbrolaPhone*, float, float) {}
#endif

}  // extern "C"
