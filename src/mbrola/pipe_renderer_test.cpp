// The pipe renderer against a fake mbrola program with the real one's command line.
#include "mbrola/pipe_renderer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "mbrola/mbrola_api.h"
#include "mbrola/testing/fake_voice.h"
#include "platform/testing/scratch_folder.h"

namespace mbrola {
namespace {

using testing::FakeMbrolaProgram;
using testing::FakeSamples;
using testing::ReadRunLog;

// Each test gets a scratch folder, a fake database in it and a run log whose path goes to the fake
// program through FAKE_MBROLA_LOG; each log entry holds one run's arguments after the program
// name.
class PipeRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log_ = scratch_.Path() + "/runs.log";
        ::setenv("FAKE_MBROLA_LOG", log_.c_str(), 1);
        database_ = testing::WriteFakeDatabase(scratch_);
    }
    // Unsetting the variable keeps a later test from writing to this test's log.
    void TearDown() override { ::unsetenv("FAKE_MBROLA_LOG"); }

    // settings_ is passed by reference, so a change made later in a test reaches the renderer's
    // next run.
    std::unique_ptr<PipeRenderer> Open(const std::string& database) {
        return PipeRenderer::Open(FakeMbrolaProgram(), database, settings_, error_);
    }

    // Every sample the renderer has, read in pieces of `piece`.
    static std::vector<int16_t> ReadAll(Renderer& renderer, int piece = 1000) {
        // Reads until Read returns 0; a piece size like 777 makes reads end in the middle of a
        // phoneme's samples.
        std::vector<int16_t> all;
        std::vector<int16_t> buffer(static_cast<size_t>(piece));
        int got = 0;
        while ((got = renderer.Read(buffer.data(), piece)) > 0)
            all.insert(all.end(), buffer.begin(), buffer.begin() + got);
        return all;
    }

