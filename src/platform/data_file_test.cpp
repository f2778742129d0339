// Data files open only when they are regular files: a folder or a named pipe by the name of a
// data file reads as a missing file, at once.
#include "platform/data_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"

namespace platform {
namespace {

using testing::ScratchFolder;

TEST(DataFile, RegularFileReadsWholeWithEveryByte) {
    ScratchFolder folder;
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const std::string path = folder.Write("tarvel/som/DIFONES2.DIF", bytes);

    std::string text = "what was there before";
    ASSERT_TRUE(ReadDataFile(path, text));
    EXPECT_EQ(text, bytes);
    std::vector<uint8_t> samples{1, 2, 3};
    ASSERT_TRUE(ReadDataFile(path, samples));
    EXPECT_EQ(std::string(samples.begin(), samples.end()), bytes);

    const DataFile file = OpenDataFile(path);
    ASSERT_TRUE(file);
    char first[2] = {};
    EXPECT_EQ(std::fread(first, 1, 2, file.get()), 2u);
    EXPECT_EQ(first[1], 7);
}

#ifdef _WIN32
// Windows file systems have neither named pipes nor links a player makes: a folder is what
// stands in a data file's place there.
TEST(DataFile, AFolderOrNothingIsMissing) {
    ScratchFolder folder;
    for (const std::string& path :
         {std::string(), folder.Path() + "\\nada.wav", folder.MakeFolder("regras.rgr")}) {
        std::string text = "before";
        EXPECT_FALSE(ReadDataFile(path, text)) << path;
        EXPECT_FALSE(OpenDataFile(path)) << path;
    }
}
#else
TEST(DataFile, LinkToARegularFileOpens) {
    ScratchFolder folder;
    const std::string target = folder.Write("regras.rgr", "(A)=a\n");
    const std::string link = folder.Path() + "/link.rgr";
    std::filesystem::create_symlink(target, link);
    std::string text;
    ASSERT_TRUE(ReadDataFile(link, text));
    EXPECT_EQ(text, "(A)=a\n");
}

TEST(DataFile, AnythingButARegularFileIsMissing) {
    ScratchFolder folder;
    const std::string empty = folder.Write("vazio.wav", "");
    const std::string pipe = folder.MakePipe("_65.wav");
    // Held open at both ends, so that a plain open of the pipe would not wait but succeed.
    const int held = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    const std::string pipe_link = folder.Path() + "/link.wav";
    std::filesystem::create_symlink(pipe, pipe_link);
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"no path", ""},
        {"missing file", folder.Path() + "/nada.wav"},
        {"missing folder", folder.Path() + "/nada/x.wav"},
        {"folder", folder.MakeFolder("regras.rgr")},
        {"named pipe", pipe},
        {"link to a pipe", pipe_link},
        {"device", "/dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(OpenDataFile(c.path));
        std::string text = "left over";
        EXPECT_FALSE(ReadDataFile(c.path, text));
        EXPECT_TRUE(text.empty());
    }
    ::close(held);
    // An empty regular file is a file, with nothing in it.
    std::string text = "left over";
    EXPECT_TRUE(ReadDataFile(empty, text));
    EXPECT_TRUE(text.empty());
}

#endif

}  // namespace
}  // namespace platform
