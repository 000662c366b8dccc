/*
 * Builds the full text of the files levelgen owns, compares it with the disk and writes it out.
 * buildLevelSet plans the levels, replaces the plan of each hand-kept level with what its map and
 * goals row say, then applies the measurements. The texts are rendered last, because they are made
 * from the finished plans and a hard mark set later would not reach them. differingFiles and
 * writeLevelSet work only from the resulting set, so buildLevelSet has to succeed first.
 */
#include "LevelSet.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "LevelPrint.h"
#include "Writers.h"
#include "levelcheck/LevelFiles.h"

namespace fs = std::filesystem;

namespace levelgen {

// Binary mode keeps the bytes as they are on disk, which the exact comparison in differingFiles
// depends on. When the file cannot be opened, `out` is left as it was; an empty file gives an
// empty string and true.
bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

namespace {

// Inverts lessonName by trying each lesson in the list, so a new lesson must be added here too. A
// name that matches none gives Lesson::None, and the level then does not count as teaching.
Lesson lessonNamed(const std::string& name) {
    for (Lesson l : {Lesson::Three, Lesson::Four, Lesson::Five, Lesson::Cross, Lesson::Ice})
        if (name == lessonName(l)) return l;
    return Lesson::None;
}

// A kept level as its files say it is; what the tables planned for it stays
// only where the files say nothing (its chapter and difficulty).
LevelPlan keptPlan(LevelPlan p, const levels::LevelMap& m, const levels::LevelGoals& g) {
    p.handKept = true;
    p.record = g.elements;
    p.moves = g.moves;
    p.goals = g.goals;
    p.season = g.season;
    // Mask and pieces take their size from the map file, not from the planned shape, since a
    // reworked map may differ from it.
    p.mask = Mask(m.width, m.height, false);
    p.fixed = Pieces(m.width, m.height);
    p.ice.clear();
    p.lawn.clear();
    p.bog.clear();
    p.mice.clear();
    p.flowers.clear();
    p.sand.clear();
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const levels::BoardCell& cell = m.cell(c, r);
            const Cell at{c, r};
            p.mask.set(c, r, cell.playable);
            if (cell.fixedKind >= 0) p.fixed.set(c, r, cell.fixedKind);
            if (cell.iceSprite) p.ice.push_back(at);
            if (cell.landform == levels::kLawn) p.lawn.push_back(at);
            if (cell.landform == levels::kBog) p.bog.push_back(at);
            if (cell.creature == levels::kMouse) p.mice.push_back(at);
            if (cell.creature == levels::kFlower) p.flowers.push_back(at);
            if (cell.creature == levels::kSand) p.sand.push_back(at);
        }
    // The planned lesson must not survive: only a map that is marked as teaching and has a learn
    // object gets one, from the last such object.
    p.lesson = Lesson::None;
    if (m.teaching && !m.learnObjects.empty())
        p.lesson = lessonNamed(m.learnObjects.back()->properties.getString("lesson"));
    return p;
}

}  // namespace

bool isKeptByHand(const Tuning& tuning, int level) {
    return std::find(tuning.handKept.begin(), tuning.handKept.end(), level) != tuning.handKept.end();
}

bool buildLevelSet(const Tuning& tuning, const fs::path& root, LevelSet& out, std::string& error) {
    out = LevelSet{};
    // Checked before anything else because each number later indexes the plans at n - 1; level 0
    // would wrap round to a huge index.
    for (int n : tuning.handKept)
        if (n < 1 || n > kLevelCount) {
            error = "handKept lists level " + std::to_string(n) + ", not a level 1 to " + std::to_string(kLevelCount);
            return false;
        }
    out.plans = planLevels(tuning, error);
    if (out.plans.empty()) return false;

    const fs::path assets = root / "assets";
    // The goals file is parsed only when some level is kept, so a root without one can still be
    // generated from the tables.
    if (!tuning.handKept.empty()) {
        rapidjson::Document doc;
        std::string why;
        if (!levels::readGoalsFile((assets / "tollgate.json").string(), doc, why)) {
            error = "levels are kept by hand, but " + (assets / "tollgate.json").string() + " cannot be read" +
                    (why.empty() ? "" : ": " + why);
            return false;
        }
        for (int n : tuning.handKept) {
            const fs::path map = assets / ("map" + std::to_string(n) + ".tmx");
            levels::LevelGoals goals;
            levels::LevelMap m;
            if (!levels::readLevelGoals(doc, n, goals, why) ||
                !levels::readLevelMap(fs::absolute(map).string(), m, why)) {
                error = "level " + std::to_string(n) + " is kept by hand, but " + why;
                return false;
            }
            // Plans are in level order from 1, so level 20 sits at index 19.
            LevelPlan& p = out.plans[static_cast<size_t>(n - 1)];
            p = keptPlan(p, m, goals);
            readFile(map, p.keptMap);
            p.hard = p.keptMap.find(levelprint::kHardMark) != std::string::npos;
        }
    }

    // The hard mark follows the tuned player's measured win rate; a level changed since it was
    // measured is listed (and loses its mark) until it is measured again.
    if (!readMeasures(root.string(), out.measures, error)) return false;
    for (const PolicyMeasure& pm : out.measures)
        for (LevelPlan& p : out.plans) {
            const LevelMeasure* m = freshMeasure(pm, p);
            if (!m) {
                out.stale.push_back(pm.policy + " " + std::to_string(p.number));
                continue;
            }
            // Only the tuned player's rate decides, and a kept level keeps what its own map says.
            // With markHardBelow at 0.60, 55 wins in 100 plays mark a level hard and 65 do not.
            if (pm.policy == kTunedFor && !p.handKept) p.hard = m->winRate() < tuning.designed.markHardBelow;
        }

    out.files.push_back({assets / "tollgate.json", goalsText(out.plans)});
    out.files.push_back({assets / "boardTiles.tsx", tilesetText()});
    for (const LevelPlan& p : out.plans)
        if (!p.handKept) out.files.push_back({assets / ("map" + std::to_string(p.number) + ".tmx"), mapText(p)});
    out.files.push_back({root / "docs" / "levels.md", designTableText(out.plans, tuning, out.measures)});
    return true;
}

std::vector<fs::path> differingFiles(const LevelSet& set) {
    std::vector<fs::path> differ;
    for (const OwnedFile& f : set.files) {
        std::string current;
        if (!readFile(f.path, current) || current != f.text) differ.push_back(f.path);
    }
    return differ;
}

// Files are written in order and the first failure stops the loop, so those before it stay
// rewritten.
bool writeLevelSet(const LevelSet& set, std::string& error) {
    for (const OwnedFile& f : set.files) {
        std::error_code ec;
        fs::create_directories(f.path.parent_path(), ec);
        std::ofstream out(f.path, std::ios::binary | std::ios::trunc);
        out << f.text;
        out.close();
        // Tested after close, so that a write error that shows only when the buffer is flushed is
        // caught as well as a failed open.
        if (!out) {
            error = "cannot write " + f.path.string();
            return false;
        }
    }
    return true;
}

}  // namespace levelgen
