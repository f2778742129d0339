// The wave player on the virtual backend: block rules, device opening and formats, the two
// speech-rate modes, .wav files of every shape, keys that stop the sound, and the message shown
// when the device will not release a block.
#include "wave/wave_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"
#include "platform/virtual/virtual_backend.h"
#include "wave/wave_image.h"

namespace wave {
namespace {

using platform::WaveFormat;
using platform::virt::PlayedBlock;
using platform::virt::RunResult;
using platform::virt::VirtualBackend;

// The bytes of a .wav file, written field by field.
struct WavBytes {
    // The file grows in write order. Each helper appends its field and returns *this, so a whole
    // file can be spelled as one chain.
    std::vector<uint8_t> bytes;
    // Text adds the characters with no length or terminator, so a chunk ID is exactly the four
    // characters passed.
    WavBytes& Text(std::string_view text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Writes the value low byte first, the order RIFF fields use: U16(0x0102) appends 02 01.
    WavBytes& U16(uint16_t v) {
        for (int i = 0; i < 2; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Low byte first as well: U32(300) appends 2C 01 00 00.
    WavBytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Fill gives the body of a data or padding chunk: `count` copies of `value`.
    WavBytes& Fill(size_t count, uint8_t value) {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    // "fmt " chunk of `size` bytes whose first 16 describe the format.
    WavBytes& Format(WaveFormat f, uint32_t size = 16) {
        // The format tag is 1, PCM, followed by channels and sample rate.
        Text("fmt ").U32(size).U16(1).U16(f.channels).U32(f.rate);
        // The byte rate is rate × channels × bits / 8 and the block align is channels × bits / 8.
        // For {11025, 8, 1} both follow from that: 11025 and 1.
        U32(f.rate * f.channels * f.bits / 8).U16(static_cast<uint16_t>(f.channels * f.bits / 8));
        U16(f.bits);
        // Bytes past the 16 format bytes are zeros, so Format(f, 70000) gives a 70000-byte chunk
        // body.
        return Fill(size - 16, 0);
    }
};

// The RIFF size stays 0. Cases that play with this header show the player does not rely on that
// field.
WavBytes Riff() {
    return WavBytes().Text("RIFF").U32(0).Text("WAVE");
}

class WavePlayerTest : public ::testing::Test {
  protected:
    // Drive C: is mapped to the scratch folder, so a name from WriteFile opens the bytes it wrote.
    // The player gets the virtual backend's wave-out device.
    WavePlayerTest() {
        paths_ =
            std::make_unique<platform::Paths>(std::map<char, std::string>{{'C', drive_.Path()}});
        player_ = std::make_unique<WavePlayer>(console_, vb_.WaveOut(), *paths_);
    }

    // Writes a file on drive C: and gives its Windows name.
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Each call replaces the file of that name, so loops can reuse one name across cases.
        drive_.Write(name, std::string(bytes.begin(), bytes.end()));
        return "C:\\" + name;
    }

    // Runs `program` on the virtual clock; a stall fails the test.
    void Run(const std::function<void()>& program) {
        // A stall means the virtual clock could advance no further while the program still waited,
        // for example on a key that was never scripted.
        const RunResult result = vb_.Run(program);
        EXPECT_FALSE(result.stalled) << result.why;
    }

    // Polls IsPlaying and pumps messages between polls. The long-sound case shows that this poll
    // releases finished blocks and closes a drained device.
    void WaitForEnd() {
        while (player_->IsPlaying())
            console_.WaitMessage();
    }

    // Every block handed to the device since the last ClearRecord, with its number, format, timing
    // and whether it was cut.
    const std::vector<PlayedBlock>& Blocks() { return vb_.WaveOut().Blocks(); }

    // Reduces the record to byte counts, so a case can compare its piece sizes with one vector.
    std::vector<uint32_t> BlockLengths() {
        std::vector<uint32_t> lengths;
        for (const PlayedBlock& b : Blocks())
            lengths.push_back(static_cast<uint32_t>(b.data.size()));
        return lengths;
    }

    // Members are built in declaration order. vb_ must come before console_, whose initializer
    // uses it, and drive_ before paths_ and player_, which the constructor builds from
    // drive_.Path().
    VirtualBackend vb_;
    console::Console console_{vb_.Host(), vb_.Window(), vb_.Tones()};
    platform::testing::ScratchFolder drive_;
    std::unique_ptr<platform::Paths> paths_;
    std::unique_ptr<WavePlayer> player_;
};

// length is the sound handed to PlayBuffer. deviceLength is the block the device receives: length
// raised to the 256-byte minimum, or equal to length when that is already 256 or more.
struct BlockCase {
    const char* name;
    uint16_t bits;
    uint16_t channels;
    uint32_t length;
    uint32_t deviceLength;
    uint8_t lastDataByte;  // what the last byte of the sound becomes
    uint8_t padding;       // what fills the block after the sound
};

// By the table, 8-bit blocks pad with 0x80 and 16-bit blocks pad with 0. In every 8-bit mono block
// shorter than 65534, the last sound byte becomes 0x80. The full 65534 block, and the stereo and
// 16-bit blocks, keep theirs.
TEST_F(WavePlayerTest, BlocksFollowTheLengthAndPaddingRules) {
    const std::vector<BlockCase> cases = {
        {"8-bit mono, short", 8, 1, 100, 256, 0x80, 0x80},
        {"8-bit mono, one full block", 8, 1, 65534, 65534, 0x10, 0},
        {"8-bit mono, one byte short", 8, 1, 65533, 65533, 0x80, 0},
        {"8-bit mono, exactly 256", 8, 1, 256, 256, 0x80, 0},
        {"16-bit mono, short", 16, 1, 100, 256, 0x10, 0x00},
        {"8-bit stereo, short", 8, 2, 100, 256, 0x10, 0x80},
        {"16-bit stereo, short", 16, 2, 100, 256, 0x10, 0x00},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the record keeps each case's single block at index 0.
        vb_.WaveOut().ClearRecord();
        const std::vector<uint8_t> sound(c.length, 0x10);
        Run([&] {
            EXPECT_EQ(player_->PlayBuffer(sound.data(), c.length, 11025, c.bits, c.channels), 0);
            WaitForEnd();
        });
        ASSERT_EQ(Blocks().size(), 1u);
        const std::vector<uint8_t>& sent = Blocks()[0].data;
        ASSERT_EQ(sent.size(), c.deviceLength);
        EXPECT_EQ(sent[0], 0x10);
        // The byte before the last is checked unchanged, so only the final sound byte can be
        // rewritten.
        EXPECT_EQ(sent[c.length - 2], 0x10);
        EXPECT_EQ(sent[c.length - 1], c.lastDataByte);
        // When length equals deviceLength this loop is empty: the block has no padding.
        for (uint32_t i = c.length; i < c.deviceLength; ++i)
            ASSERT_EQ(sent[i], c.padding) << i;
    }
}

// 5 × 65534 + 1000 bytes fills five full blocks and leaves 1000, which is above the minimum and so
// is not padded.
TEST_F(WavePlayerTest, LongSoundGoesOutInFullBlocksInRotation) {
    const std::vector<uint8_t> sound(5 * 65534 + 1000, 0x10);
    Run([&] {
        EXPECT_EQ(
            player_->PlayBuffer(sound.data(), static_cast<uint32_t>(sound.size()), 22050, 8, 1), 0);
        WaitForEnd();
    });
    EXPECT_EQ(BlockLengths(), (std::vector<uint32_t>{65534, 65534, 65534, 65534, 65534, 1000}));
    std::vector<uint32_t> numbers;
    for (const PlayedBlock& b : Blocks())
        numbers.push_back(b.block);
    // Block numbers run 1 to 4 and wrap, so the fifth and sixth pieces reuse blocks 1 and 2 once
    // the device has given them back.
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 3, 4, 1, 2}));
    EXPECT_EQ(player_->QueuedBlocks(), 0);
    EXPECT_FALSE(vb_.WaveOut().IsOpen()) << "a drained device is closed by the poll";
    // Nothing was cut: the player waited for free blocks instead of dropping sound.
    for (const PlayedBlock& b : Blocks())
        EXPECT_FALSE(b.cut);
}

// A zero length with a null pointer still opens the device and returns 0, but nothing is queued
// and nothing is read.
TEST_F(WavePlayerTest, EmptyBufferOnlyOpensTheDevice) {
    Run([&] { EXPECT_EQ(player_->PlayBuffer(nullptr, 0, 11025, 8, 1), 0); });
    EXPECT_TRUE(vb_.WaveOut().IsOpen());
    EXPECT_TRUE(Blocks().empty());
}

// code is what the device's open returns, failures how many opens return it, result what
// PlayBuffer is expected to return, attempts the opens made, waitedMs the virtual time spent.
struct OpenCase {
    const char* name;
    int code;
    int failures;
    int result;
    int attempts;
    uint64_t waitedMs;
};

// Worked numbers: three failures give four attempts with three 100 ms waits, 300 ms. "Never free"
// stops after 100 attempts, 99 waits or 9900 ms, and returns the busy code. No driver returns at
// once.
TEST_F(WavePlayerTest, DeviceInUseIsRetriedEvery100Ms) {
    const std::vector<OpenCase> cases = {
        {"free after three tries", platform::kMmAllocated, 3, 0, 4, 300},
        {"never free", platform::kMmAllocated, 1000, platform::kMmAllocated, 100, 9900},
        {"no driver: no retry", platform::kMmNoDriver, 1, platform::kMmNoDriver, 1, 0},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh backend per case starts the clock and the open counters at zero.
        VirtualBackend vb;
        console::Console console(vb.Host(), vb.Window(), vb.Tones());
        WavePlayer player(console, vb.WaveOut(), *paths_);
        vb.WaveOut().FailOpen(c.code, c.failures);
        const std::vector<uint8_t> sound(1000, 0x10);
        vb.Run([&] {
            const uint64_t start = vb.NowMs();
            EXPECT_EQ(player.PlayBuffer(sound.data(), 1000, 11025, 8, 1), c.result);
            EXPECT_EQ(vb.NowMs() - start, c.waitedMs);
        });
        EXPECT_EQ(vb.WaveOut().OpenAttempts(), c.attempts);
        // The device gets one 1000-byte block only when the open finally succeeded.
        EXPECT_EQ(vb.WaveOut().Blocks().size(), c.result == 0 ? 1u : 0u);
    }
}

// Both calls return at virtual time 0. The second block starts exactly when the first ends, and
// the device is opened only once.
TEST_F(WavePlayerTest, SameFormatQueuesBehindWithoutClosing) {
    const std::vector<uint8_t> sound(11025, 0x10);  // one second each
    Run([&] {
        player_->PlayBuffer(sound.data(), 11025, 11025, 8, 1);
        player_->PlayBuffer(sound.data(), 11025, 11025, 8, 1);
        EXPECT_EQ(vb_.NowMs(), 0u) << "both are queued at once";
        WaitForEnd();
    });
    ASSERT_EQ(Blocks().size(), 2u);
    EXPECT_EQ(vb_.WaveOut().Opens(), 1);
    EXPECT_EQ(Blocks()[1].startUs, Blocks()[0].endUs);
    EXPECT_FALSE(Blocks()[0].cut);
}

// The second call asks for 16 bits. PlayBuffer waits until the first second of sound has played,
// then opens the device again, so there are two opens. 11024 keeps the 16-bit length a whole
// number of samples.
TEST_F(WavePlayerTest, AnotherFormatWaitsForTheQueuedSound) {
    const std::vector<uint8_t> sound(11025, 0x10);
    Run([&] {
        player_->PlayBuffer(sound.data(), 11025, 11025, 8, 1);
        player_->PlayBuffer(sound.data(), 11024, 11025, 16, 1);
        EXPECT_GE(vb_.NowMs(), 1000u) << "the first sound has played before the second opens";
        WaitForEnd();
    });
    ASSERT_EQ(Blocks().size(), 2u);
    EXPECT_FALSE(Blocks()[0].cut);
    EXPECT_EQ(Blocks()[0].format, (WaveFormat{11025, 8, 1}));
    EXPECT_EQ(Blocks()[1].format, (WaveFormat{11025, 16, 1}));
    EXPECT_EQ(vb_.WaveOut().Opens(), 2);
}

// The boosted rate is rate × 3 / 2 in whole numbers: 11025 gives 16537 (16537.5 truncated), 22050
// gives 33075, and 1 stays 1.
TEST_F(WavePlayerTest, RateBoostRunsTheDeviceHalfAgainAsFast) {
    const std::vector<std::pair<uint32_t, uint32_t>> rates = {
        {11025, 16537}, {16000, 24000}, {22050, 33075}, {1, 1}};
    player_->rateBoost = true;
    for (const auto& [rate, boosted] : rates) {
        vb_.WaveOut().ClearRecord();
        const std::vector<uint8_t> sound(300, 0x10);
        Run([&] {
            player_->PlayBuffer(sound.data(), 300, rate, 8, 1);
            WaitForEnd();
        });
        ASSERT_EQ(Blocks().size(), 1u);
        EXPECT_EQ(Blocks()[0].format.rate, boosted) << rate;
    }
}

// Period dropping changes 16-bit mono into 8-bit mono, but 16-bit stereo reaches the device
// untouched.
TEST_F(WavePlayerTest, PeriodDropPlaysMono16BitAs8BitAndLeavesStereoAlone) {
    player_->periodDrop = true;
    // Multiples of 7 make each byte differ from its neighbours, so a swapped or shifted byte would
    // show.
    std::vector<uint8_t> mono(1000);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> original = mono;
    Run([&] {
        player_->PlayBuffer(mono.data(), 1000, 11025, 16, 1);
        WaitForEnd();
    });
    ASSERT_EQ(Blocks().size(), 1u);
    EXPECT_EQ(Blocks()[0].format, (WaveFormat{11025, 8, 1}));
    // 500 samples are too few to cut: each is its high byte, made unsigned.
    for (size_t i = 0; i < 499; ++i)
        ASSERT_EQ(Blocks()[0].data[i], original[2 * i + 1] ^ 0x80);
    // The conversion works on a copy, so the caller's buffer still matches its saved original.
    EXPECT_EQ(mono, original) << "the caller's sound is not rewritten";

    vb_.WaveOut().ClearRecord();
    Run([&] {
        player_->PlayBuffer(mono.data(), 1000, 11025, 16, 2);
        WaitForEnd();
    });
    ASSERT_EQ(Blocks().size(), 1u);
    EXPECT_EQ(Blocks()[0].format, (WaveFormat{11025, 16, 2}));
    EXPECT_EQ(Blocks()[0].data, original);
}

// The key arrives at 500 ms during the first block. The next poll stops playback: that block is
// marked cut, the device is closed and nothing stays queued. The key is left for the caller to
// read.
TEST_F(WavePlayerTest, KeyDuringPlaybackStopsAtTheNextPollAndStaysQueued) {
    const std::vector<uint8_t> sound(3 * 11025, 0x10);  // three seconds
    vb_.Script().AfterMs(500).Type("a");
    Run([&] {
        player_->PlayBuffer(sound.data(), static_cast<uint32_t>(sound.size()), 11025, 8, 1);
        WaitForEnd();
        EXPECT_LT(vb_.NowMs(), 1000u);
        EXPECT_TRUE(console_.KeyWaiting());
        EXPECT_EQ(console_.GetKey(), 'a');
    });
    ASSERT_EQ(Blocks().size(), 1u);
    EXPECT_TRUE(Blocks()[0].cut);
    EXPECT_FALSE(vb_.WaveOut().IsOpen());
    EXPECT_EQ(player_->QueuedBlocks(), 0);
}

// Eight full blocks exceed the four the device can hold. After four are queued, PlayBuffer waits
// for a free one, and each lasts about 5.9 s. The key at 2000 ms ends that wait, the call returns
// 0 at once, and the last four pieces are never sent.
TEST_F(WavePlayerTest, KeyWhileWaitingForAFreeBlockEndsPlayBuffer) {
    const std::vector<uint8_t> sound(8 * 65534, 0x10);  // about 48 s at 11 025 Hz
    vb_.Script().AfterMs(2000).Type("x");
    Run([&] {
        EXPECT_EQ(
            player_->PlayBuffer(sound.data(), static_cast<uint32_t>(sound.size()), 11025, 8, 1), 0);
        EXPECT_LT(vb_.NowMs(), 2100u);
        EXPECT_FALSE(player_->IsPlaying());
        EXPECT_EQ(console_.GetKey(), 'x');
    });
    EXPECT_EQ(Blocks().size(), 4u);
}

// Pieces are at most 65534 bytes and never leave a tail under 256. For 65600 a full block would
// leave 66, so the first piece is 65278 (65534 − 256), leaving 322. 65790 leaves exactly 256, so
// it goes as a full block. 100 is padded to 256.
TEST_F(WavePlayerTest, FilePlaysInPiecesThatAreNeverTiny) {
    const std::vector<std::pair<uint32_t, std::vector<uint32_t>>> cases = {
        {65600, {65278, 322}},
        {65534, {65534}},
        {65535, {65278, 257}},
        {65790, {65534, 256}},
        {200000, {65534, 65534, 65534, 3398}},
        {100, {256}},
    };
    for (const auto& [size, pieces] : cases) {
        vb_.WaveOut().ClearRecord();
        const std::string name =
            WriteFile("piece.wav",
                      Riff().Format({11025, 8, 1}).Text("data").U32(size).Fill(size, 0x10).bytes);
        Run([&] { EXPECT_EQ(player_->PlayWaveFile(name), 0); });
        EXPECT_EQ(BlockLengths(), pieces) << size;
        // PlayWaveFile waits for the sound itself, so the device is idle when it returns.
        EXPECT_FALSE(vb_.WaveOut().IsPlaying()) << "returns once the sound has ended";
    }
}

// result is PlayWaveFile's return value.
struct FileCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;
    uint32_t played;  // bytes of sound handed to the device
};

// Chunk IDs match in any letter case. Unknown chunks are skipped, even past the scratch size. The
// odd 5-byte LIST is followed directly by the next chunk, with no pad byte. Short data still plays
// what exists but returns -1. A data size of 0xFFFFFFF0 plays nothing and returns 0.
TEST_F(WavePlayerTest, FilesOfEveryShape) {
    const WaveFormat f{11025, 8, 1};
    const std::vector<FileCase> cases = {
        {"canonical", Riff().Format(f).Text("data").U32(300).Fill(300, 0x10).bytes, 0, 300},
        {"names in any case",
         WavBytes()
             .Text("riff")
             .U32(0)
             .Text("WAVE")
             .Text("FMT ")
             .U32(16)
             .U16(1)
             .U16(1)
             .U32(11025)
             .U32(11025)
             .U16(1)
             .U16(8)
             .Text("DaTa")
             .U32(300)
             .Fill(300, 0x10)
             .bytes,
         0, 300},
        {"other chunks before the data",
         Riff()
             .Format(f)
             .Text("LIST")
             .U32(5)
             .Fill(5, 1)
             .Text("fact")
             .U32(4)
             .U32(9)
             .Text("data")
             .U32(300)
             .Fill(300, 0x10)
             .bytes,
         0, 300},
        {"format chunk larger than the scratch buffer",
         Riff().Format(f, 70000).Text("data").U32(300).Fill(300, 0x10).bytes, 0, 300},
        {"chunk larger than the scratch buffer",
         Riff()
             .Format(f)
             .Text("junk")
             .U32(100000)
             .Fill(100000, 7)
             .Text("data")
             .U32(300)
             .Fill(300, 0x10)
             .bytes,
         0, 300},
        {"data ends early", Riff().Format(f).Text("data").U32(1000).Fill(300, 0x10).bytes, -1, 300},
        {"empty data", Riff().Format(f).Text("data").U32(0).bytes, 0, 0},
        {"negative data size", Riff().Format(f).Text("data").U32(0xFFFFFFF0).Fill(300, 1).bytes, 0,
         0},
        {"no data chunk", Riff().Format(f).Text("LIST").U32(4).Fill(4, 0).bytes, -1, 0},
        {"chunk runs past the end", Riff().Format(f).Text("LIST").U32(0x7FFFFFFF).Fill(10, 0).bytes,
         -1, 0},
        {"not RIFF",
         WavBytes()
             .Text("RIFX")
             .U32(0)
             .Text("WAVE")
             .Format(f)
             .Text("data")
             .U32(300)
             .Fill(300, 1)
             .bytes,
         -1, 0},
        {"no format chunk", Riff().Text("data").U32(300).Fill(300, 1).bytes, -1, 0},
        {"format chunk too short",
         Riff().Text("fmt ").U32(8).Fill(8, 1).Text("data").U32(300).Fill(300, 1).bytes, -1, 0},
        {"format chunk cut off", Riff().Text("fmt ").U32(16).Fill(6, 1).bytes, -1, 0},
        {"header only", WavBytes().Text("RIFF").U32(0).bytes, -1, 0},
        {"empty file", {}, -1, 0},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        vb_.WaveOut().ClearRecord();
        const std::string name = WriteFile("shape.wav", c.bytes);
        Run([&] { EXPECT_EQ(player_->PlayWaveFile(name), c.result); });
        uint32_t played = 0;
        for (const PlayedBlock& b : Blocks())
            played += static_cast<uint32_t>(b.data.size());
        // Any sound sent is raised to the 256-byte device minimum, so 300 stays 300 and smaller
        // sizes would count as 256.
        EXPECT_EQ(played, c.played == 0 ? 0 : std::max<uint32_t>(c.played, 256));
        // Only a played file has a block whose format can be checked.
        if (c.played > 0) {
            EXPECT_EQ(Blocks()[0].format, f);
        }
    }
}

// A missing file, an unmapped drive letter and an empty name all return -1 before any attempt to
// open the device.
TEST_F(WavePlayerTest, MissingFileLeavesTheDeviceAlone) {
    Run([&] {
        EXPECT_EQ(player_->PlayWaveFile("C:\\nada\\falta.wav"), -1);
        EXPECT_EQ(player_->PlayWaveFile("Q:\\unmapped.wav"), -1);
        EXPECT_EQ(player_->PlayWaveFile(""), -1);
    });
    EXPECT_EQ(vb_.WaveOut().OpenAttempts(), 0);
}

// A named pipe or a folder by the name of a sound is a missing file: nothing waits for a
// writer that never comes.
TEST_F(WavePlayerTest, PipeOrFolderPlaysAsAMissingFile) {
    // Both names exist on the drive but are not regular files. Each must return -1 without
    // blocking and without touching the device.
    drive_.MakePipe("pipe.wav");
    drive_.MakeFolder("folder.wav");
    Run([&] {
        EXPECT_EQ(player_->PlayWaveFile("C:\\pipe.wav"), -1);
        EXPECT_EQ(player_->PlayWaveFile("C:\\folder.wav"), -1);
    });
    EXPECT_EQ(vb_.WaveOut().OpenAttempts(), 0);
}

// The file is well formed but the open fails once with kMmNoMem. That code is returned unchanged
// and no block is queued.
TEST_F(WavePlayerTest, FileFormatTheDeviceRefusesGivesItsCode) {
    const std::string name = WriteFile(
        "busy.wav", Riff().Format({11025, 8, 1}).Text("data").U32(300).Fill(300, 1).bytes);
    vb_.WaveOut().FailOpen(platform::kMmNoMem, 1);
    Run([&] { EXPECT_EQ(player_->PlayWaveFile(name), platform::kMmNoMem); });
    EXPECT_TRUE(Blocks().empty());
}

// A key already waiting makes PlayWaveFile return 0 without opening the device. The key itself
// stays unread.
TEST_F(WavePlayerTest, WaitingKeyMakesAFileSilent) {
    const std::string name =
        WriteFile("key.wav", Riff().Format({11025, 8, 1}).Text("data").U32(300).Fill(300, 1).bytes);
    vb_.Script().Type("z");
    Run([&] {
        // Waits until the scripted key has actually arrived before playing.
        while (!console_.KeyWaiting())
            console_.WaitMessage();
        EXPECT_EQ(player_->PlayWaveFile(name), 0);
        EXPECT_EQ(console_.GetKey(), 'z');
    });
    EXPECT_EQ(vb_.WaveOut().OpenAttempts(), 0);
}

// Only the whole image plays: one 400-byte block at the header's 22050 Hz. The 30-byte image ends
// inside the header, and the null image has size 0, so neither yields a block.
TEST_F(WavePlayerTest, ImagesPlayTheirDataChunk) {
    std::vector<uint8_t> image(kWaveHeaderSize + 400, 0x10);
    MakeWaveHeader(image.data(), 400, 22050, 8, 1);
    Run([&] {
        player_->PlayWaveImage(image.data(), image.size());
        player_->PlayWaveImage(image.data(), 30);  // cut inside the header: not an image
        player_->PlayWaveImage(nullptr, 0);
        WaitForEnd();
    });
    ASSERT_EQ(Blocks().size(), 1u);
    EXPECT_EQ(Blocks()[0].format, (WaveFormat{22050, 8, 1}));
    EXPECT_EQ(Blocks()[0].data.size(), 400u);
}

// code is what releasing a block fails with. text is the message expected on row 0.
struct UnprepareCase {
    int code;
    const char* text;  // nullptr: the wait comes without a text
};

// Each case gets its own backend. Enter is scripted only once the text is on screen, so a wrong or
// missing message stalls the run. Code 99 has no message, so Enter comes when the program is idle.
TEST_F(WavePlayerTest, UnreleasedBlockShowsItsMessageAndWaitsForEnter) {
    const std::vector<UnprepareCase> cases = {
        {platform::kMmInvalidHandle, "Specified device handle is invalid."},
        {platform::kMmNoDriver, "No device driver is present."},
        {platform::kMmNoMem, "Unable to allocate or lock memory."},
        {platform::kWaveStillPlaying,
         "The data block pointed to by the pwh parameter is still in queue"},
        {99, nullptr},
    };
    for (const UnprepareCase& c : cases) {
        SCOPED_TRACE(c.code);
        VirtualBackend vb;
        console::Console console(vb.Host(), vb.Window(), vb.Tones());
        WavePlayer player(console, vb.WaveOut(), *paths_);
        vb.WaveOut().FailUnprepare(c.code);
        if (c.text != nullptr) {
            vb.Script().WhenScreenShows(c.text).Key(platform::vk::kReturn);
        } else {
            vb.Script().WhenIdle().Key(platform::vk::kReturn);
        }
        const std::vector<uint8_t> sound(1000, 0x10);
        const RunResult result = vb.Run([&] {
            player.PlayBuffer(sound.data(), 1000, 11025, 8, 1);
            while (player.IsPlaying())
                console.WaitMessage();
        });
        EXPECT_FALSE(result.stalled) << result.why;
        // No pending steps means the scripted Enter was consumed, so the player waited for it.
        EXPECT_FALSE(vb.HasPendingSteps()) << "the player waited for Enter";
        EXPECT_EQ(player.QueuedBlocks(), 0) << "the block is released after the wait";
        if (c.text != nullptr) {
            // Row 0 must equal the text exactly, with nothing after it.
            EXPECT_EQ(vb.Window().RowUtf8(0), c.text) << "written without a line end";
        }
    }
}

// A pitch period of `period` samples: one sharp peak, then a decaying swing, so that each
// period has exactly one largest sample.
std::vector<uint8_t> Voiced(size_t count, size_t period) {
    // t runs from 0 up to 1 within each period. At t = 0 the value is 1, so the sample is 228.
    // Every later value is smaller and stays between 28 and 228.
    std::vector<uint8_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i % period) / static_cast<double>(period);
        const double v = std::exp(-4 * t) * std::cos(2 * M_PI * 3 * t);
        samples[i] = static_cast<uint8_t>(128 + std::lround(100 * v));
    }
    return samples;
}

