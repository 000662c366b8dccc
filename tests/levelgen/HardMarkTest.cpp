// The hard mark a player sees on the map follows the measured win rate of the
// player the levels are tuned to, not the design's list and not the random player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "LevelSet.h"
#include "Measured.h"
#include "Tuning.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Builds the level set from a temporary copy of the assets and balance figures and checks which
// levels come out marked hard. setWins edits the copied figures, so the source tree stays as it
// is. The edits must come before buildLevelSet, which gets the copy's root as its input.
const std::string kSource = MEADOW_SOURCE_DIR;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class HardMark : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(kSource + "/assets", root() / "assets", fs::copy_options::recursive);
        // docs has to exist first, since fs::copy creates the target folder but not its missing
        // parents.
        fs::create_directories(root() / "docs");
        fs::copy(kSource + "/docs/balance", root() / "docs" / "balance", fs::copy_options::recursive);
    }
    fs::path root() const { return fs::path(dir.path()); }

    // Rewrites one level's figures in docs/balance/<policy>.json: `wins` of 100 plays.
    void setWins(const std::string& policy, int level, int wins) {
        const fs::path file = root() / "docs" / "balance" / (policy + ".json");
        std::string text = readText(file);
        // The closing comma keeps level 2 from matching level 21.
        const std::string key = "\"level\": " + std::to_string(level) + ",";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << policy << " " << level;
        // The block runs from the level to the next closing brace, so plays and wins must follow
        // level in the same object.
        const size_t end = text.find('}', at);
        std::string block = text.substr(at, end - at);
        block = std::regex_replace(block, std::regex("\"plays\": [0-9]+"), "\"plays\": 100");
        block = std::regex_replace(block, std::regex("\"wins\": [0-9]+"), "\"wins\": " + std::to_string(wins));
        text.replace(at, end - at, block);
        std::ofstream(file, std::ios::binary) << text;
    }

    test::TempDir dir;
};

}  // namespace

TEST_F(HardMark, FollowsTheTunedPlayersMeasuredWinRate) {
    const levelgen::Tuning& t = levelgen::tuning();
    // Both stay clear of the limit: a markHardBelow of 0.5 would give 40 and 80 wins.
    const int below = static_cast<int>(100 * t.designed.markHardBelow) - 10;
    const int above = static_cast<int>(100 * t.designed.markHardBelow) + 30;
    // In each case the casual figure points the other way from the expected mark, so following the
    // wrong player fails.
    struct Case {
        const char* name;
        int level;
        int tunedWins, casualWins;
        bool hard;
    } cases[] = {
        {"an ordinary level the tuned player loses often", 21, below, 95, true},
        {"an ordinary level only the random player loses", 22, 95, 5, false},
        {"a level designed hard that the tuned player wins", 18, above, 5, false},
    };
    for (const Case& c : cases) {
        setWins(levelgen::kTunedFor, c.level, c.tunedWins);
        setWins("casual", c.level, c.casualWins);
    }
    levelgen::LevelSet set;
    std::string error;
    ASSERT_TRUE(levelgen::buildLevelSet(t, root(), set, error)) << error;
    ASSERT_TRUE(set.stale.empty()) << set.stale.front();  // the committed measurements fit the committed levels
    // Plans are stored from index 0, so level 21 is plans[20].
    for (const Case& c : cases) EXPECT_EQ(set.plans[static_cast<size_t>(c.level - 1)].hard, c.hard) << c.name;
}
