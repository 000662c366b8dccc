// `levelgen --check-level` on levels made by hand, as a designer runs it after
// saving: the real command, its exit status and the lines it prints.
#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TiledTools.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Runs the real levelgen binary on copies of fixture levels in a temporary folder and compares its
// exit status and output with exact text. A test puts files into dir, calls check and reads the
// result: linesFor picks out one file's lines, has looks for a whole line among them, ruleLines
// counts the reported problems. The statuses expected are 0 for sound files, 1 for a problem and 2
// for a wrong call. Since the wording is matched literally, a changed message in the command needs
// the same change here.
const std::string kSource = MEADOW_SOURCE_DIR;
const std::string kFixtures = kSource + "/tests/fixtures/levels/";

class CheckLevelCommand : public ::testing::Test {
protected:
    // A folder laid out like assets/: the board tileset with its picture.
    void SetUp() override {
        // The picture has to come along with the tileset, because its absence alone makes the
        // check end with status 1.
        for (const char* f : {"boardTiles.tsx", "boardTiles.png"}) fs::copy_file(kSource + "/assets/" + f, dir.file(f));
    }
    // The map and goals of a fixture folder, as map12.tmx and tollgate.json.
    void levelFrom(const std::string& fixture, const std::string& mapName = "map12.tmx") {
        // mapName changes only the map's name; the goals land as tollgate.json beside it, where
        // the command looks when no --goals is given.
        fs::copy_file(kFixtures + fixture + "/map12.tmx", dir.file(mapName), fs::copy_options::overwrite_existing);
        fs::copy_file(kFixtures + fixture + "/tollgate.json", dir.file("tollgate.json"),
                      fs::copy_options::overwrite_existing);
    }
    // args goes into the shell line unquoted, so one string can hold options and several paths,
    // but no path may contain a space. Standard error is merged into r.out.
    test::CommandResult check(const std::string& args) {
        return test::runCommand(std::string(LEVELGEN_BINARY) + " --check-level " + args + " 2>&1");
    }
    // The lines printed for `file`, without the file name in front.
    static std::vector<std::string> linesFor(const test::CommandResult& r, const std::string& file) {
        std::vector<std::string> v;
        // rfind with position 0 matches only at the start of a line. For the file /t/map12.tmx,
        // "/t/map12.tmx: level 12: 6 problems" becomes "level 12: 6 problems", so file must be
        // spelled as it was passed to the command.
        for (const std::string& l : r.lines())
            if (l.rfind(file + ": ", 0) == 0) v.push_back(l.substr(file.size() + 2));
        return v;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    static int ruleLines(const std::vector<std::string>& lines) {
        int n = 0;
        for (const std::string& l : lines) n += l.find(" [rule: ") != std::string::npos;
        return n;
    }
    test::TempDir dir;
};

TEST_F(CheckLevelCommand, AGoodHandMadeLevelPasses) {
    levelFrom("handmade");
    const std::string map = dir.file("map12.tmx");
    const test::CommandResult r = check(map);
    const std::vector<std::string> lines = linesFor(r, map);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ruleLines(lines), 0) << r.out;
    // The goals add up to 15 + 18 = 33 pieces, and 58 playable cells of 9 x 9 = 81 leave 23 that
    // are not.
    EXPECT_TRUE(has(lines, "level 12 is sound: 9 x 9 board, 58 playable cells, 30 moves, goals 0:15 2:18, summer"))
        << r.out;
    // Not marked as kept by hand, so the generator would put its own level 12 back.
    EXPECT_TRUE(has(lines,
                    "note: level 12 differs from what the tables write and the next levelgen run overwrites it; "
                    "to keep it, add 12 to handKept in tools/levelgen/Tuning.cpp"))
        << r.out;
    // A sound level is played: 100 plays of the human player on its own files.
    int wins = -1, games = 0;
    // %*d reads the percentage without storing it: "win rate 90% (90 of 100 games)" sets wins to
    // 90 and games to 100. If no line matches, the starting values stay and both checks below
    // fail.
    for (const std::string& l : lines) std::sscanf(l.c_str(), "win rate %*d%% (%d of %d games)", &wins, &games);
    EXPECT_EQ(games, 100) << r.out;
    EXPECT_GT(wins, 50) << r.out;  // an easy level: 33 goal pieces in 30 moves
}

TEST_F(CheckLevelCommand, ABrokenHandMadeLevelNamesEachCellAndRule) {
    levelFrom("broken");
    const std::string map = dir.file("map12.tmx");
    const test::CommandResult r = check(map);
    const std::vector<std::string> lines = linesFor(r, map);
    EXPECT_EQ(r.status, 1) << r.out;
    // Six lines carry a rule and the last is the summary that counts them. The goals line follows
    // from the moves: 33 pieces / 3 moves = 11 a move, above the limit of 8.0.
    const char* const expected[] = {
        "cell (0, 0): ice object 5 is on a hole [rule: obstacles and creatures stand on playable cells]",
        "cell (3, 3): object 6 is drawn with the lawn tile, which ice objects (Type 2) do not use "
        "[rule: each object group uses its own tile]",
        "cell (0, 3): the mouse of object 10 starts in the leftmost column and leaves at once "
        "[rule: a mouse starts with room to walk]",
        "cell (7, 4): the cell holds two objects of one kind [rule: one object of a kind per cell]",
        "3 moves, not within 5 to 99 [rule: moves within limits]",
        "33 goal pieces in 3 moves is more than 8.0 a move [rule: goals a player can reach]",
        "level 12: 6 problems",
    };
    for (const char* line : expected) EXPECT_TRUE(has(lines, line)) << line << "\nin:\n" << r.out;
    // With the six rule lines found above, this count shows that no further problem was reported.
    EXPECT_EQ(ruleLines(lines), 6) << r.out;
    // A broken level is not played.
    EXPECT_EQ(r.out.find("win rate"), std::string::npos) << r.out;
}