// The lag in [low, high] at which the signal best matches itself.
size_t PeriodOf(const std::vector<uint8_t>& s, size_t low, size_t high) {
    // Scores the average product of the centred samples at each lag. Dividing by the overlap stops
    // long lags from losing merely for having fewer terms.
    size_t best = low;
    double best_score = -1e300;
    for (size_t lag = low; lag <= high; ++lag) {
        double score = 0;
        for (size_t i = 0; i + lag < s.size(); ++i)
            score += (s[i] - 128.0) * (s[i + lag] - 128.0);
        score /= static_cast<double>(s.size() - lag);
        // Strict > keeps the smaller lag on a tie.
        if (score > best_score) {
            best_score = score;
            best = lag;
        }
    }
    return best;
}

struct CutCase {
    uint32_t rate;
    size_t period;
};

// Each piece is 40 periods long. Cutting must keep between 40% and 60% of it, and the period
// measured afterwards must stay within two samples of the original, so whole periods were dropped
// rather than squeezed.
TEST(CutPeriodsTest, HalvesVoicedSoundAndKeepsItsPitch) {
    for (const CutCase& c :
         {CutCase{11025, 100}, CutCase{11025, 120}, CutCase{22050, 400}, CutCase{16537, 350}}) {
        SCOPED_TRACE(c.rate);
        const size_t count = 40 * c.period;
        std::vector<uint8_t> piece = Voiced(count, c.period);
        const std::vector<uint8_t> original = piece;
        const uint32_t cut =
            WavePlayer::CutPeriods(piece.data(), static_cast<uint32_t>(count), 8, c.rate);
        EXPECT_GT(cut, count * 4 / 10);
        EXPECT_LT(cut, count * 6 / 10);
        piece.resize(cut);
        const size_t kept = PeriodOf(piece, c.period / 2, c.period * 3 / 2);
        EXPECT_NEAR(static_cast<double>(kept), static_cast<double>(c.period), 2.0);
        // Everything before the first peak stays as it was.
        EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 100, original.begin()));
    }
}

