// Binding an MBROLA library: all 23 names or nothing, and the program's own library has them.
#include "tts/mbrola_binding.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace tts {
namespace {

const std::string kFolder = FAKE_MBROLA_DIR;
const std::string kFull = kFolder + "/libfake_mbrola_full.so";
const std::string kLacking = kFolder + "/libfake_mbrola_lacking.so";
const std::string kOwn = std::string(DUPLORA_BINARY_DIR) + "/libduplora-mbrola.so";

bool Loaded(const std::string& file) {
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
}

TEST(MbrolaBindingTest, ALibraryLackingOneNameIsRefusedAndUnloaded) {
    MbrolaBinding binding({kLacking});
    EXPECT_FALSE(binding.BindMbrola());
    EXPECT_FALSE(binding.Bound());
    EXPECT_FALSE(Loaded(kLacking));
    EXPECT_EQ(binding.Functions().init_MBR, nullptr);
}

TEST(MbrolaBindingTest, TheFirstCompleteLibraryIsKept) {
    MbrolaBinding binding({kFolder + "/missing.so", kLacking, kFull, kOwn});
    ASSERT_TRUE(binding.BindMbrola());
    EXPECT_EQ(binding.Library(), kFull);
    EXPECT_TRUE(Loaded(kFull));
    EXPECT_NE(binding.Functions().appendf0_Phone, nullptr);
    binding.UnbindMbrola();
    EXPECT_FALSE(binding.Bound());
    EXPECT_FALSE(Loaded(kFull));
    binding.UnbindMbrola();  // twice is harmless
}

TEST(MbrolaBindingTest, TheProgramsOwnLibraryHasEveryName) {
    MbrolaBinding binding({kOwn});
    ASSERT_TRUE(binding.BindMbrola()) << ::dlerror();
    const MbrolaFunctions& f = binding.Functions();
    EXPECT_EQ(f.getFreq_MBR(), 16000);
    char version[32];
    f.getVersion_MBR(version, sizeof version);
    EXPECT_STRNE(version, "");
}

TEST(MbrolaBindingTest, NoLibraryAtAll) {
    MbrolaBinding binding(std::vector<std::string>{});
    EXPECT_FALSE(binding.BindMbrola());
    EXPECT_FALSE(MbrolaBinding::DefaultLibraries().empty());
    EXPECT_EQ(MbrolaBinding::DefaultLibraries().front(), "libmbrola.so");
}

}  // namespace
}  // namespace tts
