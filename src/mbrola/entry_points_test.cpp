// The library as a caller sees it: the 23 C entry points, the renderer chosen by the database
// file, errors kept until a reset, texts cut to the caller's buffer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "mbrola/mbrola_api.h"
#include "mbrola/renderer_choice.h"
#include "mbrola/testing/fake_voice.h"
#include "platform/testing/scratch_folder.h"

namespace mbrola {
namespace {

class EntryPointsTest : public ::testing::Test {
  protected:
    // The fake database is rendered by the system program, so the folder with the fake program
    // goes first on PATH. The old PATH is kept for TearDown.
    void SetUp() override {
        const char* path = ::getenv("PATH");
        oldPath_ = path == nullptr ? "" : path;
        ::setenv("PATH", (testing::FakeMbrolaFolder() + ":" + oldPath_).c_str(), 1);
        database_ = testing::WriteFakeDatabase(scratch_);
    }
    void TearDown() override {
        // The library is one instance for the whole process, so each test closes it to leave no
        // open database for the next.
        close_MBR();
        ::setenv("PATH", oldPath_.c_str(), 1);
    }

    std::string ErrorText(int size = 200) {
        // The buffer is filled with 'x' first, so the returned length, not a leftover zero,
        // decides what is compared.
        std::string text(static_cast<size_t>(size), 'x');
        const int length = lastErrorStr_MBR(text.data(), size);
        return text.substr(0, static_cast<size_t>(length));
    }

    platform::testing::ScratchFolder scratch_;
    std::string oldPath_;
    std::string database_;
};

TEST_F(EntryPointsTest, SpeaksThroughTheSystemProgram) {
    ASSERT_EQ(init_MBR(database_.data()), 0) << ErrorText();
    setNoError_MBR(1);
    EXPECT_EQ(getNoError_MBR(), 1);
    EXPECT_EQ(getFreq_MBR(), 16000);
    reset_MBR();
    // Two 10 ms phonemes give 320 samples at 16000 Hz, 160 each. With no-error on, x yields
    // silence, as sample 160 shows.
    char line1[] = "a 10\r\n";
    char line2[] = "x 10\r\n";
    EXPECT_EQ(write_MBR(line1), 0);
    EXPECT_EQ(write_MBR(line2), 0);
    EXPECT_EQ(flush_MBR(), 0);
    EXPECT_EQ(lastError_MBR(), 0);
    short samples[400];
    EXPECT_EQ(read_MBR(samples, 400), 320);
    EXPECT_EQ(samples[0], 200);
    EXPECT_EQ(samples[160], 0);
    // Once everything has been read, a further read returns 0, not an error.
    EXPECT_EQ(read_MBR(samples, 400), 0);

    char info[8];
    // An 8-byte buffer takes 7 bytes of the first info line plus the zero. Index 5 is past the
    // last line, so it gives 0 and an empty text.
    EXPECT_EQ(getDatabaseInfo_MBR(info, sizeof info, 0), 7);
    EXPECT_STREQ(info, "fake da");
    EXPECT_EQ(getDatabaseInfo_MBR(info, sizeof info, 5), 0);
    EXPECT_STREQ(info, "");
    char version[64];
    getVersion_MBR(version, sizeof version);
    EXPECT_STRNE(version, "");
}

TEST_F(EntryPointsTest, ErrorsStayUntilReset) {
    char line[] = "a 10\n";
    // Before any init_MBR there is no renderer, so the write fails with the state error and the
    // error stays.
    EXPECT_EQ(write_MBR(line), MBR_ERROR_STATE);
    EXPECT_EQ(lastError_MBR(), MBR_ERROR_STATE);

    std::string missing = scratch_.Path() + "/none";
    EXPECT_EQ(init_MBR(missing.data()), MBR_ERROR_DATABASE);
    EXPECT_EQ(ErrorText(), "cannot read the database " + missing);
    // A size of 7 leaves room for 6 bytes, "cannot".
    EXPECT_EQ(ErrorText(7), "cannot");
    std::string folder = scratch_.MakeFolder("voice");
    EXPECT_EQ(init_MBR(folder.data()), MBR_ERROR_DATABASE);
    EXPECT_EQ(init_MBR(nullptr), MBR_ERROR_DATABASE);

    ASSERT_EQ(init_MBR(database_.data()), 0);
    EXPECT_EQ(lastError_MBR(), 0);
    setNoError_MBR(0);
    char unknown[] = "q 10\n";
    // With no-error off, write accepts an unknown phoneme; it is refused only at flush, when the
    // utterance is rendered.
    EXPECT_EQ(write_MBR(unknown), 0);
    EXPECT_EQ(flush_MBR(), MBR_ERROR_INPUT);
    EXPECT_EQ(lastError_MBR(), MBR_ERROR_INPUT);
    EXPECT_NE(ErrorText().find("unknown phoneme q"), std::string::npos);
    // Reset clears both the code and the text.
    reset_MBR();
    EXPECT_EQ(lastError_MBR(), 0);
    EXPECT_EQ(ErrorText(), "");

    short samples[4];
    // Type 1 is refused. A null sample buffer reads 0, and a null text writes nothing.
    EXPECT_EQ(readtype_MBR(samples, 4, 1), MBR_ERROR_INPUT);
    EXPECT_EQ(read_MBR(nullptr, 4), 0);
    EXPECT_EQ(write_MBR(nullptr), 0);
    char renamed[] = "a b";
    EXPECT_EQ(init_rename_MBR(database_.data(), renamed, nullptr), MBR_ERROR_DATABASE);
}

TEST_F(EntryPointsTest, SettingsOutOfRangeKeepSafeValues) {
    setVolumeRatio_MBR(-1.0f);
    // A negative ratio falls back to 1.0.
    EXPECT_EQ(getVolumeRatio_MBR(), 1.0f);
    setVolumeRatio_MBR(0.5f);
    EXPECT_EQ(getVolumeRatio_MBR(), 0.5f);
    setVolumeRatio_MBR(1.0f);
    setFreq_MBR(22050);
    EXPECT_EQ(getFreq_MBR(), 22050);
    setFreq_MBR(-3);
    // A rate of 0 or below clears the setting, so the default 16000 is reported while no database
    // is open.
    EXPECT_EQ(getFreq_MBR(), 16000);
    EXPECT_EQ(init_Phone(nullptr, 1.0f), nullptr);
    appendf0_Phone(nullptr, 1.0f, 2.0f);
    reset_Phone(nullptr);
    close_Phone(nullptr);
    setParser_MBR(nullptr);
}

TEST(RendererChoiceTest, AnyOtherFileIsForTheSystemProgram) {
    // Text that is not the program's own voice format, the empty file included, selects the system
    // program.
    EXPECT_STREQ(RendererKindOf("FAKE MBROLA DATABASE\n"), "mbrola program");
    EXPECT_STREQ(RendererKindOf(""), "mbrola program");
}

}  // namespace
}  // namespace mbrola