// In the result the spikes stay 100 apart in each kept period: 250 to 350, 351 to 451, 452 to 552,
// 553 to 653. The length falls from 1200 to 654.
TEST(CutPeriodsTest, WorkedExampleAtElevenKilohertz) {
    // Silence with a spike every 100 samples from 250 on. The first peak (250) stays in place;
    // then each round drops one period and moves the next one, both its spikes included, down.
    std::vector<uint8_t> piece(1200, 128);
    for (size_t at = 250; at < 1200; at += 100)
        piece[at] = 200;
    ASSERT_EQ(WavePlayer::CutPeriods(piece.data(), 1200, 8, 11025), 654u);
    std::vector<size_t> spikes;
    for (size_t i = 0; i < 654; ++i) {
        if (piece[i] == 200) spikes.push_back(i);
    }
    EXPECT_EQ(spikes, (std::vector<size_t>{250, 350, 351, 451, 452, 552, 553, 653}));
}

// Each 16-bit sample is a 0x55 low byte and the signed high byte v ^ 0x80. Cutting 8000 bytes of
// that must give exactly what cutting the 4000 unsigned samples directly gives, so the low byte is
// ignored.
TEST(CutPeriodsTest, SixteenBitSamplesBecomeTheirHighBytes) {
    const std::vector<uint8_t> voiced = Voiced(4000, 100);
    std::vector<uint8_t> piece;
    for (uint8_t v : voiced) {
        piece.push_back(0x55);
        piece.push_back(v ^ 0x80);
    }
    std::vector<uint8_t> expected = voiced;
    const uint32_t expected_length = WavePlayer::CutPeriods(expected.data(), 4000, 8, 11025);
    EXPECT_EQ(WavePlayer::CutPeriods(piece.data(), 8000, 16, 11025), expected_length);
    piece.resize(expected_length);
    expected.resize(expected_length);
    EXPECT_EQ(piece, expected);
}

