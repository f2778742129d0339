// The driver: its configuration from [IREMATTS] and the registry, the factors of speed and
// pitch, keys that stop the speech, and a close that waits for the speech to end.
#include "tts/galdor_driver.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/data_file.h"
#include "platform/testing/scratch_folder.h"
#include "platform/virtual/virtual_backend.h"
#include "tts/testing/library_files.h"

namespace tts {
namespace {

// Path of the fake library that the driver tests load and bind.
const std::string kFakeLibrary = testing::FakeLibraryFile("full");

class GaldorConfigTest : public ::testing::Test {
  protected:
    // Keys missing from the map read as "", which is how ConfigureGaldor expects a missing key.
    GaldorConfig Configure(std::map<std::string, std::string> keys) {
        return ConfigureGaldor(
            [&keys](std::string_view key) {
                const auto found = keys.find(std::string(key));
                return found == keys.end() ? std::string() : found->second;
            },
            voices_);
    }

    platform::testing::ScratchFolder drive_;
    // Drive C is the scratch folder, so the registry file and the "system" folder passed to
    // MbrolaRegistry both live inside it.
    platform::Paths paths_{{{'C', drive_.Path()}}};
    platform::Registry registry_{paths_};
    MbrolaRegistry voices_{registry_, paths_, drive_.Path() + "/system"};
};

// The empty registry has no br4 entry, so DIR falls back to the built-in folder.
TEST_F(GaldorConfigTest, DefaultsWithoutSectionOrRegistry) {
    const GaldorConfig config = Configure({});
    EXPECT_EQ(config.voice, "br4");
    EXPECT_EQ(config.dir, "\\tarvel\\irematts\\");
    EXPECT_EQ(config.base, "portug");
    EXPECT_EQ(config.nrl, "\\tarvel\\irematts\\portug.nrl");
    EXPECT_EQ(config.exc, "\\tarvel\\irematts\\portug.exc");
    EXPECT_EQ(config.abr, "\\tarvel\\irematts\\portug.abr");
    EXPECT_EQ(config.pro, "\\tarvel\\irematts\\portug.pro");
    EXPECT_EQ(config.dfn, "\\tarvel\\irematts\\portug.dfn");
}

TEST_F(GaldorConfigTest, KeysAndTheRegistry) {
    SKIP_WHERE_THE_REGISTRY_IS_WINDOWS_OWN();
    const GaldorConfig given =
        Configure({{"MBROLA_DB", "pt1"}, {"DIR", "D:\\leitor"}, {"BASE", "br"}});
    EXPECT_EQ(given.voice, "pt1");
    EXPECT_EQ(given.dir, "D:\\leitor\\");  // a separator is added
    EXPECT_EQ(given.pro, "D:\\leitor\\br.pro");

    // Without DIR, the folder of the br4 database the registry names.
    drive_.Write("WINDOWS/REGISTRY.REG",
                 "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n"
                 "@=\"C:\\\\mbrola\\\\br4\\\\br4\"\n");
    // The REGEDIT4 value "C:\\mbrola\\br4\\br4" loses its last three characters.
    EXPECT_EQ(Configure({}).dir, "C:\\mbrola\\br4\\");
    drive_.Write("WINDOWS/REGISTRY.REG", "");
    // With the registry emptied, a br4 file in the system folder still gives a database path, and
    // that file's folder becomes DIR.
    const std::string system = drive_.Write("system/br4/br4", "voice");
    EXPECT_EQ(Configure({}).dir, system.substr(0, system.size() - 3));
    EXPECT_EQ(Configure({}).nrl, system.substr(0, system.size() - 3) + "portug.nrl");
}

class GaldorDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fake_.Loaded()) << kFakeLibrary;
        // Every line makes a second of sound.
        using ResetFn = void (*)(int, int, int, const char*);
        reinterpret_cast<ResetFn>(fake_.Symbol("fake_reset"))(0, 16000, 0, nullptr);
        // Copies the real data files into the default folder, because the driver is configured
        // with every key empty and no registry entry.
        const std::string voice = std::string(DUPLORA_SOURCE_DIR) + "/voice/irematts/portug.";
        for (const char* name : {"nrl", "exc", "abr", "pro", "dfn"}) {
            std::string bytes;
            ASSERT_TRUE(platform::ReadDataFile(voice + name, bytes));
            drive_.Write(std::string("tarvel/irematts/portug.") + name, bytes);
        }
        drive_.Write("tarvel/irematts/br4", "voice");
    }
    void Run(const std::function<void()>& program) {
        const platform::virt::RunResult result = vb_.Run(program);
        EXPECT_FALSE(result.stalled) << result.why;
    }

    testing::LoadedLibrary fake_{kFakeLibrary};
    platform::virt::VirtualBackend vb_;
    console::Console console_{vb_.Host(), vb_.Window(), vb_.Tones()};
    platform::testing::ScratchFolder drive_;
    platform::Paths paths_{{{'C', drive_.Path()}}};
    wave::WavePlayer player_{console_, vb_.WaveOut(), paths_};
    platform::Registry registry_{paths_};
    MbrolaRegistry voices_{registry_, paths_, drive_.Path() + "/system"};
    MbrolaBinding binding_{{kFakeLibrary}};
    TtsEngine engine_{EngineParts{player_, paths_, voices_, binding_, {}}};
    // Every key reads empty, so the driver uses the defaults checked in
    // DefaultsWithoutSectionOrRegistry.
    GaldorDriver driver_{console_, engine_,
                         ConfigureGaldor([](std::string_view) { return ""; }, voices_)};
};

