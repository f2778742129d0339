// The engine top against an MBROLA library that records its calls, on the virtual backend:
// start-up and its failures, the order of the calls for a text, the pieces handed to the wave
// player, errors that reset MBROLA and go on, and speech written to a wave file.
#include "tts/tts_engine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/data_file.h"
#include "platform/testing/scratch_folder.h"
#include "platform/virtual/virtual_backend.h"
#include "tts/testing/library_files.h"
#include "tts/testing/texts.h"
#include "wave/wave_image.h"

namespace tts {
namespace {

using testing::U;
using testing::W;

// Both the test's own handle and binding_ load this same file, so the calls the engine makes land
// in the log that FakeLibrary reads back.
const std::string kFakeLibrary = testing::FakeLibraryFile("full");
// Real voice data from the source tree; SetUp copies the five files onto the scratch drive so that
// the engine reads them through drive C.
const std::string kVoiceFiles = std::string(DUPLORA_SOURCE_DIR) + "/voice/irematts/";

// A path as the system writes it (on Windows with backslashes only).
std::string Native(const std::string& path) {
    // On POSIX systems make_preferred leaves the path as it is, so only Windows runs see the
    // separators change.
    return std::filesystem::path(path).make_preferred().string();
}

// The fake library's own calls, reached through a handle of the test's own, which also keeps
// the fake's script and log alive while the engine loads and unloads it.
class FakeLibrary {
  public:
    FakeLibrary() : library_(kFakeLibrary) {}
    // Sets the fake's behaviour for the calls that follow: what its init returns (0 succeeds, the
    // failing start uses -1), how many samples each written line yields, how many one read hands
    // back at most, and the line, with its CR LF, after which lastError_MBR reports -2.
    void Reset(int init_result, int samples_per_line, int read_chunk = 0,
               const char* failing_line = nullptr) const {
        using ResetFn = void (*)(int, int, int, const char*);
        // The symbol is looked up on every call, and the cast must match the signature the fake
        // exports.
        reinterpret_cast<ResetFn>(library_.Symbol("fake_reset"))(init_result, samples_per_line,
                                                                 read_chunk, failing_line);
    }
    std::vector<std::string> Log() const {
        using LogFn = const char* (*)();
        std::vector<std::string> lines;
        std::string line;
        // The log is one NUL-terminated string of newline-ended entries; text after the last
        // newline is not returned, and an empty log gives no lines.
        for (const char* p = reinterpret_cast<LogFn>(library_.Symbol("fake_log"))(); *p; ++p) {
            if (*p == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += *p;
            }
        }
        return lines;
    }
    bool Loaded() const { return library_.Loaded(); }

  private:
    testing::LoadedLibrary library_;
};

class TtsEngineTest : public ::testing::Test {
  protected:
    // Each test starts from a fake whose init succeeds and which yields no samples, and from a
    // drive holding the data files and a placeholder br4 voice; a failed ASSERT here ends the test
    // before its body runs.
    void SetUp() override {
        ASSERT_TRUE(fake_.Loaded()) << kFakeLibrary;
        fake_.Reset(0, 0);
        for (const char* name : {"nrl", "exc", "abr", "pro", "dfn"}) {
            std::string bytes;
            ASSERT_TRUE(platform::ReadDataFile(kVoiceFiles + "portug." + name, bytes));
            drive_.Write(std::string("tarvel/irematts/portug.") + name, bytes);
        }
        // br4 is the voice that a start with no name resolves to when no registry names it, as
        // WithoutARegistryTheVoiceIsItsOwnPath expects.
        drive_.Write("tarvel/irematts/br4", "voice");
    }

    // Starts the engine with the shipped data files.
    bool Start(std::string_view voice = "") {
        // The DOS-style paths reach the scratch folder through paths_, which maps drive C to it.
        return engine_.TtsStart(
            voice, "C:\\tarvel\\irematts\\portug.nrl", "C:\\tarvel\\irematts\\portug.exc",
            "C:\\tarvel\\irematts\\portug.abr", "C:\\tarvel\\irematts\\portug.pro",
            "C:\\tarvel\\irematts\\portug.dfn");
    }

