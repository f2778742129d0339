// The unit database as written here and as the program's synthesizer reads it.
#include "voicekit/unit_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "diphone/synthesizer.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/testing/scratch_folder.h"
#include "voicekit/file_io.h"
#include "voicekit/unit_builder.h"

namespace voicekit {
namespace {

namespace fs = std::filesystem;

// A unit whose bytes tell it apart from the others.
StoredUnit Unit(const std::string& name, size_t length) {
    // Each byte mixes the name's length, its last letter and the index, so units of different
    // names hold different bytes; for Unit("$A", 3), 2 * 37 + 'A' (65) = 139, giving 139, 146,
    // 153. The name must not be empty, since its last character is read.
    StoredUnit unit{name, std::vector<uint8_t>(length)};
    for (size_t i = 0; i < length; ++i)
        unit.samples[i] = static_cast<uint8_t>((name.size() * 37 + name.back() + i * 7) % 256);
    return unit;
}

std::string ReadFile(const std::string& path) {
    std::string contents;
    // EXPECT rather than ASSERT, since ASSERT cannot return a value; a failed read is reported
    // with its path and the test goes on, so the comparison that follows also fails.
    EXPECT_TRUE(ReadWholeFile(path, contents)) << path;
    return contents;
}

TEST(UnitDatabase, WritesSortedFifteenByteRecordsAndTheSamplesInTheirOrder) {
    const platform::testing::ScratchFolder folder;
    std::string error;
    // The units are passed with $KA before $A, so the expected files below show that the writer
    // sorts them by name.
    ASSERT_TRUE(WriteUnitDatabase(folder.Path(), "VOZ", {Unit("$KA", 2), Unit("$A", 3)}, error))
        << error;
    const std::string index = ReadFile(folder.Path() + "/VOZ.IND");
    // Each record is built with an explicit length of 15, because the literals hold zero bytes
    // that would otherwise end the string early.
    const std::string expected_index = std::string("\x02$A\0\0\0\0\0\0\x03\0\0\0\0\0", 15) +
                                       std::string("\x03$KA\0\0\0\0\0\x02\0\x03\0\0\0", 15);
    EXPECT_EQ(index, expected_index);
    const StoredUnit a = Unit("$A", 3);
    const StoredUnit ka = Unit("$KA", 2);
    // The data file holds the samples in record order, $A's three and then $KA's two, not in the
    // order the units were passed.
    std::string expected_data(a.samples.begin(), a.samples.end());
    expected_data.append(ka.samples.begin(), ka.samples.end());
    EXPECT_EQ(ReadFile(folder.Path() + "/VOZ.DIF"), expected_data);
}

TEST(UnitDatabase, RefusesUnitsARecordCannotHold) {
    struct Case {
        const char* why;
        std::vector<StoredUnit> units;
    };
    // Each case breaks one of the rules CheckUnits states; 65 536 samples is one more than a
    // record can hold.
    const Case cases[] = {
        {"name of 9 bytes", {Unit("$TCHECIRC", 10)}},
        {"empty name", {StoredUnit{"", {1, 2}}}},
        {"twice", {Unit("$KA", 10), Unit("$KA", 12)}},
        {"too long", {Unit("$A", 65536)}},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so an index left by an earlier case cannot hide one
        // written by this case.
        const platform::testing::ScratchFolder folder;
        std::string error;
        EXPECT_FALSE(WriteUnitDatabase(folder.Path(), "VOZ", c.units, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        // A refused set must leave no index behind, so the program never finds a half-written
        // database.
        EXPECT_FALSE(fs::exists(folder.Path() + "/VOZ.IND")) << c.why;
    }
    // The limits themselves pass: a name of exactly 8 bytes, 65 535 samples, and a unit with no
    // samples at all.
    EXPECT_EQ(CheckUnits({Unit("$TCHATIL", 65535), StoredUnit{"$NN", {}}}), "");
}

TEST(UnitDatabase, ReadsBackWhatItWroteAndRefusesRecordsOutsideTheData) {
    const platform::testing::ScratchFolder folder;
    std::string error;
    // The units are written unsorted and read back in index order, so $A comes first and $ZA
    // second.
    ASSERT_TRUE(WriteUnitDatabase(folder.Path(), "VOZ", {Unit("$ZA", 5), Unit("$A", 3)}, error));
    const auto units = ReadUnitDatabase(folder.Path(), "VOZ");
    ASSERT_TRUE(units);
    ASSERT_EQ(units->size(), 2u);
    EXPECT_EQ((*units)[0].name, "$A");
    EXPECT_EQ((*units)[1].samples, Unit("$ZA", 5).samples);

    // With only 3 bytes of data, $A's 3 samples still fit but $ZA's 5 samples, which follow them,
    // run past the end, so the whole read fails.
    ASSERT_TRUE(WriteWholeFile(folder.Path() + "/VOZ.DIF", "abc"));
    EXPECT_FALSE(ReadUnitDatabase(folder.Path(), "VOZ"));
    EXPECT_FALSE(ReadUnitDatabase(folder.Path(), "NADA"));
}

// Keeps the samples of every image the synthesizer plays.
class KeepingSink : public diphone::SoundSink {
  public:
    // The first 44 bytes of each image are its WAV header; an image of 44 bytes or fewer adds
    // nothing.
    void PlayImageAndWait(const uint8_t* image, size_t size) override {
        if (size > 44) played.insert(played.end(), image + 44, image + size);
    }
    // The sink never reports itself busy and never waits, so the synthesizer plays straight
    // through without blocking.
    bool SpeechBusy() override { return false; }
    void WaitMessage() override {}

    std::vector<uint8_t> played;
};

// `count` must not exceed the unit's sample count.
std::vector<uint8_t> Head(const StoredUnit& unit, size_t count) {
    return {unit.samples.begin(), unit.samples.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The program's own loader finds every unit by bisection and copies its samples: the names,
// the order of the records and every length and offset must be as it expects.
TEST(UnitDatabase, TheSynthesizerLoadsItAndPlaysItsUnits) {
    const platform::testing::ScratchFolder drive;
    const std::string units_folder = drive.Path() + "/tarvel/som/difones";
    fs::create_directories(drive.Path() + "/tarvel/som/letras");
    // A scratch folder stands for drive C, with the INI file that names the letter and unit
    // folders, so that LoadSynthesizer finds its files under it.
    ASSERT_TRUE(WriteWholeFile(drive.Path() + "/WINDOWS/KORVAL.INI",
                               "[TRADUTOR]\r\ndirLetras=C:\\tarvel\\som\\letras\r\n"
                               "DIRDIFONES=C:\\tarvel\\som\\difones\r\n"));
    // The rule and exception files are left empty.
    ASSERT_TRUE(WriteWholeFile(units_folder + "/regras.rgr", ""));
    ASSERT_TRUE(WriteWholeFile(units_folder + "/portug.exc", ""));
    // Enough units, with names that begin with one another, to make the bisection matter.
    std::vector<StoredUnit> units;
    for (const char* name : {"$ZA", "$A", "$AW", "$AWTIL", "$KA", "$KACIRC", "$KATIL", "$NN", "$S",
                             "$SA", "$TCHATIL", "$TCHI", "$NHA", "$E", "$ECIRC", "$RRA"}) {
        // The lengths run 400, 450, 500 and on by 50 each, so the 16 units end at 1 150 and every
        // unit differs in length as well as in bytes.
        units.push_back(Unit(name, 400 + units.size() * 50));
    }
    std::string error;
    ASSERT_TRUE(WriteUnitDatabase(units_folder, "DUPLORA", units, error)) << error;
    // Dereferences the search result, so only names that are in `units` may be asked for.
    const auto unit = [&](const std::string& name) {
        return *std::find_if(units.begin(), units.end(),
                             [&](const StoredUnit& u) { return u.name == name; });
    };

    platform::Paths paths({{'C', drive.Path()}});
    platform::Profile profile(paths);
    KeepingSink sink;
    diphone::Synthesizer synth(paths, profile, sink);
    synth.baseName = "DUPLORA";
    // The test requires LoadSynthesizer to return 0.
    ASSERT_EQ(synth.LoadSynthesizer(), 0);
    // The first argument is the 100 samples that, as the comment below says, the syllables after
    // the stressed one lose.
    synth.SetCutParameters(100, 0, 0);
    std::vector<diphone::UnitEvent> events;
    synth.SetUnitObserver(&events);

    // kA is the stressed syllable, played whole; the ones after it lose 100 samples, and
    // ka~w is $KACIRC at 0.6 of its length followed by $AWTIL.
    synth.SpeakPhonetic("[kA za ka~w tchi nha s]", false);
    for (const diphone::UnitEvent& e : events)
        EXPECT_FALSE(e.missing) << e.name;
    std::vector<uint8_t> expected;
    const auto append = [&](const std::string& name, size_t count) {
        const std::vector<uint8_t> head = Head(unit(name), count);
        expected.insert(expected.end(), head.begin(), head.end());
    };
    // $KA is the fifth unit, so it has 600 samples, all of them played.
    append("$KA", unit("$KA").samples.size());
    // $ZA has 400 samples and is played with 300.
    append("$ZA", unit("$ZA").samples.size() - 100);
    // $KACIRC has 650 samples: (650 - 100) * 0.6 = 330 are played.
    append("$KACIRC", static_cast<size_t>((unit("$KACIRC").samples.size() - 100) * 0.6));
    append("$AWTIL", unit("$AWTIL").samples.size() - 100);
    append("$TCHI", unit("$TCHI").samples.size() - 100);
    append("$NHA", unit("$NHA").samples.size() - 100);
    append("$S", unit("$S").samples.size());  // a name of two letters is never cut
    EXPECT_EQ(events.size(), 7u);
    // The played bytes must equal the unit heads back to back, so nothing may be added between the
    // units or around them.
    EXPECT_EQ(sink.played, expected);
}

TEST(FindUnitMarks, TakesTheUnitBetweenItsCarriersPhonemes) {
    const std::vector<PhonemeMark> syllable = {{"_:", 0},   {"&", 1600},   {"k", 5100},
                                               {"a", 6300}, {"_:", 10000}, {"_", 12000}};
    const std::vector<PhonemeMark> lone = {
        {"_:", 0}, {"a", 1600}, {"s", 5600}, {"&", 7400}, {"_:", 10600}};
    struct Case {
        const char* what;
        const std::vector<PhonemeMark>* marks;
        size_t before;
        size_t after;
        bool found;
        size_t start;
        size_t end;
    };
    const Case cases[] = {
        {"onset and vowel to the pause", &syllable, 1, 0, true, 5100, 10000},
        {"everything after the first pause", &syllable, 0, 0, true, 1600, 10000},
        {"a consonant between vowels", &lone, 1, 1, true, 5600, 7400},
        {"more phonemes asked than spoken", &lone, 2, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        size_t start = 0;
        size_t end = 0;
        // The phoneme counts are of sounding phonemes. With one before and none after, the
        // syllable marks skip "&" and take "k" at 5 100 to the pause at 10 000; with one before
        // and one after, the lone marks skip "a" and take "s" at 5 600 up to "&" at 7 400. Two
        // before and one after need four sounding phonemes, and `lone` has only three.
        EXPECT_EQ(FindUnitMarks(*c.marks, c.before, c.after, start, end), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(start, c.start) << c.what;
            EXPECT_EQ(end, c.end) << c.what;
        }
    }
    size_t start = 0;
    size_t end = 0;
    // A unit with no pause after it has no end, so it is not found.
    EXPECT_FALSE(FindUnitMarks({{"_:", 0}, {"a", 100}}, 0, 0, start, end)) << "no pause after";
    EXPECT_FALSE(FindUnitMarks({}, 0, 0, start, end));
}

}  // namespace
}  // namespace voicekit
