// The Braille keyboard through the console window: chords, the signs of mode 2, the mode keys
// and their tones, and the tone image.
#include "console/braille.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/virtual/virtual_backend.h"

namespace console {
namespace {

using platform::Message;
using platform::MessageKind;
using platform::virt::VirtualBackend;
namespace vk = platform::vk;

// Each test gets a fresh virtual backend and a Console that is only built on the first call to
// Con(). A test sets `settings` first; `console_.reset()` followed by Con() rebuilds the console
// with whatever `settings` holds at that point.
class BrailleTest : public ::testing::Test {
  protected:
    Console& Con() {
        if (!console_) {
            // The appearance source returns `settings` as it is when the window is created.
            // OpenConsole reads it there, so the Braille mode set beforehand takes effect and
            // sounds its tones during creation.
            console_ = std::make_unique<Console>(vb.Host(), vb.Window(), vb.Tones(),
                                                 [this](platform::Size) { return settings; });
            console_->OpenConsole();
        }
        return *console_;
    }
    // Only posts the message. Nothing is handled until a later PumpMessages, so several Sends can
    // queue up and be handled as if they came at once.
    void Send(MessageKind kind, uint32_t key, uint8_t mods = 0) {
        Message m;
        m.kind = kind;
        m.wparam = key;
        m.mods = mods;
        vb.Host().Post(m);
    }
    // Presses the keys of one chord together, each with the Char a keyboard sends for it, then
    // releases them in the same order. Letters are upper case; ' ' is the space bar.
    void Chord(const std::string& keys) {
        for (char k : keys) {
            // Upper-case letters are used as their own key codes, and ' ' stands for the space bar
            // key.
            uint32_t key = k == ' ' ? vk::kSpace : static_cast<uint32_t>(k);
            for (const Message& m : platform::virt::KeyPressMessages(key, 0))
                vb.Host().Post(m);
        }
        // Releases follow all the presses, so every key of the chord is held together before any
        // goes up.
        for (char k : keys)
            Send(MessageKind::KeyUp, k == ' ' ? vk::kSpace : static_cast<uint32_t>(k));
        // Pumping once handles every press and release. The chord completes at its last release.
        Con().PumpMessages();
    }
    std::vector<uint8_t> Queued() {
        const ConsoleState& s = Con().State();
        // keyQueue is a fixed array; only its first keyCount bytes are pending keys.
        return std::vector<uint8_t>(s.keyQueue.begin(), s.keyQueue.begin() + s.keyCount);
    }
    // The tones heard so far as (frequency, duration in ms).
    std::vector<std::pair<int, int>> Heard();