TEST_F(CheckLevelCommand, ADraftTakesItsLevelAndGoalsFromTheOptions) {
    levelFrom("handmade", "draft.tmx");
    // Moving the goals off the default name makes --goals necessary. The three runs below add one
    // option at a time: without a level the name fails, with the level alone the goals are not
    // found, with both the draft passes.
    fs::rename(dir.file("tollgate.json"), dir.file("draft-goals.json"));
    const std::string draft = dir.file("draft.tmx");

    test::CommandResult r = check(draft);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(linesFor(r, draft), "cannot tell the level from the name: call it map<n>.tmx or give --level N"))
        << r.out;

    r = check("--level 12 " + draft);
    EXPECT_EQ(r.status, 1) << r.out;
    // Searched in the whole output, because the message is about tollgate.json and not about the
    // draft that linesFor would select.
    EXPECT_NE(r.out.find("cannot read " + dir.file("tollgate.json") + " [rule: every level has a full goals row]"),
              std::string::npos)
        << r.out;

    r = check("--level 12 --goals " + dir.file("draft-goals.json") + " " + draft);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(
        has(linesFor(r, draft), "level 12 is sound: 9 x 9 board, 58 playable cells, 30 moves, goals 0:15 2:18, summer"))
        << r.out;
}

TEST_F(CheckLevelCommand, ATilesetWithoutItsPictureIsReported) {
    levelFrom("handmade");
    fs::remove(dir.file("boardTiles.png"));
    const std::string map = dir.file("map12.tmx");
    const test::CommandResult r = check(map);
    EXPECT_EQ(r.status, 1);
    // The fault lies in the tileset, yet its line is printed under the name of the map that uses
    // it.
    EXPECT_TRUE(has(linesFor(r, map),
                    "boardTiles.tsx: its picture \"boardTiles.png\" is not beside it "
                    "[rule: the tileset's picture lies beside it, or the editor shows placeholders]"))
        << r.out;
}

TEST_F(CheckLevelCommand, AGoalsFileIsCheckedAsAWhole) {
    const std::string shipped = kSource + "/assets/tollgate.json";
    test::CommandResult r = check(shipped);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(linesFor(r, shipped), "every level has its goals row")) << r.out;

    // The hand-made level's file holds level 12 alone.
    const std::string partial = kFixtures + "handmade/tollgate.json";
    r = check(partial);
    EXPECT_EQ(r.status, 1) << r.out;
    const std::vector<std::string> lines = linesFor(r, partial);
    EXPECT_TRUE(has(lines, "tollgate.json has no member \"MyLevel1\" [rule: every level has a full goals row]"))
        << r.out;
    // One problem for each absent row: 114 levels less level 12 gives 113.
    EXPECT_TRUE(has(lines, "113 problems")) << r.out;
}

TEST_F(CheckLevelCommand, TheShippedLevelsPassAsTheTablesWriteThem) {
    std::string maps;
    // All 114 paths go into a single run, each with a space in front to part it from the one
    // before.
    for (int n = 1; n <= 114; ++n) maps += " " + kSource + "/assets/map" + std::to_string(n) + ".tmx";
    const test::CommandResult r = check(maps + " --plays 0");  // measured in docs/balance already
    EXPECT_EQ(r.status, 0) << r.out;
    int sound = 0, asWritten = 0;
    // Takes the lines of all files together, so each total must come to one line per map.
    for (const std::string& l : r.lines()) {
        sound += l.find(" is sound: ") != std::string::npos;
        asWritten += l.find(" is what the tables write") != std::string::npos;
    }
    EXPECT_EQ(sound, 114) << r.out;
    EXPECT_EQ(asWritten, 114) << r.out;
}

TEST_F(CheckLevelCommand, ALevelSavedByTiledStillPasses) {
    if (!test::onPath("tiled")) {
        GTEST_SKIP() << "Tiled is not installed (Debian package tiled): saving a level with it is not tried here";
    }
    // The fixture gets the draft name so that Tiled's export can be map12.tmx, the name from which
    // the command tells the level.
    levelFrom("handmade", "draft.tmx");
    const test::CommandResult save = test::runCommand(test::tiledEnvironment(dir.path()) + "tiled --export-map tmx " +
                                                      dir.file("draft.tmx") + " " + dir.file("map12.tmx") + " 2>&1");
    ASSERT_EQ(save.status, 0) << save.out;
    const std::string map = dir.file("map12.tmx");
    ASSERT_TRUE(fs::exists(map)) << save.out;
    const test::CommandResult r = check(map);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ruleLines(linesFor(r, map)), 0) << r.out;
}

TEST_F(CheckLevelCommand, AFileThatIsNoMapIsAFault) {
    const std::string broken = dir.file("map12.tmx");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // command starts. It breaks off inside a tag and is not well-formed XML.
    std::ofstream(broken) << "<map version=\"1.10\"><layer";
    const std::string missing = dir.file("map13.tmx");
    // Both files go into one run, to show that the unreadable first one does not keep the second
    // from being reported.
    const test::CommandResult r = check(broken + " " + missing);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(linesFor(r, broken), "does not read as a TMX map (the \"tmx:\" line says why)")) << r.out;
    EXPECT_TRUE(has(linesFor(r, missing), "cannot read the file")) << r.out;
}

TEST_F(CheckLevelCommand, NoFileIsAUsageError) {
    // Status 2 keeps a wrong call apart from a faulty level, which gives 1; the second call names
    // an option without its value.
    EXPECT_EQ(check("").status, 2);
    EXPECT_EQ(check("--level").status, 2);
}

}  // namespace
