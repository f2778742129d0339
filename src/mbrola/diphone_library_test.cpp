// The diphone voice through the library's entry points, as the engine drives it: init_MBR
// recognises the voice file and opens it, damaged voice files are refused there, and the no-error
// setting decides whether a missing diphone is an error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "mbrola/diphone_voice.h"
#include "mbrola/mbrola_api.h"
#include "mbrola/renderer_choice.h"
#include "mbrola/testing/toy_voice.h"
#include "platform/testing/case_name.h"
#include "platform/testing/scratch_folder.h"

namespace mbrola {
namespace {

std::string ErrorText() {
    char text[300] = {};
    lastErrorStr_MBR(text, sizeof text);
    return text;
}

class DiphoneLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef _WIN32
        const char* path = ::getenv("PATH");
        old_path_ = path == nullptr ? "" : path;
        // No mbrola program anywhere: a file that is not a diphone voice has no renderer. (On
        // Windows the library runs no program.)
        ::setenv("PATH", scratch_.MakeFolder("empty").c_str(), 1);
#endif
        voice_ = Encode(*testing::MakeToyVoice({"s-i"}));
    }
    void TearDown() override {
        close_MBR();
#ifndef _WIN32
        ::setenv("PATH", old_path_.c_str(), 1);
#endif
    }
    static std::string Encode(const DiphoneVoice& voice) {
        const DiphoneVoiceBytes bytes = EncodeDiphoneVoice(voice);
        EXPECT_TRUE(bytes.ok()) << bytes.error;
        return bytes.bytes;
    }
    int Write(std::string line) {
        return write_MBR(line.data());
    }
    std::vector<int16_t> ReadAll() {
        std::vector<int16_t> all;
        short piece[16000];
        while (const int got = read_MBR(piece, 16000)) {
            if (got < 0) break;
            all.insert(all.end(), piece, piece + got);
        }
        return all;
    }

    platform::testing::ScratchFolder scratch_;
    std::string old_path_;
    std::string voice_;
};

TEST_F(DiphoneLibrary, InitRecognisesTheVoiceFileAndSpeaksTheLines) {
    EXPECT_STREQ(RendererKindOf(voice_.substr(0, kDatabaseHeadSize)), "diphone voice");
    std::string path = scratch_.Write("br4", voice_);
    ASSERT_EQ(init_MBR(path.data()), 0) << ErrorText();
    setNoError_MBR(1);
    EXPECT_EQ(getFreq_MBR(), 16000);
    char info[64];
    EXPECT_GT(getDatabaseInfo_MBR(info, sizeof info, 0), 0);
    EXPECT_STREQ(info, "toy");
    reset_MBR();
    for (const char* line : {";casa\r\n", "_ 50\r\n", "a 100 50 200\r\n", "s 80\r\n", "_ 50\r\n"})
        EXPECT_EQ(Write(line), 0) << line;
    EXPECT_EQ(flush_MBR(), 0);
    EXPECT_EQ(lastError_MBR(), 0);
    EXPECT_NEAR(static_cast<double>(ReadAll().size()), 16 * 280, 128);
}

TEST_F(DiphoneLibrary, MissingDiphoneIsAnErrorOnlyWithoutNoError) {
    std::string path = scratch_.Write("br4", voice_);
    ASSERT_EQ(init_MBR(path.data()), 0) << ErrorText();
    setNoError_MBR(0);
    EXPECT_EQ(Write("s 100\r\n"), 0);
    EXPECT_EQ(Write("i 100\r\n"), MBR_ERROR_INPUT);
    EXPECT_EQ(lastError_MBR(), MBR_ERROR_INPUT);
    EXPECT_NE(ErrorText().find("s-i"), std::string::npos);
    reset_MBR();
    EXPECT_EQ(lastError_MBR(), 0);

    setNoError_MBR(1);
    EXPECT_EQ(Write("s 100\r\n"), 0);
    EXPECT_EQ(Write("i 100\r\n"), 0);
    EXPECT_EQ(flush_MBR(), 0);
    EXPECT_EQ(lastError_MBR(), 0);
    EXPECT_EQ(ReadAll().size(), 3200u);
}

struct Damage {
    std::string name;
    std::function<void(std::string&)> damage;
};

class DamagedVoiceAtInit : public DiphoneLibrary, public ::testing::WithParamInterface<Damage> {};

// A damaged voice is refused by init_MBR with a database error; the library stays usable.
TEST_P(DamagedVoiceAtInit, FailsClearly) {
    std::string bytes = voice_;
    GetParam().damage(bytes);
    std::string path = scratch_.Write("br4", bytes);
    EXPECT_EQ(init_MBR(path.data()), MBR_ERROR_DATABASE);
    EXPECT_EQ(lastError_MBR(), MBR_ERROR_DATABASE);
    EXPECT_FALSE(ErrorText().empty());
    EXPECT_EQ(Write("a 10\r\n"), MBR_ERROR_STATE);

    std::string good = scratch_.Write("good", voice_);
    EXPECT_EQ(init_MBR(good.data()), 0) << ErrorText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedVoiceAtInit,
    ::testing::Values(
        Damage{"Truncated", [](std::string& b) { b.resize(b.size() / 2); }},
        Damage{"HeaderOnly", [](std::string& b) { b.resize(30); }},
        Damage{"WrongMagic", [](std::string& b) { b[7] = 'X'; }},
        // The top byte of the first diphone's first sample: header, "toy", four names.
        Damage{"RecordPastTheEnd", [](std::string& b) { b[30 + 3 + 4 * 8 + 7] = 0x7F; }},
        Damage{"Empty", [](std::string& b) { b.clear(); }}),
    platform::testing::CaseName<Damage>);

}  // namespace
}  // namespace mbrola
