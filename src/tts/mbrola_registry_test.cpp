// Where the engine finds MBROLA voices: the REGEDIT4 file, then the voices installed the Linux
// way, then the program's own.
#include "tts/mbrola_registry.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "tts/testing/library_files.h"

namespace tts {
namespace {

class MbrolaRegistryTest : public ::testing::Test {
  protected:
    bool Read(std::string_view path, std::string& value) const {
        // Every lookup through this helper starts at HKEY_LOCAL_MACHINE.
        return lookup_.ReadRegistryString("HKEY_LOCAL_MACHINE", path, value);
    }

    platform::testing::ScratchFolder scratch_;
    platform::Paths paths_{{{'C', scratch_.MakeFolder("c")}}};
    platform::Registry registry_{paths_};
    // Drive C maps to the scratch folder "c" and system voices to the scratch folder "system",
    // while own voices keep their default Windows path, which the drive mapping places under "c".
    MbrolaRegistry lookup_{registry_, paths_, scratch_.MakeFolder("system")};
};

TEST_F(MbrolaRegistryTest, TheFileAnswersFirstAndOnlyWithStrings) {
    SKIP_WHERE_THE_REGISTRY_IS_WINDOWS_OWN();
    // br4 holds a default and a named string, while en1's default is a REG_EXPAND_SZ.
    scratch_.Write("c/WINDOWS/REGISTRY.REG",
                   "REGEDIT4\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\br4]\n"
                   "@=\"C:\\\\mbrola\\\\br4\"\n"
                   "\"Nome\"=\"voz\"\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\en1]\n"
                   "@=hex(2):43,3a,5c,65,6e,31,00\n");
    // An installed en1 exists too, to show that a key present in the file is not passed over for
    // it.
    scratch_.Write("system/en1/en1", "voice");
    std::string value = "kept";
    struct Case {
        const char* path;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\", true, "C:\\mbrola\\br4"},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", true, "C:\\mbrola\\br4"},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\Nome", true, "voz"},
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\Outro", false, ""},
        // A REG_EXPAND_SZ is not a string to this reader, and the file's key is final.
        {"SOFTWARE\\TCTS\\Mbrola\\databases\\en1\\", false, ""},
        {"sem barra", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Reset before each case, because a failed read must leave the value as it was.
        value = "kept";
        EXPECT_EQ(Read(c.path, value), c.found);
        EXPECT_EQ(value, c.found ? c.value : "kept");
    }
}

TEST_F(MbrolaRegistryTest, InstalledVoicesAnswerAsRegistered) {
    SKIP_WHERE_THE_REGISTRY_IS_WINDOWS_OWN();
    const std::string system = scratch_.Write("system/br4/br4", "voice");
    scratch_.Write("c/tarvel/irematts/pt1", "own voice");
    std::string value;
    // Asked in capitals, the system voice is found under its lower-case name and answered as a
    // native path.
    EXPECT_TRUE(Read("SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", value));
    EXPECT_EQ(value, system);
    // The own voice answers as a Windows path, which NativePath maps through drive C.
    EXPECT_TRUE(Read("SOFTWARE\\TCTS\\Mbrola\\databases\\pt1\\", value));
    EXPECT_EQ(value, "C:\\tarvel\\irematts\\pt1");
    EXPECT_EQ(NativePath(paths_, value), scratch_.Path() + "/c/tarvel/irematts/pt1");
    EXPECT_EQ(NativePath(paths_, system), system);
    // Rejected here are an unknown voice, a named value, names that are "..", hold "/" or "\" or
    // are empty, and keys outside databases.
    for (const char* path :
         {"SOFTWARE\\TCTS\\Mbrola\\databases\\xx9\\",
          "SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\Nome", "SOFTWARE\\TCTS\\Mbrola\\databases\\..\\",
          "SOFTWARE\\TCTS\\Mbrola\\databases\\br4/br4\\",
          "SOFTWARE\\TCTS\\Mbrola\\databases\\C:\\tarvel\\irematts\\pt1\\",
          "SOFTWARE\\TCTS\\Mbrola\\databases\\", "SOFTWARE\\Outro\\br4\\"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Read(path, value));
    }
    // Installed voices answer only under HKEY_LOCAL_MACHINE.
    EXPECT_FALSE(lookup_.ReadRegistryString("HKEY_CURRENT_USER",
                                            "SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\", value));
}

}  // namespace
}  // namespace tts
