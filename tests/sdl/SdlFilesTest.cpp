// Files through SDL_RWFromFile, as the game reads them on every SDL build
// (on Android the same calls read the app's packed assets).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sdl/SdlFiles.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

TEST(SdlFilesTest, ReadsWholeFilesAndRefusesDirectoriesMissingAndOversizedFiles) {
    test::TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(dir.file("a.txt")) << "meadow";
    std::ofstream(dir.file("empty.txt"));
    std::filesystem::create_directory(dir.file("sub"));
    const SdlFileSource files;

    EXPECT_TRUE(files.isFile(dir.file("a.txt")));
    EXPECT_EQ(files.size(dir.file("a.txt")), 6);
    std::vector<uint8_t> out;
    std::string why;
    ASSERT_TRUE(files.read(dir.file("a.txt"), 100, out, why)) << why;
    EXPECT_EQ(std::string(out.begin(), out.end()), "meadow");
    // An empty file is a successful read with no bytes, not an error.
    ASSERT_TRUE(files.read(dir.file("empty.txt"), 100, out, why)) << why;
    EXPECT_TRUE(out.empty());

    struct Case {
        std::string path;
        size_t max;
        const char* why;
    };
    // The limit is on the file's whole size: "meadow" has 6 bytes, so a maximum of 5 refuses it
    // rather than cutting it short.
    const Case bad[] = {{dir.file("sub"), 100, "not a file"},
                        {dir.file("absent.txt"), 100, "cannot open"},
                        {dir.file("a.txt"), 5, "unusable size (6 bytes)"}};
    for (const Case& c : bad) {
        // The buffer starts with three stale bytes, so finding it empty afterwards shows that a
        // failed read clears its output.
        out.assign(3, 1);
        EXPECT_FALSE(files.read(c.path, c.max, out, why)) << c.path;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        EXPECT_TRUE(out.empty());
    }
    EXPECT_FALSE(files.isFile(dir.file("sub")));
    EXPECT_FALSE(files.isFile(dir.file("absent.txt")));
    // A directory has no usable size, which is reported as -1 so that it differs from an empty
    // file's 0.
    EXPECT_EQ(files.size(dir.file("sub")), -1);
}

}  // namespace