    static std::vector<int16_t> Join(std::initializer_list<std::vector<int16_t>> parts) {
        std::vector<int16_t> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    platform::testing::ScratchFolder scratch_;
    std::string log_;
    std::string database_;
    RenderSettings settings_;
    std::string error_;
};

// Opening must run the program once with -i, take its output as the description, turn a refused
// database into "does not accept" plus the fake's last error line, and pass a spawn failure's
// system message through.
TEST_F(PipeRendererTest, OpeningChecksTheProgramAndTheDatabase) {
    auto renderer = Open(database_);
    ASSERT_TRUE(renderer) << error_;
    EXPECT_EQ(renderer->DatabaseInfo(), (std::vector<std::string>{"fake database", "_ a k z"}));
    EXPECT_EQ(renderer->SampleRate(), 16000);
    EXPECT_EQ(ReadRunLog(log_), (std::vector<std::string>{"-i " + database_ + " - -"}));

    EXPECT_FALSE(Open(scratch_.Write("other", "not a voice\n")));
    EXPECT_EQ(error_, FakeMbrolaProgram() + " does not accept " + scratch_.Path() +
                          "/other: Fatal error: cannot open the database " + scratch_.Path() +
                          "/other");

    EXPECT_FALSE(
        PipeRenderer::Open(scratch_.Path() + "/no-such-mbrola", database_, settings_, error_));
    EXPECT_NE(error_.find("No such file"), std::string::npos) << error_;
}

TEST_F(PipeRendererTest, AnUtteranceIsOneRunAndComesOutWhole) {
    auto renderer = Open(database_);
    ASSERT_TRUE(renderer);
    // The engine's lines end in CR LF; the program must never see the CR.
    for (const char* line : {";casa\r\n", "k 60 50 230\r\n", "a 116 80 230\r\n", "\r\n", "z 70\r\n",
                             "a 80 50 200\r\n"}) {
        ASSERT_TRUE(renderer->Write(line)) << renderer->LastError().text;
    }
    ASSERT_TRUE(renderer->Flush()) << renderer->LastError().text;
    EXPECT_EQ(ReadAll(*renderer, 777), Join({FakeSamples(3, 60), FakeSamples(2, 116),
                                             FakeSamples(4, 70), FakeSamples(2, 80)}));
    EXPECT_EQ(renderer->LastError().code, 0);

    // A second utterance must be a run of its own without -i, making three log entries with the
    // probe.
    ASSERT_TRUE(renderer->Write("_ 10\n"));
    ASSERT_TRUE(renderer->Flush());
    EXPECT_EQ(ReadAll(*renderer), FakeSamples(1, 10));
    EXPECT_EQ(ReadRunLog(log_).size(), 3u);  // the check and one run per utterance
    EXPECT_EQ(ReadRunLog(log_).back(), database_ + " - -");
}

// 400 lines of 100 ms at 16000 Hz give 400 × 1600 = 640000 samples, 1280000 bytes; Write must read
// output while it feeds input or the program would block on its full output.
TEST_F(PipeRendererTest, LongSpeechDoesNotBlockWhileNothingIsRead) {
    // Far more output than a pipe holds, written before anything is read.
    auto renderer = Open(database_);
    ASSERT_TRUE(renderer);
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(renderer->Write("a 100\n"));
    ASSERT_TRUE(renderer->Flush());
    EXPECT_EQ(ReadAll(*renderer, 16000).size(), 400u * 1600u);
}

TEST_F(PipeRendererTest, UnknownPhonemesFailUnlessErrorsAreOff) {
    auto renderer = Open(database_);
    ASSERT_TRUE(renderer);
    // An unknown phoneme does not fail the Write; it surfaces at the flush as MBR_ERROR_INPUT with
    // the fake's last error line.
    ASSERT_TRUE(renderer->Write("a 10\nq 10\na 10\n"));
    EXPECT_FALSE(renderer->Flush());
    EXPECT_EQ(renderer->LastError().code, MBR_ERROR_INPUT);
    EXPECT_EQ(renderer->LastError().text,
              FakeMbrolaProgram() + " failed: Fatal error: unknown phoneme q");
    // The samples of the first "a", made before the error, stay readable.
    EXPECT_EQ(ReadAll(*renderer), FakeSamples(2, 10));  // what came before the error

    renderer->Reset();
    EXPECT_EQ(renderer->LastError().code, 0);
    // Changed after Open and read through the reference: the next run gets -e and -v 2, as the log
    // shows.
    settings_.noError = true;
    settings_.volumeRatio = 2.0f;
    ASSERT_TRUE(renderer->Write("a 10\nq 10\na 10\n"));
    ASSERT_TRUE(renderer->Flush());
    EXPECT_EQ(ReadAll(*renderer),
              Join({FakeSamples(2, 10, 2.0), FakeSamples(0, 10), FakeSamples(2, 10, 2.0)}));
    EXPECT_EQ(ReadRunLog(log_).back(), "-e -v 2 " + database_ + " - -");
}

// Reset kills the run of "a 500"; nothing is readable, and a flush with no program running
// succeeds.
TEST_F(PipeRendererTest, ResetDropsTheUtterance) {
    auto renderer = Open(database_);
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(renderer->Write("a 500\n"));
    renderer->Reset();
    int16_t sample = 0;
    EXPECT_EQ(renderer->Read(&sample, 1), 0);
    ASSERT_TRUE(renderer->Flush());  // nothing running: nothing to end
    EXPECT_EQ(renderer->Read(&sample, 1), 0);
    ASSERT_TRUE(renderer->Write("k 1\n"));
    ASSERT_TRUE(renderer->Flush());
    EXPECT_EQ(ReadAll(*renderer), FakeSamples(3, 1));
}

TEST_F(PipeRendererTest, AProgramThatEndsEarlyIsAnError) {
    auto renderer = Open(database_);
    ASSERT_TRUE(renderer);
    // The fake ends at a line without a duration; what is written after finds no reader.
    ASSERT_TRUE(renderer->Write("a 10\nbad\n"));
    std::string more;
    for (int i = 0; i < 20000; ++i)
        more += "a 10\n";
    // Either the Write or the Flush may report the failure; either way the text must carry the
    // fake's own message.
    EXPECT_FALSE(renderer->Write(more) && renderer->Flush());
    EXPECT_NE(renderer->LastError().text.find("line 2: no duration"), std::string::npos)
        << renderer->LastError().text;
}

TEST_F(PipeRendererTest, ADatabaseNamedLikeAnOptionStaysAName) {
    // The database is named "-e" and the folder is changed to hold it, so the "./-e" argument
    // reaches that file.
    const std::string dashed = testing::WriteFakeDatabase(scratch_, "-e");
    ASSERT_EQ(::chdir(scratch_.Path().c_str()), 0);
    auto renderer = Open("-e");
    ASSERT_TRUE(renderer) << error_;
    EXPECT_EQ(ReadRunLog(log_).back(), "-i ./-e - -");
}

}  // namespace
}  // namespace mbrola
