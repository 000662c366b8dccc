// Levels kept by hand: levelgen leaves their map and goals row alone, the check
// that the committed files match the tables passes over exactly those levels,
// and the design table describes them as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LevelSet.h"
#include "Tuning.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each test edits a temporary copy of the level files taken from this tree, which is itself only
// read. differing() then names the files that no longer match what levelgen would build from the
// tuning and that copy, and regenerate() writes that build back. The tuning's handKept list
// decides whether an edit counts as a difference, so it is set before either is called.
const std::string kSource = MEADOW_SOURCE_DIR;
const std::string kHandMade = kSource + "/tests/fixtures/levels/handmade/map12.tmx";

// Binary mode keeps line endings, so comparisons are byte for byte. A file that cannot be opened
// reads as empty text.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before levelgen
// reads it.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A copy of the repository's level files to run levelgen on, with the measurements they are marked from.
class HandKeptLevels : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(kSource + "/assets", assets(), fs::copy_options::recursive);
        fs::create_directories(root() / "docs");
        fs::copy_file(kSource + "/docs/levels.md", root() / "docs" / "levels.md");
        fs::copy(kSource + "/docs/balance", root() / "docs" / "balance", fs::copy_options::recursive);
        tuning = levelgen::tuning();
    }
    fs::path root() const { return fs::path(dir.path()); }
    fs::path assets() const { return root() / "assets"; }
    fs::path map(int level) const { return assets() / ("map" + std::to_string(level) + ".tmx"); }

    // Replaces the record of `level` in tollgate.json, in the file's own layout.
    void setRecord(int level, const std::string& elements) {
        // The key includes the closing quote, so level 1 does not match "MyLevel12". That key is
        // 14 characters long: found at 100, its elements start at 114, and with the bracket at 118
        // the old 4 characters are replaced.
        std::string text = readText(assets() / "tollgate.json");
        const std::string key = "\"MyLevel" + std::to_string(level) + "\": [";
        const size_t at = text.find(key);
        // A failed assertion leaves only this helper, with the file unwritten; the calling test
        // carries on.
        ASSERT_NE(at, std::string::npos);
        const size_t end = text.find(']', at);
        text.replace(at + key.size(), end - at - key.size(), elements);
        writeText(assets() / "tollgate.json", text);
    }
    // A designer's level 12: the hand-made map and its own row.
    void designLevel12() {
        fs::copy_file(kHandMade, map(12), fs::copy_options::overwrite_existing);
        setRecord(12, "12, 30, 15, 0, 18, 0, 0, 2");
    }
    // Returns bare file names, sorted so that tests can compare whole lists. A failed build is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<std::string> differing() {
        levelgen::LevelSet set;
        std::string error;
        EXPECT_TRUE(levelgen::buildLevelSet(tuning, root(), set, error)) << error;
        std::vector<std::string> names;
        for (const fs::path& p : levelgen::differingFiles(set)) names.push_back(p.filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Builds afresh from the files as they stand now, and writes nothing if the build fails.
    void regenerate() {
        levelgen::LevelSet set;
        std::string error;
        ASSERT_TRUE(levelgen::buildLevelSet(tuning, root(), set, error)) << error;
        ASSERT_TRUE(levelgen::writeLevelSet(set, error)) << error;
    }

    test::TempDir dir;
    levelgen::Tuning tuning;
};

using Names = std::vector<std::string>;

TEST_F(HandKeptLevels, AHandEditOfAGeneratedLevelIsReportedAndUndone) {
    // Starting with no differences shows that those found later come from the edit.
    EXPECT_EQ(differing(), Names{});
    const std::string generated = readText(map(12));
    designLevel12();
    EXPECT_EQ(differing(), (Names{"map12.tmx", "tollgate.json"}));
    regenerate();
    EXPECT_EQ(readText(map(12)), generated);
    EXPECT_EQ(differing(), Names{});
}

TEST_F(HandKeptLevels, AKeptLevelIsLeftAloneAndDescribedAsItIs) {
    designLevel12();
    tuning.handKept = {12};
    // Only the design table still tells the tables' level 12.
    EXPECT_EQ(differing(), Names{"levels.md"});
    const std::string tollgateBefore = readText(assets() / "tollgate.json");
    regenerate();
    EXPECT_EQ(differing(), Names{});
    EXPECT_EQ(readText(map(12)), readText(kHandMade));
    EXPECT_EQ(readText(assets() / "tollgate.json"), tollgateBefore);
    const std::string doc = readText(root() / "docs" / "levels.md");
    // From the row 12, 30, 15, 0, 18, ...: 30 is shown as it is, then 15 and 18 become 0:15 and
    // 2:18 by position, and the zero between them is left out.
    EXPECT_NE(doc.find("| 12 | 9×9 hand-made, 58 cells | 30 | 0:15 2:18 | summer | ice 3, lawn 1, bog 1, mouse 1, "
                       "flower 1, sand 1 |"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("Kept by hand: 12."), std::string::npos);

    // The kept row stays element for element, extra elements included.
    setRecord(12, "12, 30, 15, 0, 18, 0, 0, 2, 99");
    // Nothing is regenerated first, so the extra 99 must not change the expected levels.md either.
    EXPECT_EQ(differing(), Names{});
}

TEST_F(HandKeptLevels, OnlyTheKeptLevelsArePassedOver) {
    designLevel12();
    fs::copy_file(kHandMade, map(13), fs::copy_options::overwrite_existing);
    setRecord(14, "14, 40, 10, 0, 0, 0, 0, 1");
    tuning.handKept = {12};
    // tollgate.json is listed for row 14 alone, since row 12 is kept; levels.md still has to take
    // up level 12.
    EXPECT_EQ(differing(), (Names{"levels.md", "map13.tmx", "tollgate.json"}));
    regenerate();
    // Level 13 and the row of level 14 are the tables' again; level 12 is still the designer's.
    EXPECT_EQ(readText(map(12)), readText(kHandMade));
    EXPECT_NE(readText(map(13)), readText(kHandMade));
    EXPECT_NE(readText(assets() / "tollgate.json").find("\"MyLevel12\": [12, 30, 15, 0, 18, 0, 0, 2]"),
              std::string::npos);
    EXPECT_EQ(readText(assets() / "tollgate.json").find("[14, 40, 10,"), std::string::npos);
}

TEST_F(HandKeptLevels, AMarkThatCannotBeHonouredStopsTheRun) {
    struct Case {
        std::vector<int> kept;
        const char* complaint;
    };
    const Case cases[] = {
        {{0}, "handKept lists level 0, not a level 1 to 114"},
        {{115}, "handKept lists level 115, not a level 1 to 114"},
        {{20}, "level 20 is kept by hand, but cannot read"},
        {{21}, "level 21 is kept by hand, but tollgate.json has no member \"MyLevel21\""},
    };
    // Both kinds of damage are in place for all the cases, so the complaint about level 21 also
    // shows that the missing map 20 does not matter unless it is kept.
    fs::remove(map(20));
    std::string goals = readText(assets() / "tollgate.json");
    // The match starts at the indentation and the erase runs through the newline, so the whole
    // line goes.
    const size_t at = goals.find("  \"MyLevel21\"");
    goals.erase(at, goals.find('\n', at) + 1 - at);
    writeText(assets() / "tollgate.json", goals);
    for (const Case& c : cases) {
        tuning.handKept = c.kept;
        levelgen::LevelSet set;
        std::string error;
        EXPECT_FALSE(levelgen::buildLevelSet(tuning, root(), set, error)) << c.complaint;
        EXPECT_NE(error.find(c.complaint), std::string::npos) << error;
    }
}

}  // namespace