// A 999-sample piece comes back whole. 1998 bytes of 16-bit sound come back as 999 converted
// bytes. A lone 16-bit byte is no sample, so the result is 0.
TEST(CutPeriodsTest, ShortPiecesAreLeftWhole) {
    const std::vector<std::tuple<uint32_t, int, uint32_t, uint32_t>> cases = {
        // length in bytes, bits, rate, result
        {999, 8, 11025, 999},
        {1998, 16, 11025, 999},
        {0, 8, 11025, 0},
        {1, 16, 11025, 0},
    };
    for (const auto& [length, bits, rate, result] : cases) {
        // At least one byte is allocated, so data() points to memory even when the length is 0.
        std::vector<uint8_t> piece(std::max<uint32_t>(length, 1), 0x90);
        EXPECT_EQ(WavePlayer::CutPeriods(piece.data(), length, bits, rate), result) << length;
    }
}

// Lengths on both sides of 1320 are used, at 22050 Hz with a 300-sample period. The result must be
// above zero and no longer than the input.
TEST(CutPeriodsTest, PiecesShorterThanTheWideWindowsStayInBounds) {
    // At rates other than 11 025 the first search window reaches sample 1 320.
    for (uint32_t count : {1000u, 1100u, 1319u, 1320u, 1321u, 2000u}) {
        std::vector<uint8_t> piece = Voiced(count, 300);
        const uint32_t cut = WavePlayer::CutPeriods(piece.data(), count, 8, 22050);
        EXPECT_LE(cut, count);
        EXPECT_GT(cut, 0u);
    }
}

}  // namespace
}  // namespace wave
