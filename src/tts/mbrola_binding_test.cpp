// Binding an MBROLA library: all 23 names or nothing, and the program's own library has them.
#include "tts/mbrola_binding.h"

#include <gtest/gtest.h>

#include "tts/testing/library_files.h"

namespace tts {
namespace {

// FakeLibraryFile names test libraries: "full" has all the names, and "lacking" misses at least
// one.
const std::string kFull = testing::FakeLibraryFile("full");
const std::string kLacking = testing::FakeLibraryFile("lacking");
const std::string kOwn = testing::OwnLibraryFile();

TEST(MbrolaBindingTest, ALibraryLackingOneNameIsRefusedAndUnloaded) {
    MbrolaBinding binding({kLacking});
    EXPECT_FALSE(binding.BindMbrola());
    EXPECT_FALSE(binding.Bound());
    // A refused library must also have been unloaded.
    EXPECT_FALSE(testing::IsLoaded(kLacking));
    EXPECT_EQ(binding.Functions().init_MBR, nullptr);
}

TEST(MbrolaBindingTest, TheFirstCompleteLibraryIsKept) {
    // The missing file fails to open and the lacking one fails lookup, so the full one is kept and
    // kOwn is never tried.
    MbrolaBinding binding({testing::FakeLibraryFile("missing"), kLacking, kFull, kOwn});
    ASSERT_TRUE(binding.BindMbrola());
    EXPECT_EQ(binding.Library(), kFull);
    EXPECT_TRUE(testing::IsLoaded(kFull));
    EXPECT_NE(binding.Functions().appendf0_Phone, nullptr);
    binding.UnbindMbrola();
    EXPECT_FALSE(binding.Bound());
    EXPECT_FALSE(testing::IsLoaded(kFull));
    // The null-handle guard makes a second unbind do nothing.
    binding.UnbindMbrola();  // twice is harmless
}

TEST(MbrolaBindingTest, TheProgramsOwnLibraryHasEveryName) {
    MbrolaBinding binding({kOwn});
    ASSERT_TRUE(binding.BindMbrola()) << kOwn;
    const MbrolaFunctions& f = binding.Functions();
    EXPECT_EQ(f.getFreq_MBR(), 16000);
    char version[32];
    f.getVersion_MBR(version, sizeof version);
    EXPECT_STRNE(version, "");
}

TEST(MbrolaBindingTest, NoLibraryAtAll) {
    // An explicit empty list replaces the default argument; with nothing to try, BindMbrola
    // returns false.
    MbrolaBinding binding(std::vector<std::string>{});
    EXPECT_FALSE(binding.BindMbrola());
    EXPECT_FALSE(MbrolaBinding::DefaultLibraries().empty());
#ifdef _WIN32
    EXPECT_EQ(MbrolaBinding::DefaultLibraries().front(), "mbrola.dll");
#else
    EXPECT_EQ(MbrolaBinding::DefaultLibraries().front(), "libmbrola.so");
#endif
}

}  // namespace
}  // namespace tts