    // The log from `first` on, without the read calls that found nothing.
    std::vector<std::string> Calls(size_t first = 0) const {
        std::vector<std::string> calls;
        const std::vector<std::string> log = fake_.Log();
        for (size_t i = first; i < log.size(); ++i) {
            // Empty reads are dropped so that the expectations do not depend on how often the
            // engine polls MBROLA for samples; a read that returned data stays in the list.
            if (log[i].ends_with("-> 0") && log[i].starts_with("read_MBR")) continue;
            calls.push_back(log[i]);
        }
        return calls;
    }

    void Run(const std::function<void()>& program) {
        // A stalled run fails the test with the backend's explanation but still returns, so the
        // checks after Run go on.
        const platform::virt::RunResult result = vb_.Run(program);
        EXPECT_FALSE(result.stalled) << result.why;
    }

    // Byte lengths of the blocks that the virtual wave-out device received, in the order they were
    // written.
    std::vector<size_t> PlayedLengths() {
        std::vector<size_t> lengths;
        for (const platform::virt::PlayedBlock& block : vb_.WaveOut().Blocks())
            lengths.push_back(block.data.size());
        return lengths;
    }

    // Members are built in declaration order, each after those it takes references to (console_
    // needs vb_, player_ needs console_ and paths_, engine_ needs all of them), and destroyed in
    // reverse, so engine_ goes first and fake_ last; reordering them would hand out references to
    // members not yet built.
    FakeLibrary fake_;
    platform::virt::VirtualBackend vb_;
    console::Console console_{vb_.Host(), vb_.Window(), vb_.Tones()};
    platform::testing::ScratchFolder drive_;
    // Drive C of every program path is the scratch folder.
    platform::Paths paths_{{{'C', drive_.Path()}}};
    wave::WavePlayer player_{console_, vb_.WaveOut(), paths_};
    platform::Registry registry_{paths_};
    // This folder is never created, so voices come only from the scratch registry or from paths.
    MbrolaRegistry voices_{registry_, paths_, drive_.Path() + "/no-system-voices"};
    MbrolaBinding binding_{{kFakeLibrary}};
    std::vector<std::string> messages_;
    // Messages the engine reports while starting are collected here for the data-file tests.
    TtsEngine engine_{EngineParts{player_, paths_, voices_, binding_,
                                  [this](const std::string& m) { messages_.push_back(U(m)); }}};
};

TEST_F(TtsEngineTest, StartOpensTheVoiceTheRegistryNames) {
    SKIP_WHERE_THE_REGISTRY_IS_WINDOWS_OWN();
    // The registry file on the scratch drive names br4's database as C:\mbrola\br4\br4; the engine
    // hands init_MBR that file's place on the drive and sends only setNoError_MBR after it.
    drive_.Write("WINDOWS/REGISTRY.REG",
                 "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\br4]\n"
                 "@=\"C:\\\\mbrola\\\\br4\\\\br4\"\n");
    drive_.Write("mbrola/br4/br4", "voice");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init_MBR " + drive_.Path() + "/mbrola/br4/br4",
                                                 "setNoError_MBR 1"}));
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(engine_.FileMode());
}

TEST_F(TtsEngineTest, WithoutARegistryTheVoiceIsItsOwnPath) {
    // The program's own voice answers as installed; any other name is a path.
    ASSERT_TRUE(Start());
    EXPECT_EQ(Calls()[0], "init_MBR " + Native(drive_.Path() + "/tarvel/irematts/br4"));
    engine_.TtsClose();
    // The log still holds the first start's calls, so the second start is checked from its end.
    ASSERT_TRUE(Start("C:\\vozes\\pt1"));
    EXPECT_EQ(Calls().back(), "setNoError_MBR 1");
    EXPECT_EQ(Calls()[Calls().size() - 2], "init_MBR " + Native(drive_.Path() + "/vozes/pt1"));
}

TEST_F(TtsEngineTest, AVoiceMbrolaCannotOpenFailsTheStartAndUnloads) {
    // init_MBR returning -1 fails the start before any data file is read, so there is no start
    // error text and the library is unloaded.
    fake_.Reset(-1, 0);
    EXPECT_FALSE(Start());
    EXPECT_FALSE(binding_.Bound());
    EXPECT_EQ(engine_.StartError(), "");
    // A second engine bound to the fake's "lacking" build must fail to start as well; it has no
    // message callback.
    MbrolaBinding lacking{{testing::FakeLibraryFile("lacking")}};
    TtsEngine other(EngineParts{player_, paths_, voices_, lacking, {}});
    EXPECT_FALSE(other.TtsStart("", "a", "b", "c", "d", "e"));
}

