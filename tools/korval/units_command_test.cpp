#include <gtest/gtest.h>

#include "korval/test_drive.h"

namespace korval {
namespace {

using diphone::testing::MakeUnit;
using testing::TestDrive;

TEST(UnitsCommand, ListsEveryUnitWithItsSamplesAndTheMissingOnes) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$KAZA", 800), MakeUnit("$A", 500)});
    drive.voice.WriteLetter('b', std::vector<uint8_t>(300, 100));
    // "casa, BR": the word's unit, the comma a pause (no unit), b and r from their letter
    // files, where r has none.
    EXPECT_EQ(drive.Run({"units", "casa,", "BR"}), kExitOk) << drive.Err();
    EXPECT_EQ(drive.Out(), "$KAZA 800\n_98 300\n_114 0 missing\n");
}

TEST(UnitsCommand, ShowsTheFallbackOfAMissingUnit) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$A", 500)});
    EXPECT_EQ(drive.Run({"units", "casa"}), kExitOk) << drive.Err();
    EXPECT_EQ(drive.Out(), "$KAZA 0 missing\n$KAZ 0 missing\n$A 500\n");
}

TEST(UnitsCommand, TranslatesWithTheRuleFileGiven) {
    TestDrive drive;
    drive.WriteVoice({MakeUnit("$KAZA", 800), MakeUnit("$SA", 200)});
    const std::string rules = drive.Write("nova.rgr", "(C)=s\n(A)=a\n");
    EXPECT_EQ(drive.Run({"units", "--rules", rules, "ca"}), kExitOk) << drive.Err();
    EXPECT_EQ(drive.Out(), "$SA 200\n");
}

TEST(UnitsCommand, ReportsAVoiceThatDoesNotLoad) {
    TestDrive drive;
    drive.WriteIni(testing::kIni);  // names the database TESTE, which is not there
    EXPECT_EQ(drive.Run({"units", "casa"}), kExitNoFile);
    EXPECT_EQ(drive.Out(), "");
    EXPECT_NE(drive.Err().find("Erro de inicializa\xC3\xA7\xC3\xA3o: 1"), std::string::npos)
        << drive.Err();
    EXPECT_NE(drive.Err().find("Banco de dados de voz: TESTE"), std::string::npos);

    EXPECT_EQ(drive.Run({"units"}), kExitUsage);
}

}  // namespace
}  // namespace korval