TEST_F(GaldorDriverTest, FactorsFollowSpeedAndPitch) {
    struct Case {
        int speed, pitch;
        double speedFactor, pitchFactor;
    };
    // Speed 10 and pitch -5 give 0.8 - 0.667 and 6 / 11. Speed 50 gives 0.8 - 3.33 and pitch -40
    // gives -29 / 11; both are negative, so they stop at the floors.
    const Case cases[] = {
        {0, 0, 0.8, 1.0},     {3, 11, 0.6, 2.0},    {10, -5, 0.8 - 10 / 15.0, 6 / 11.0},
        {12, -11, 0.05, 0.1}, {50, -40, 0.05, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_TRUE(driver_.GaldorStart(7, c.speed, c.pitch, ""));
        EXPECT_DOUBLE_EQ(engine_.SpeedFactor(), c.speedFactor);
        EXPECT_DOUBLE_EQ(engine_.PitchFactor(), c.pitchFactor);
        // Closing between cases means every start begins from a closed engine; the voice number 7
        // is ignored.
        driver_.GaldorClose();
    }
}

// Without portug.nrl, TtsStart fails, but the factors are still set after it.
TEST_F(GaldorDriverTest, FactorsAreSetEvenWhenTheStartFails) {
    std::remove((drive_.Path() + "/tarvel/irematts/portug.nrl").c_str());
    EXPECT_FALSE(driver_.GaldorStart(0, 3, 11, ""));
    EXPECT_DOUBLE_EQ(engine_.SpeedFactor(), 0.6);
    EXPECT_DOUBLE_EQ(engine_.PitchFactor(), 2.0);
}

TEST_F(GaldorDriverTest, AKeyStopsTheSpeech) {
    ASSERT_TRUE(driver_.GaldorStart(0, 0, 0, ""));
    // Each line makes a second of sound, so a space pressed 300 ms in arrives while speech is
    // playing.
    vb_.Script().AfterSoundMs(300).Key(platform::vk::kSpace);
    Run([&] {
        driver_.GaldorSpeak("casa amarela");
        while (driver_.GaldorIsBusy())
            console_.WaitMessage();
    });
    // Less than a second played, and the last block is marked cut: the busy poll that saw the key
    // stopped the sound early.
    EXPECT_LT(vb_.WaveOut().PlayedMs(), 1000u);
    EXPECT_TRUE(vb_.WaveOut().Blocks().back().cut);
    EXPECT_TRUE(console_.KeyWaiting());  // the key stays for its reader
}

// "casa" plays for over a second. Close returns less than 500 ms after the sound ends, at a whole
// number of 500 ms delays after the first block started.
TEST_F(GaldorDriverTest, CloseWaitsForTheSpeechInHalfSeconds) {
    ASSERT_TRUE(driver_.GaldorStart(0, 0, 0, ""));
    uint64_t closed = 0;
    Run([&] {
        driver_.GaldorSpeak("casa");
        driver_.GaldorClose();
        closed = vb_.NowMs();
    });
    const uint64_t played = vb_.WaveOut().PlayedMs();
    EXPECT_GT(played, 1000u);
    EXPECT_GE(closed, played);
    EXPECT_LT(closed, played + 500);
    EXPECT_EQ((closed - vb_.WaveOut().Blocks().front().startMs) % 500, 0u);
    // Closing the engine also releases the bound library.
    EXPECT_FALSE(binding_.Bound());
}

// Each of speak, busy and stop must leave exactly one server wake-up message in the queue.
TEST_F(GaldorDriverTest, EveryCallWakesTheWindow) {
    ASSERT_TRUE(driver_.GaldorStart(0, 0, 0, ""));
    // The wake-up messages waiting in the queue (each call may pump earlier ones away itself).
    const auto wakes = [&] {
        int count = 0;
        platform::Message message;
        while (vb_.Host().Peek(message)) {
            count += message.kind == platform::MessageKind::Wake &&
                     message.wparam == platform::kWakeServer;
        }
        return count;
    };
    Run([&] {
        driver_.GaldorSpeak("");
        EXPECT_EQ(wakes(), 1);
        driver_.GaldorIsBusy();
        EXPECT_EQ(wakes(), 1);
        driver_.GaldorStop();
        EXPECT_EQ(wakes(), 1);
    });
}

}  // namespace
}  // namespace tts
