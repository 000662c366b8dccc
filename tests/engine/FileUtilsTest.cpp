#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "support/TempDir.h"

using engine::FileUtils;

namespace {

void writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { saved = FileUtils::instance().searchPaths(); }
    void TearDown() override { FileUtils::instance().setSearchPaths(saved); }
    std::vector<std::string> saved;
    test::TempDir first, second;
};

TEST_F(FileUtilsTest, FirstSearchPathHoldingTheNameWins) {
    writeFile(first.path() + "/level.txt", "first");
    writeFile(second.path() + "/level.txt", "second");
    writeFile(second.path() + "/only.txt", "only");
    FileUtils::instance().setSearchPaths({second.path()});
    FileUtils::instance().addSearchPath(first.path(), /*front=*/true);

    EXPECT_EQ(FileUtils::instance().getStringFromFile("level.txt"), "first");
    EXPECT_EQ(FileUtils::instance().getStringFromFile("only.txt"), "only");
    EXPECT_EQ(FileUtils::instance().fullPathForFilename("only.txt"), second.path() + "/only.txt");
}

TEST_F(FileUtilsTest, MissingFileFailsWithOneLogLine) {
    FileUtils::instance().setSearchPaths({first.path()});
    std::vector<std::string> lines;
    auto old = engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    std::vector<uint8_t> data{1, 2, 3};
    bool ok = FileUtils::instance().getData("nope.bin", data);
    engine::setLogSink(old);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(data.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nope.bin"), std::string::npos);
}

TEST(FileUtilsPaths, DirectoryAndJoin) {
    EXPECT_EQ(FileUtils::directoryOf("a/b/c.tsx"), "a/b/");
    EXPECT_EQ(FileUtils::directoryOf("c.tsx"), "");
    EXPECT_EQ(FileUtils::join("a/b/", "c.png"), "a/b/c.png");
    EXPECT_EQ(FileUtils::join("a/b", "c.png"), "a/b/c.png");
    EXPECT_EQ(FileUtils::join("a", "/abs/c.png"), "/abs/c.png");
    EXPECT_EQ(FileUtils::join("", "c.png"), "c.png");
}

}  // namespace