    // Supplies the host, window and tone player to every Console the fixture builds, and records
    // the tones they play.
    VirtualBackend vb;
    // Read by the appearance source each time a console is created, not just once.
    Appearance settings;
    std::unique_ptr<Console> console_;
};

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    // Reads a little-endian 32-bit value. The top byte is widened before the shift of 24 so it
    // does not go through a signed int; for example bytes 0x11 0x2B 0 0 give 11025.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

// The frequency of a recorded tone image, from its number of periods per second of data.
int FrequencyOf(const std::vector<uint8_t>& image) {
    // A canonical WAV header is 44 bytes, and the data chunk's byte count sits at offset 40. A
    // short or inconsistent image yields 0.
    if (image.size() < 44) return 0;
    uint32_t length = Get32(image, 40);
    if (length == 0 || 44 + length > image.size()) return 0;
    // Each step from 160 down to 96 starts a new period. The count begins at 1 for the period
    // starting at the first data byte.
    int periods = 1;
    for (size_t i = 45; i < 44 + length; ++i) {
        if (image[i] == 96 && image[i - 1] == 160) ++periods;
    }
    // At 11025 samples per second, for example, 796 periods in 10969 bytes give lround(796 × 11025
    // / 10969) = 800.
    return static_cast<int>(std::lround(periods * 11025.0 / length));
}

std::vector<std::pair<int, int>> BrailleTest::Heard() {
    std::vector<std::pair<int, int>> heard;
    for (const auto& tone : vb.Tones().Tones()) {
        // Every tone must have been stopped by the time it is inspected.
        EXPECT_TRUE(tone.stopped);
        heard.emplace_back(FrequencyOf(tone.image), static_cast<int>(tone.DurationMs()));
    }
    return heard;
}

struct ChordCase {
    const char* name;
    int mode;
    std::vector<std::string> chords;
    std::vector<uint8_t> queued;
};

TEST_F(BrailleTest, ChordsTypeTheirCharacters) {
    const std::vector<ChordCase> cases = {
        {"F and D give b", 1, {"FD"}, {'b'}},
        {"the order of the keys does not matter", 1, {"DF"}, {'b'}},
        {"L alone gives y acute", 1, {"L"}, {253}},
        {"all six dots", 1, {"FDSJKL"}, {0xE9}},
        {"c cedilla", 1, {"FDSJL"}, {0xE7}},
        {"the signs are plain characters in mode 1", 1, {"SJKL", "F"}, {'#', 'a'}},
        {"number sign then a, b, j", 2, {"SJKL", "F", "FD", "DJK"}, {'1', '2', '0'}},
        {"number mode: dot 3 is a full stop", 2, {"SJKL", "S"}, {'.'}},
        {"number mode ends with dot 5", 2, {"SJKL", "K", "F"}, {'~', 'a'}},
        {"number mode leaves other letters", 2, {"SJKL", "FS"}, {'k'}},
        {"capital sign then a", 2, {"JL", "F", "F"}, {'A', 'a'}},
        {"two capital signs lock upper case", 2, {"JL", "JL", "F", "FD", "FSL"}, {'A', 'B', 'U'}},
        {"a space chord ends the lock", 2, {"JL", "JL", "F", " ", "F"}, {'A', ' ', 'a'}},
        {"a space chord ends number mode", 2, {"SJKL", " F", "F"}, {1, 'a'}},
        {"space and F give Ctrl+A", 1, {" F"}, {1}},
        {"space and dots give a control character", 1, {" FDSJKL"}, {0xE9 & 31}},
        {"the space bar alone gives a space", 1, {" "}, {' '}},
        {"a letter that is no dot key gives a space", 1, {"Q"}, {' '}},
    };
    // Each case rebuilds the console, so no sign, lock or queued byte carries over from the
    // previous case.
    for (const ChordCase& c : cases) {
        console_.reset();
        settings.brailleMode = c.mode;
        Con();
        for (const std::string& chord : c.chords)
            Chord(chord);
        // The case name is printed with any failure to tell the cases apart.
        EXPECT_EQ(Queued(), c.queued) << c.name;
    }
}

TEST_F(BrailleTest, KeysHeldTogetherCompleteOnlyWhenAllAreReleased) {
    settings.brailleMode = 1;
    Con();
    Send(MessageKind::KeyDown, 'F');
    Send(MessageKind::KeyDown, 'D');
    Send(MessageKind::KeyUp, 'F');
    Con().PumpMessages();
    // D is still held, so the chord is not yet complete and nothing is queued.
    EXPECT_TRUE(Queued().empty());
    Send(MessageKind::KeyDown, 'K');  // joins the chord still held
    Send(MessageKind::KeyUp, 'D');
    Send(MessageKind::KeyUp, 'K');
    Con().PumpMessages();
    // K joins while D is still down, so F, D and K all count towards one chord.
    EXPECT_EQ(Queued(), (std::vector<uint8_t>{'h'}));  // dots 1, 2 and 5
}

TEST_F(BrailleTest, OtherReleasesClearTheSignsAndGoToTheSystem) {
    struct {
        const char* name;
        uint32_t key;
        uint8_t mods;
    } const cases[] = {
        {"ctrl release", vk::kControl, platform::kModCtrl},
        {"a key that is no letter", vk::kUp, 0},
        {"a letter with ctrl", 'F', platform::kModCtrl},
    };
    for (const auto& c : cases) {
        console_.reset();
        settings.brailleMode = 2;
        Con();
        // Two capital signs lock upper case, and the number sign starts number mode. The release
        // that follows must undo both.
        Chord("JL");
        Chord("JL");
        Chord("SJKL");
        // This release is not a plain dot-key release, so the Braille keyboard is expected to pass
        // it to the console's default processing.
        Send(MessageKind::KeyUp, c.key, c.mods);
        Con().PumpMessages();
        EXPECT_FALSE(Con().Braille().CapitalLock()) << c.name;
        EXPECT_FALSE(Con().Braille().NumberMode()) << c.name;
        Chord("F");
        // With the lock and number mode gone, F alone gives a plain lower-case a.
        EXPECT_EQ(Queued(), (std::vector<uint8_t>{'a'})) << c.name;
    }
}

TEST_F(BrailleTest, InBrailleModeLetterAndSpaceCharactersAreDropped) {
    settings.brailleMode = 1;
    Con();
    for (uint32_t c : {uint32_t{'x'}, uint32_t{'Q'}, uint32_t{' '}, uint32_t{'5'}, uint32_t{0xE7},
                       uint32_t{13}}) {
        // In a Braille mode, TranslateChar drops letters and space because the dot keys already
        // produce them. The other characters, such as '5', 0xE7 and 13, are queued unchanged.
        Send(MessageKind::Char, c);
    }
    // Arrows and Ctrl with a dot key still work as keys.
    Send(MessageKind::KeyDown, vk::kUp);
    // With Ctrl held, F is not taken as a dot key. The expected queue shows that it adds nothing.
    Send(MessageKind::KeyDown, 'F', platform::kModCtrl);
    Send(MessageKind::KeyUp, 'F', platform::kModCtrl);
    Con().PumpMessages();
    // The Up arrow queues a zero byte followed by its key code.
    EXPECT_EQ(Queued(), (std::vector<uint8_t>{'5', 0xE7, 13, 0, 72}));
}

TEST_F(BrailleTest, WithModeZeroDotKeysAreOrdinaryKeys) {
    // Con() runs inside Chord after the messages are posted, so the console starts in mode 0 and F
    // and D arrive as ordinary keys.
    Chord("FD");
    EXPECT_EQ(Queued(), (std::vector<uint8_t>{'f', 'd'}));
    // Mode 0 plays no tone when the window appears.
    EXPECT_TRUE(vb.Tones().Tones().empty());
}

struct ModeCase {
    const char* name;
    int startMode;
    std::vector<uint32_t> keys;  // pressed with Ctrl+Alt
    int mode;
    std::vector<std::pair<int, int>> heard;
};

TEST_F(BrailleTest, ModeKeysStepTheModeAndSoundItsTones) {
    const std::vector<ModeCase> cases = {
        {"F11 from 0", 0, {vk::kF11}, 1, {{800, 200}, {1600, 200}}},
        // The second key comes while the first one's tones sound: its mode wins, and its
        // tones are the last heard.
        {"F11 twice at once", 0, {vk::kF11, vk::kF11}, 2, {{800, 200}, {800, 200}, {400, 200}}},
        {"F12 at once after F11", 1, {vk::kF11, vk::kF12}, 0, {{800, 200}, {100, 200}}},
        {"F11 from 2", 2, {vk::kF11}, 1, {{800, 200}, {1600, 200}}},
        {"F12 from 1", 1, {vk::kF12}, 0, {{100, 200}}},
        {"F12 from 0 is silent", 0, {vk::kF12}, 0, {}},
    };
    // Each case uses its own backend, so its clock and tone list start from zero.
    for (const ModeCase& c : cases) {
        VirtualBackend backend;
        Console con(backend.Host(), backend.Window(), backend.Tones(), [&](platform::Size) {
            Appearance look;
            look.brailleMode = c.startMode;
            return look;
        });
        con.OpenConsole();
        // Tones sounded while the window was created, for the start mode, are left out.
        size_t heard_before = backend.Tones().Tones().size();
        uint64_t start = backend.NowMs();
        // All key presses are posted before a single pump, so later keys arrive while earlier
        // tones are still sounding.
        for (uint32_t key : c.keys) {
            Message m;
            m.kind = MessageKind::KeyDown;
            m.wparam = key;
            m.mods = platform::kModCtrl | platform::kModAlt;
            backend.Host().Post(m);
        }
        con.PumpMessages();
        EXPECT_EQ(con.BrailleMode(), c.mode) << c.name;
        std::vector<std::pair<int, int>> heard;
        for (size_t i = heard_before; i < backend.Tones().Tones().size(); ++i) {
            const auto& tone = backend.Tones().Tones()[i];
            EXPECT_TRUE(tone.stopped) << c.name;
            // Tones play back to back, each starting 200 ms after the one before.
            EXPECT_EQ(tone.startMs, start + 200 * (i - heard_before)) << c.name;
            heard.emplace_back(FrequencyOf(tone.image), static_cast<int>(tone.DurationMs()));
        }
        EXPECT_EQ(heard, c.heard) << c.name;
        // Mode keys never queue anything.
        EXPECT_EQ(con.State().keyCount, 0) << c.name;
    }
}

struct ModeKeyCase {
    const char* name;
    int startMode;
    uint32_t key;
    uint8_t mods;
    // Becomes the brailleKeyboard appearance setting. Without it, TranslateKeyDown treats neither
    // key pair as a mode key.
    bool keyboard;  // key releases can be seen
    int mode;
    std::vector<uint8_t> queued;
};

// Both pairs of mode keys work in a window; where the Braille keyboard cannot work they are the
// plain keys they are (F11 and F12 with Ctrl).
TEST_F(BrailleTest, ModeKeysOfBothPairsAndWhereTheyDoNothing) {
    constexpr uint8_t kCtrlAlt = platform::kModCtrl | platform::kModAlt;
    // Outside Windows, Ctrl+Shift also counts as a mode chord in TranslateKeyDown.
    constexpr uint8_t kCtrlShift = platform::kModCtrl | platform::kModShift;
#ifdef _WIN32
    // Windows hands Ctrl+Alt to the window: Ctrl+Shift is no mode key there.
    const ModeKeyCase shift_pair[] = {
        {"Ctrl+Shift+F11", 0, vk::kF11, kCtrlShift, true, 0, {0, 104}},
        {"Ctrl+Shift+F11 from 1", 1, vk::kF11, kCtrlShift, true, 1, {0, 104}},
        {"Ctrl+Shift+F12", 2, vk::kF12, kCtrlShift, true, 2, {0, 105}},
    };
#else
    // F11 steps the mode up by one and F12 returns it to 0.
    const ModeKeyCase shift_pair[] = {
        {"Ctrl+Shift+F11", 0, vk::kF11, kCtrlShift, true, 1, {}},
        {"Ctrl+Shift+F11 from 1", 1, vk::kF11, kCtrlShift, true, 2, {}},
        {"Ctrl+Shift+F12", 2, vk::kF12, kCtrlShift, true, 0, {}},
    };
#endif
    const ModeKeyCase cases[] = {
        {"Ctrl+Alt+F11", 0, vk::kF11, kCtrlAlt, true, 1, {}},
        shift_pair[0],
        shift_pair[1],
        shift_pair[2],
        {"Ctrl+Alt+Shift+F12", 1, vk::kF12, kCtrlAlt | platform::kModShift, true, 0, {}},
        {"Ctrl+F11 is no mode key", 0, vk::kF11, platform::kModCtrl, true, 0, {0, 104}},
        {"Shift+F11 is no mode key", 0, vk::kF11, platform::kModShift, true, 0, {0, 69}},
        {"Ctrl+Alt+F11 in a terminal", 0, vk::kF11, kCtrlAlt, false, 0, {0, 104}},
        {"Ctrl+Shift+F11 in a terminal", 0, vk::kF11, kCtrlShift, false, 0, {0, 104}},
        {"Ctrl+Shift+F12 in a terminal", 0, vk::kF12, kCtrlShift, false, 0, {0, 105}},
    };
    for (const ModeKeyCase& c : cases) {
        VirtualBackend backend;
        Console con(backend.Host(), backend.Window(), backend.Tones(), [&](platform::Size) {
            Appearance look;
            look.brailleMode = c.startMode;
            look.brailleKeyboard = c.keyboard;
            return look;
        });
        con.OpenConsole();
        Message m;
        m.kind = MessageKind::KeyDown;
        m.wparam = c.key;
        m.mods = c.mods;
        backend.Host().Post(m);
        // One pump handles the single key press.
        con.PumpMessages();
        EXPECT_EQ(con.BrailleMode(), c.mode) << c.name;
        const ConsoleState& s = con.State();
        EXPECT_EQ(std::vector<uint8_t>(s.keyQueue.begin(), s.keyQueue.begin() + s.keyCount),
                  c.queued)
            << c.name;
    }
}

TEST_F(BrailleTest, TheConfiguredModeSoundsWhenTheWindowAppears) {
    settings.brailleMode = 2;
    Con();
    EXPECT_EQ(Con().BrailleMode(), 2);
    // Mode 2 sounds an 800 Hz tone and then a 400 Hz one, each 200 ms long.
    EXPECT_EQ(Heard(), (std::vector<std::pair<int, int>>{{800, 200}, {400, 200}}));
    // The two 200 ms tones are waited out on the virtual clock, moving it to 400 ms.
    EXPECT_EQ(vb.NowMs(), 400u);

    console_.reset();
    settings.brailleMode = 3;  // acts as 1
    Con();
    EXPECT_EQ(Con().BrailleMode(), 1);
}

TEST_F(BrailleTest, SwitchingOffForgetsAHalfPressedChord) {
    settings.brailleMode = 2;
    Con();
    // Queues the capital sign, which should then apply to the next letter.
    Chord("JL");
    Send(MessageKind::KeyDown, 'F');
    // F is still held when Ctrl+Alt+F12 switches the keyboard off.
    Send(MessageKind::KeyDown, vk::kF12, platform::kModCtrl | platform::kModAlt);
    Con().PumpMessages();
    // Switching back on with F11 from mode 0 gives mode 1.
    Send(MessageKind::KeyDown, vk::kF11, platform::kModCtrl | platform::kModAlt);
    Con().PumpMessages();
    Send(MessageKind::KeyDown, 'D');
    Send(MessageKind::KeyUp, 'F');
    Send(MessageKind::KeyUp, 'D');
    Con().PumpMessages();
    // Neither the capital sign nor the F pressed before the switch remain: D alone is a comma.
    EXPECT_EQ(Queued(), (std::vector<uint8_t>{','}));
}

struct ToneCase {
    uint16_t frequency;
    uint32_t dataLength;
    // The listed bytes are checked at their exact offsets in the image.
    std::vector<std::pair<size_t, uint8_t>> bytes;  // (index, value)
};

TEST(ToneImage, SquareWaveOfExactPeriods) {
    const std::vector<ToneCase> cases = {
        // 800 Hz: periods of 13 samples (6 low, 7 high) starting at 44 + k x 13.78125.
        {800, 10969, {{44, 96}, {49, 96}, {50, 160}, {56, 160}, {57, 96}, {11012, 128}}},
        // 1600 Hz: 6-sample periods whose starts drift: the second starts at 50.
        {1600, 10976, {{46, 96}, {47, 160}, {49, 160}, {50, 96}, {53, 160}, {56, 160}, {57, 96}}},
        {100, 10914, {{98, 96}, {99, 160}, {153, 160}, {154, 96}, {10957, 128}}},
        // A period of one sample has no low half.
        {11025, 10981, {{44, 160}, {5000, 160}, {11023, 160}, {11024, 128}}},
    };
    for (const ToneCase& c : cases) {
        std::vector<uint8_t> image = BuildToneImage(c.frequency);
        // The image size is fixed, while the data length changes with the frequency. Bytes after
        // 44 + dataLength lie outside the chunks the RIFF size declares.
        ASSERT_EQ(image.size(), 11071u);
        EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
        // The RIFF size covers everything after its own 8-byte header: 36 header bytes plus the
        // data.
        EXPECT_EQ(Get32(image, 4), c.dataLength + 36) << c.frequency;
        EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 16), "WAVEfmt ");
        // Format chunk of 16 bytes: PCM, 1 channel, 11 025 Hz, 11 025 bytes/s, align 1, 8 bits.
        const uint8_t fmt[] = {16, 0, 0,    0,    1, 0, 1, 0, 0x11, 0x2B,
                               0,  0, 0x11, 0x2B, 0, 0, 1, 0, 8,    0};
        EXPECT_TRUE(std::equal(std::begin(fmt), std::end(fmt), image.begin() + 16)) << c.frequency;
        EXPECT_EQ(std::string(image.begin() + 36, image.begin() + 40), "data");
        EXPECT_EQ(Get32(image, 40), c.dataLength) << c.frequency;
        for (auto [index, value] : c.bytes) {
            EXPECT_EQ(image[index], value) << c.frequency << " Hz, byte " << index;
        }
        // A wave with a low half is heard at its frequency.
        if (c.frequency < 11025) {
            // Counting periods brings back the requested frequency, which checks that the periods
            // are spaced correctly.
            EXPECT_EQ(FrequencyOf(image), c.frequency);
        }
    }
}

TEST(ToneImage, ExtremeFrequenciesStayInsideTheImage) {
    // 0, 1 and 2 Hz have periods longer than the data. 11026 and 65535 Hz have periods shorter
    // than one sample.
    for (uint16_t f : {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{11026}, uint16_t{65535}}) {
        std::vector<uint8_t> image = BuildToneImage(f);
        ASSERT_EQ(image.size(), 11071u) << f;
        EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF") << f;
        // The declared data must still end inside the 11071-byte image.
        EXPECT_LE(44 + Get32(image, 40), 11071u) << f;
    }
}

}  // namespace
}  // namespace console
