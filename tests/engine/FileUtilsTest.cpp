/*
 * Tests how names are resolved against the search paths and how files are then read, both from
 * disk and through a replaceable file source. FileUtils is a single shared instance, so what one
 * test changes would reach the next. The fixture puts the search paths back after each test, but
 * not the file source, which the test that installs one must reset itself. Two temporary
 * directories per test stand for competing search paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "support/TempDir.h"

using engine::FileUtils;

namespace {

// ASSERT_NE needs a function returning void and leaves just this helper, so the calling test runs
// on after a failed open.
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
    // Adding at the front puts this directory before the one already set, so its level.txt hides
    // the other.
    FileUtils::instance().addSearchPath(first.path(), /*front=*/true);

    EXPECT_EQ(FileUtils::instance().getStringFromFile("level.txt"), "first");
    EXPECT_EQ(FileUtils::instance().getStringFromFile("only.txt"), "only");
    EXPECT_EQ(FileUtils::instance().fullPathForFilename("only.txt"), second.path() + "/only.txt");
}

// A language change sets new search paths while the loader thread finds its
// files: every lookup sees the old list or the new one, never a torn one.
TEST_F(FileUtilsTest, SearchPathsChangeWhileAnotherThreadLooksFilesUp) {
    // Both directories hold the name, so a lookup has a hit under either list. An empty or mixed
    // path can then only come from a list read while it changed.
    writeFile(first.path() + "/sheet.txt", "first");
    writeFile(second.path() + "/sheet.txt", "second");
    // Lists of different lengths, so that each change moves the vector's storage.
    std::vector<std::string> one{first.path()}, many;
    // Forty directories that do not exist make the lookup walk the whole list before its hit,
    // widening the time in which a change can interfere.
    for (int i = 0; i < 40; ++i) many.push_back(second.path() + "/nothing-here-" + std::to_string(i));
    many.push_back(second.path());
    FileUtils& files = FileUtils::instance();
    files.setSearchPaths(one);
    std::atomic<bool> done{false};
    std::atomic<int> strange{0};
    std::thread loader([&] {
        while (!done) {
            const std::string found = files.fullPathForFilename("sheet.txt");
            if (found != first.path() + "/sheet.txt" && found != second.path() + "/sheet.txt") ++strange;
        }
    });
    // Even rounds set the long list and odd rounds the short one.
    for (int i = 0; i < 20000; ++i) files.setSearchPaths(i % 2 ? one : many);
    // Must come before join(), since the loader loops until it sees the flag.
    done = true;
    loader.join();
    EXPECT_EQ(strange, 0);
}

TEST_F(FileUtilsTest, MissingFileFailsWithOneLogLine) {
    FileUtils::instance().setSearchPaths({first.path()});
    std::vector<std::string> lines;
    auto old = engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    std::vector<uint8_t> data{1, 2, 3};
    bool ok = FileUtils::instance().getData("nope.bin", data);
    // Restored before the checks, because the sink writes to a local vector and a failing ASSERT
    // would leave the test with it still installed.
    engine::setLogSink(old);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(data.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nope.bin"), std::string::npos);
}

// Files packed somewhere only the source can reach (an Android app's assets):
// every lookup, size and read of FileUtils, and what is built on it, goes
// through the source installed.
class PackedSource : public engine::FileSource {
public:
    std::map<std::string, std::string> files;
    // Mutable because isFile() is const and still has to record each path it is asked for.
    mutable std::vector<std::string> asked;
    bool isFile(const std::string& path) const override {
        asked.push_back(path);
        return files.count(path) != 0;
    }
    // -1 tells a missing file from an empty one.
    long long size(const std::string& path) const override {
        auto it = files.find(path);
        return it == files.end() ? -1 : static_cast<long long>(it->second.size());
    }
    // Refuses a file above maxBytes as it does a missing one: it fills in why and leaves out
    // untouched.
    bool read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why) const override {
        auto it = files.find(path);
        if (it == files.end() || it->second.size() > maxBytes) {
            why = "cannot open: not packed";
            return false;
        }
        out.assign(it->second.begin(), it->second.end());
        return true;
    }
};

TEST_F(FileUtilsTest, EveryReadGoesThroughTheInstalledSource) {
    auto packed = std::make_unique<PackedSource>();
    // Ownership moves to FileUtils below. This plain pointer keeps the fake within reach, and must
    // not be used after the source is replaced.
    PackedSource* source = packed.get();
    source->files["tollgate.json"] = "{}";
    source->files["fonts/a.ttf"] = "font";
    FileUtils& files = FileUtils::instance();
    files.setFileSource(std::move(packed));
    files.setSearchPaths({""});  // the packed root
    std::string text;
    EXPECT_TRUE(files.getString("tollgate.json", text));
    EXPECT_EQ(text, "{}");
    EXPECT_EQ(files.fileSize("fonts/a.ttf"), 4);
    EXPECT_EQ(files.fullPathForFilename("fonts/a.ttf"), "fonts/a.ttf");
    EXPECT_FALSE(files.isFileExist("map1.tmx"));
    // The miss alone would not prove much: the record shows that the question reached the source
    // and did not go to the disk.
    EXPECT_NE(std::find(source->asked.begin(), source->asked.end(), "map1.tmx"), source->asked.end());
    std::vector<uint8_t> bytes;
    // The file has 4 bytes and the limit is 3.
    EXPECT_FALSE(files.getData("fonts/a.ttf", bytes, 3)) << "larger than asked for";
    EXPECT_TRUE(bytes.empty());

    // Has to happen here, or later tests would look for their files in the packed source.
    files.setFileSource(nullptr);  // plain files again
    writeFile(first.file("plain.txt"), "plain");
    files.setSearchPaths({first.path()});
    EXPECT_EQ(files.getStringFromFile("plain.txt"), "plain");
    EXPECT_FALSE(files.isFileExist("tollgate.json"));
}

// directoryOf() keeps the trailing slash, and join() adds one only where it is missing. An
// absolute second part replaces the directory, and an empty directory adds no leading slash.
TEST(FileUtilsPaths, DirectoryAndJoin) {
    EXPECT_EQ(FileUtils::directoryOf("a/b/c.tsx"), "a/b/");
    EXPECT_EQ(FileUtils::directoryOf("c.tsx"), "");
    EXPECT_EQ(FileUtils::join("a/b/", "c.png"), "a/b/c.png");
    EXPECT_EQ(FileUtils::join("a/b", "c.png"), "a/b/c.png");
    EXPECT_EQ(FileUtils::join("a", "/abs/c.png"), "/abs/c.png");
    EXPECT_EQ(FileUtils::join("", "c.png"), "c.png");
}

}  // namespace