TEST_F(TtsEngineTest, ABadDataFileNamesItsKind) {
    struct Case {
        const char* missing;
        const char* error;
        std::vector<std::string> messages;
    };
    // Only the missing prosody file also sends a message, and the .pro and .dfn failures share one
    // error text.
    const Case cases[] = {
        {"nrl", "Erro na base de dados de português", {}},
        {"exc", "Erro na base de dados de português", {}},
        {"abr", "Erro no arquivo de abreviaturas", {}},
        {"pro", "Erro no arquivo de prosódia", {"Configuração da prosódia não foi achada"}},
        {"dfn", "Erro no arquivo de prosódia", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        const std::string file = drive_.Path() + "/tarvel/irematts/portug." + c.missing;
        // The file is moved aside rather than deleted, so that the start below and the next case
        // find it again.
        std::filesystem::rename(file, file + ".away");
        messages_.clear();
        EXPECT_FALSE(Start());
        EXPECT_EQ(U(engine_.StartError()), c.error);
        EXPECT_EQ(messages_, c.messages);
        std::filesystem::rename(file + ".away", file);
        // MBROLA stays open after such a failure; a new start reloads everything.
        EXPECT_TRUE(binding_.Bound());
        // With the file back the start succeeds, and it is closed so that each case begins
        // unstarted.
        EXPECT_TRUE(Start());
        engine_.TtsClose();
    }
}

TEST_F(TtsEngineTest, EmptyTextSendsNothing) {
    ASSERT_TRUE(Start());
    const size_t started = fake_.Log().size();
    Run([&] {
        // Whitespace alone counts as empty text: TtsSpeak succeeds without resetting MBROLA or
        // playing anything.
        EXPECT_TRUE(engine_.TtsSpeak(""));
        EXPECT_TRUE(engine_.TtsSpeak(" \t\r\n "));
    });
    EXPECT_EQ(Calls(started), std::vector<std::string>{});
    EXPECT_TRUE(vb_.WaveOut().Blocks().empty());
}

TEST_F(TtsEngineTest, LinesGoOutInOrderEmptyOnesSkippedButTheLast) {
    ASSERT_TRUE(Start());
    const size_t started = fake_.Log().size();
    // The empty line in the middle is dropped, but the trailing one is written as a bare CR LF;
    // each write is checked with lastError_MBR, between reset_MBR first and flush_MBR last.
    Run([&] { EXPECT_TRUE(engine_.TtsSpeakLines({";casa", "k 60", "", "a 116 80 230", ""})); });
    EXPECT_EQ(Calls(started),
              (std::vector<std::string>{"reset_MBR", "write_MBR ;casa\\r\\n", "lastError_MBR -> 0",
                                        "write_MBR k 60\\r\\n", "lastError_MBR -> 0",
                                        "write_MBR a 116 80 230\\r\\n", "lastError_MBR -> 0",
                                        "write_MBR \\r\\n", "lastError_MBR -> 0", "flush_MBR"}));
}

TEST_F(TtsEngineTest, ShortSpeechIsPaddedTo256Bytes) {
    // Ten samples a line: two lines give 20 16-bit samples, 40 bytes, below the 256-byte minimum
    // block.
    fake_.Reset(0, 10);
    ASSERT_TRUE(Start());
    Run([&] {
        EXPECT_TRUE(engine_.TtsSpeakLines({"a 10", "_ 10"}));
        while (engine_.TtsIsBusy())
            console_.WaitMessage();
    });
    ASSERT_EQ(PlayedLengths(), std::vector<size_t>{256});
    const platform::virt::PlayedBlock& block = vb_.WaveOut().Blocks()[0];
    EXPECT_EQ(block.format, (platform::WaveFormat{16000, 16, 1}));
    const std::vector<uint8_t>& data = block.data;
    EXPECT_EQ(data[0], 1);   // the first line's samples
    EXPECT_EQ(data[20], 2);  // the second line's
    // Bytes 40 to 255 are the padding after the 20 samples of 2 bytes, and they hold zero, the
    // silence of 16-bit sound.
    for (size_t i = 40; i < data.size(); ++i)
        ASSERT_EQ(data[i], 0) << i;
}

TEST_F(TtsEngineTest, PlaysStartOnceSixteenThousandBytesWouldBeReached) {
    // 3 000 samples a line, read back at most 2 000 at a time: 4 000 and 2 000 bytes a line.
    fake_.Reset(0, 3000, 2000);
    ASSERT_TRUE(Start());
    Run([&] {
        EXPECT_TRUE(engine_.TtsSpeakLines({"a 1", "a 2", "a 3", "a 4", "a 5"}));
        while (engine_.TtsIsBusy())
            console_.WaitMessage();
    });
    // 6 000 bytes a line: 12 000 collected when the third line's first 4 000 would reach 16 000,
    // and again at the fifth line; the rest at the end.
    EXPECT_EQ(PlayedLengths(), (std::vector<size_t>{12000, 12000, 6000}));
    // Halving each block's length checks that nothing was lost or doubled: 30 000 bytes are 15 000
    // samples, 3 000 for each of the five lines.
    size_t samples = 0;
    for (size_t length : PlayedLengths())
        samples += length / 2;
    EXPECT_EQ(samples, 5u * 3000u);
}

TEST_F(TtsEngineTest, AnMbrolaErrorResetsAndTheRestIsStillSent) {
    // The fake fails on the line "x 10" with its CR LF, and lastError_MBR then gives -2.
    fake_.Reset(0, 0, 0, "x 10\r\n");
    ASSERT_TRUE(Start());
    const size_t started = fake_.Log().size();
    // The failed line makes TtsSpeakLines return false, yet the engine resets MBROLA and still
    // writes and flushes the third line.
    Run([&] { EXPECT_FALSE(engine_.TtsSpeakLines({"a 10", "x 10", "a 10"})); });
    EXPECT_EQ(Calls(started), (std::vector<std::string>{
                                  "reset_MBR", "write_MBR a 10\\r\\n", "lastError_MBR -> 0",
                                  "write_MBR x 10\\r\\n", "lastError_MBR -> -2", "reset_MBR",
                                  "write_MBR a 10\\r\\n", "lastError_MBR -> 0", "flush_MBR"}));
}

TEST_F(TtsEngineTest, TheSpeedModesAreOffWhileSpeakingAndComeBack) {
    fake_.Reset(0, 100);
    ASSERT_TRUE(Start());
    // With both modes on, a 16-bit mono buffer would go out at 24 000 Hz (16 000 × 3 / 2) and as
    // 8-bit sound; the engine keeps them off for its own speech and sets them back afterwards.
    player_.rateBoost = true;
    player_.periodDrop = true;
    Run([&] { engine_.TtsSpeakLines({"a 10"}); });
    EXPECT_TRUE(player_.rateBoost);
    EXPECT_TRUE(player_.periodDrop);
    // 100 samples are 200 bytes, padded to one 256-byte block.
    ASSERT_EQ(PlayedLengths(), std::vector<size_t>{256});
    EXPECT_EQ(vb_.WaveOut().Blocks()[0].format.rate, 16000u);  // not sped up
}

TEST_F(TtsEngineTest, AWholeTextThroughTheStages) {
    fake_.Reset(0, 1);
    ASSERT_TRUE(Start());
    const size_t started = fake_.Log().size();
    Run([&] { EXPECT_TRUE(engine_.TtsSpeak("casa")); });
    std::vector<std::string> writes;
    for (const std::string& call : Calls(started)) {
        // substr(10) drops the "write_MBR " prefix with its space.
        if (call.starts_with("write_MBR ")) writes.push_back(U(call.substr(10)));
    }
    // The comment of the sentence boundary, its pause, the word's comment and its phonemes, the
    // final pause; every written line ends in CR LF.
    ASSERT_GE(writes.size(), 7u);
    EXPECT_EQ(writes[0], ";\\r\\n");
    EXPECT_TRUE(writes[1].starts_with("_ ")) << writes[1];
    EXPECT_EQ(writes[2], ";casa\\r\\n");
    EXPECT_TRUE(writes[3].starts_with("k ")) << writes[3];
    EXPECT_TRUE(writes[4].starts_with("a ")) << writes[4];
    EXPECT_TRUE(writes.back().starts_with("_ ")) << writes.back();
    for (const std::string& write : writes)
        EXPECT_TRUE(write.ends_with("\\r\\n")) << write;
    EXPECT_EQ(Calls(started)[Calls(started).size() - 2], "flush_MBR");
}

TEST_F(TtsEngineTest, FileModeWritesAWaveWhoseLengthIsTheSound) {
    // 500 samples a line, read back 333 at a time; four lines in all give 2 000 samples, 4 000
    // bytes after the 44-byte header.
    fake_.Reset(0, 500, 333);
    engine_.TtsSetOutputFile("C:\\fala.wav");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(engine_.FileMode());
    Run([&] {
        EXPECT_TRUE(engine_.TtsSpeakLines({"a 1", "a 2", "a 3"}));
        // In file mode the engine is not busy once TtsSpeakLines returns, and the stop between the
        // texts leaves the file open for the second one.
        EXPECT_FALSE(engine_.TtsIsBusy());
        engine_.TtsStop();
        EXPECT_TRUE(engine_.TtsSpeakLines({"a 4"}));
    });
    engine_.TtsClose();
    EXPECT_TRUE(vb_.WaveOut().Blocks().empty());
    std::string bytes;
    ASSERT_TRUE(platform::ReadDataFile(drive_.Path() + "/fala.wav", bytes));
    ASSERT_EQ(bytes.size(), 44u + 4u * 1000u);
    const auto* image = reinterpret_cast<const uint8_t*>(bytes.data());
    // The RIFF size is the file less its first eight bytes, 4 036; the byte rate of 32 000 is 16
    // 000 Hz times two bytes a sample.
    EXPECT_EQ(wave::ReadLe32(image + 4), bytes.size() - 8);
    EXPECT_EQ(wave::ReadLe32(image + 40), 4000u);
    EXPECT_EQ(wave::ReadLe16(image + 32), 2);  // block align
    EXPECT_EQ(wave::ReadLe32(image + 28), 32000u);
    const auto view = wave::ParseWaveImage(image, bytes.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->rate, 16000u);
    EXPECT_EQ(view->bits, 16);
    EXPECT_EQ(view->length, 4000u);
    EXPECT_EQ(image[44], 1);
    // Byte 2 000 is sample 1 000, the first of the third line.
    EXPECT_EQ(image[44 + 2000], 3);
    EXPECT_EQ(image[44 + 3000], 1);  // the second text, counted from its own reset
}

TEST_F(TtsEngineTest, AnOutputFileThatCannotBeMadeFailsTheStart) {
    // The folder does not exist on the scratch drive, so the file cannot be created and file mode
    // stays off.
    engine_.TtsSetOutputFile("C:\\no\\such\\folder\\fala.wav");
    EXPECT_FALSE(Start());
    EXPECT_FALSE(engine_.FileMode());
}

TEST_F(TtsEngineTest, CloseEndsMbrolaAndUnloads) {
    ASSERT_TRUE(Start());
    engine_.TtsClose();
    EXPECT_EQ(Calls().back(), "close_MBR");
    EXPECT_FALSE(binding_.Bound());
    engine_.TtsClose();  // a second close does nothing more
    EXPECT_EQ(Calls().back(), "close_MBR");
}

TEST(WaveHeaderTest, FieldsOfTheEnginesFormat) {
    uint8_t header[44];
    // The arguments go in as rate, bits, data length and channels: 1 000 data bytes give a RIFF
    // size of 1 036, and 16 000 Hz mono 16-bit gives a byte rate of 32 000 with block align 2.
    BuildWaveHeader(header, 16000, 16, 1000, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 4), "RIFF");
    EXPECT_EQ(wave::ReadLe32(header + 4), 1036u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 8), 8), "WAVEfmt ");
    EXPECT_EQ(wave::ReadLe32(header + 16), 16u);
    EXPECT_EQ(wave::ReadLe16(header + 20), 1);
    EXPECT_EQ(wave::ReadLe16(header + 22), 1);
    EXPECT_EQ(wave::ReadLe32(header + 24), 16000u);
    EXPECT_EQ(wave::ReadLe32(header + 28), 32000u);
    EXPECT_EQ(wave::ReadLe16(header + 32), 2);
    EXPECT_EQ(wave::ReadLe16(header + 34), 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 36), 4), "data");
    EXPECT_EQ(wave::ReadLe32(header + 40), 1000u);
}

}  // namespace
}  // namespace tts
