// Console font lookup against the fonts the project installs (DejaVu and Liberation): a face
// found by name, a bold weight, and every way of not finding the face ending on a monospace one.
#include "platform/sdl/font_lookup.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

namespace platform::sdl {
namespace {

// Fontconfig keeps its configuration until FcFini; letting it go at the end of the run keeps
// the leak checker's report to what the program itself forgot.
class FontconfigRelease : public ::testing::Environment {
  public:
    void TearDown() override { FcFini(); }
};
const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new FontconfigRelease);

std::string FileName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

TEST(FontLookup, FindsTheNamedMonospaceFace) {
    struct Case {
        const char* face;
        int weight;
        const char* file;
        bool bold;
    };
    const Case cases[] = {
        {"DejaVu Sans Mono", 0, "DejaVuSansMono.ttf", false},
        {"Liberation Mono", 0, "LiberationMono-Regular.ttf", false},
        {"liberation mono", 400, "LiberationMono-Regular.ttf", false},
        {"Liberation Mono", 700, "LiberationMono-Bold.ttf", true},
    };
    for (const Case& c : cases) {
        const auto font = FindConsoleFont(c.face, c.weight);
        ASSERT_TRUE(font.has_value()) << c.face;
        EXPECT_EQ(FileName(font->path), c.file) << c.face << " weight " << c.weight;
        EXPECT_TRUE(font->monospace) << c.face;
        EXPECT_EQ(font->bold, c.bold) << c.face << " weight " << c.weight;
    }
}

// A proportional face, a name nobody has, no name, and names no font could have all end on a
// monospace face; a proportional face would break the cells.
TEST(FontLookup, FallsBackToAMonospaceFace) {
    const std::string odd_bytes("Mono\x01\x7f\xff\xfe", 8);
    const std::string long_name(10000, 'M');
    for (const std::string& face :
         {std::string("DejaVu Sans"), std::string("Lucida Console"),
          std::string("Xyzzy Nonexistent Face"), std::string(), odd_bytes, long_name}) {
        const auto font = FindConsoleFont(face, 0);
        ASSERT_TRUE(font.has_value()) << face;
        EXPECT_TRUE(font->monospace) << face << " gave " << font->path;
        EXPECT_NE(FileName(font->path), "DejaVuSans.ttf");
    }
}

TEST(FontLookup, OutOfRangeWeightsStillFindAFace) {
    for (int weight : {-5, 1, 1000, 100000}) {
        const auto font = FindConsoleFont("DejaVu Sans Mono", weight);
        ASSERT_TRUE(font.has_value()) << weight;
        EXPECT_TRUE(font->monospace) << weight;
    }
}

}  // namespace
}  // namespace platform::sdl
