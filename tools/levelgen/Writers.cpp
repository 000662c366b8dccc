#include "Writers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "LevelPrint.h"

namespace levelgen {

namespace {

void add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add(std::string& out, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n > 0) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[at], static_cast<size_t>(n) + 1, format, again);
        out.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

const char* kTiledVersion = "version=\"1.10\" tiledversion=\"1.10.2\"";

const char* seasonName(int season) {
    switch (season) {
        case 1: return "spring";
        case 2: return "summer";
        case 3: return "autumn";
        case 4: return "winter";
    }
    return "?";
}

struct Group {
    const char* name;
    int type;
    std::vector<std::pair<Cell, int>> tiles;  // cell and gid
};

}  // namespace

std::string tilesetText() {
    // Tile classes only help the editor: they name what each tile stands for.
    static const char* const kClasses[16] = {"cell", "cell", "piece0", "piece1", "piece2", "piece3",
                                             "piece4", "ice", "lawn", "bog", "mouse", "flower",
                                             "sand", "cell", "cell", "cell"};
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    add(s, "<tileset %s name=\"board\" tilewidth=\"%d\" tileheight=\"%d\" tilecount=\"16\" columns=\"8\">\n",
        kTiledVersion, kTileSize, kTileSize);
    add(s, " <image source=\"boardTiles.png\" width=\"%d\" height=\"%d\"/>\n", 8 * kTileSize, 2 * kTileSize);
    for (int id = 0; id < 16; ++id) add(s, " <tile id=\"%d\" type=\"%s\"/>\n", id, kClasses[id]);
    s += "</tileset>\n";
    return s;
}

namespace {
std::string mapTextWith(const LevelPlan& p, bool markHard);
}  // namespace

std::string mapText(const LevelPlan& p) { return mapTextWith(p, p.hard); }
std::string mapTextUnmarked(const LevelPlan& p) {
    return p.handKept ? levelprint::withoutHardMark(p.keptMap) : mapTextWith(p, false);
}

const LevelMeasure* freshMeasure(const PolicyMeasure& pm, const LevelPlan& p) {
    const auto it = pm.levels.find(p.number);
    if (it == pm.levels.end()) return nullptr;
    int record[7];
    recordOf(p, record);
    return it->second.print == levelprint::print(mapTextUnmarked(p), record) ? &it->second : nullptr;
}

void recordOf(const LevelPlan& p, int (&record)[7]) {
    record[0] = p.moves;
    for (int k = 0; k < kKinds; ++k) record[1 + k] = p.goals[static_cast<size_t>(k)];
    record[6] = p.season;
}

namespace {

std::string mapTextWith(const LevelPlan& p, bool markHard) {
    const int w = p.mask.width;
    const int h = p.mask.height;
    std::vector<Group> groups;
    if (p.teaching()) {
        Group pieces{"pieces", group::kPieces, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (p.mask.playable(x, y)) pieces.tiles.push_back({{x, y}, gid::kPiece0 + p.fixed.at(x, y)});
        groups.push_back(pieces);
    }
    Group land{"landform", group::kLandform, {}};
    for (Cell c : p.lawn) land.tiles.push_back({c, gid::kLawn});
    for (Cell c : p.bog) land.tiles.push_back({c, gid::kBog});
    // On a teaching level the ice must come after the fixed pieces: it freezes
    // whatever piece its cell holds when the group is read.
    Group ice{"ice", group::kIce, {}};
    for (Cell c : p.ice) ice.tiles.push_back({c, gid::kIce});
    Group sand{"sand", group::kSand, {}};
    for (Cell c : p.sand) sand.tiles.push_back({c, gid::kSand});
    Group flower{"flower", group::kFlower, {}};
    for (Cell c : p.flowers) flower.tiles.push_back({c, gid::kFlower});
    Group mouse{"robber", group::kMouse, {}};
    for (Cell c : p.mice) mouse.tiles.push_back({c, gid::kMouse});
    for (Group* g : {&land, &ice, &sand, &flower, &mouse})
        if (!g->tiles.empty()) groups.push_back(*g);

    int objects = 0;
    for (const Group& g : groups) objects += static_cast<int>(g.tiles.size());
    if (p.teaching()) ++objects;
    const int layers = 1 + static_cast<int>(groups.size()) + (p.teaching() ? 1 : 0);

    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    add(s,
        "<map %s orientation=\"orthogonal\" renderorder=\"right-down\" width=\"%d\" height=\"%d\" "
        "tilewidth=\"%d\" tileheight=\"%d\" infinite=\"0\" nextlayerid=\"%d\" nextobjectid=\"%d\">\n",
        kTiledVersion, w, h, kTileSize, kTileSize, layers + 1, objects + 1);
    if (markHard) s += levelprint::kHardMark;  // the game shows hard levels as such
    s += " <tileset firstgid=\"1\" source=\"boardTiles.tsx\"/>\n";
    add(s, " <layer id=\"1\" name=\"map\" width=\"%d\" height=\"%d\">\n", w, h);
    s += "  <data encoding=\"csv\">\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int g = p.mask.playable(x, y) ? ((x + y) % 2 == 0 ? gid::kCellLight : gid::kCellDark) : 0;
            add(s, "%d", g);
            if (x + 1 < w || y + 1 < h) s += ",";
        }
        s += "\n";
    }
    s += "</data>\n </layer>\n";

    int layerId = 2;
    int objectId = 1;
    if (p.teaching()) {
        // The rectangle covers exactly the two cells of the guided move.
        const int x0 = std::min(p.teachA.x, p.teachB.x);
        const int y0 = std::min(p.teachA.y, p.teachB.y);
        const int cw = (p.teachA.x != p.teachB.x) ? 2 : 1;
        const int chh = (p.teachA.y != p.teachB.y) ? 2 : 1;
        add(s, " <objectgroup id=\"%d\" name=\"learn\">\n", layerId++);
        add(s, "  <properties>\n   <property name=\"Type\" type=\"int\" value=\"%d\"/>\n  </properties>\n",
            group::kTeach);
        add(s, "  <object id=\"%d\" name=\"learn\" type=\"1\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\">\n",
            objectId++, x0 * kTileSize, y0 * kTileSize, cw * kTileSize, chh * kTileSize);
        add(s, "   <properties>\n    <property name=\"lesson\" value=\"%s\"/>\n   </properties>\n",
            lessonName(p.lesson));
        s += "  </object>\n </objectgroup>\n";
    }
    for (const Group& g : groups) {
        add(s, " <objectgroup id=\"%d\" name=\"%s\">\n", layerId++, g.name);
        add(s, "  <properties>\n   <property name=\"Type\" type=\"int\" value=\"%d\"/>\n  </properties>\n", g.type);
        // Tile objects are anchored at their bottom-left corner.
        for (const auto& t : g.tiles)
            add(s, "  <object id=\"%d\" gid=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>\n", objectId++,
                t.second, t.first.x * kTileSize, (t.first.y + 1) * kTileSize, kTileSize, kTileSize);
        s += " </objectgroup>\n";
    }
    s += "</map>\n";
    return s;
}

}  // namespace

std::string goalsText(const std::vector<LevelPlan>& plans) {
    // [level, moves, goal of kind 0 … kind 4, season]
    std::string s = "{\n";
    for (size_t i = 0; i < plans.size(); ++i) {
        const LevelPlan& p = plans[i];
        if (p.handKept) {
            // The row as the designer left it, element for element.
            add(s, "  \"MyLevel%d\": [", p.number);
            for (size_t e = 0; e < p.record.size(); ++e) add(s, "%s%d", e ? ", " : "", p.record[e]);
            add(s, "]%s\n", i + 1 < plans.size() ? "," : "");
            continue;
        }
        add(s, "  \"MyLevel%d\": [%d, %d, %d, %d, %d, %d, %d, %d]%s\n", p.number, p.number, p.moves, p.goals[0],
            p.goals[1], p.goals[2], p.goals[3], p.goals[4], p.season, i + 1 < plans.size() ? "," : "");
    }
    s += "}\n";
    return s;
}

namespace {

// The things a level has, in the order the player meets them.
std::vector<std::string> mechanicNames(const LevelPlan& p) {
    std::vector<std::string> v;
    static const char* const kLessons[] = {"", "three-line lesson", "four-line lesson", "five-line lesson",
                                           "cross lesson", "ice lesson"};
    if (p.teaching()) v.push_back(kLessons[static_cast<int>(p.lesson)]);
    if (!p.ice.empty()) v.push_back("ice");
    if (!p.lawn.empty()) v.push_back("lawn");
    if (!p.bog.empty()) v.push_back("bog");
    if (!p.mice.empty()) v.push_back("robber mouse");
    if (!p.sand.empty()) v.push_back("sand trap");
    if (p.season == 4) v.push_back("winter freeze");
    if (!p.flowers.empty()) v.push_back("eat-man flower");
    return v;
}

std::string mechanicsOf(const LevelPlan& p) {
    std::string m;
    auto item = [&](const char* what, size_t n) {
        if (n == 0) return;
        if (!m.empty()) m += ", ";
        add(m, "%s %zu", what, n);
    };
    if (p.teaching()) {
        static const char* const kTaught[] = {"", "the three-line", "the four-line", "the five-line",
                                              "the cross", "breaking ice"};
        add(m, "**teaches %s**", kTaught[static_cast<int>(p.lesson)]);
    }
    item("ice", p.ice.size());
    item("lawn", p.lawn.size());
    item("bog", p.bog.size());
    item("mouse", p.mice.size());
    item("flower", p.flowers.size());
    item("sand", p.sand.size());
    if (p.season == 4) m += m.empty() ? "winter freeze" : ", winter freeze";
    if (m.empty()) m = "plain";
    if (p.hard) m += ", **hard**";
    return m;
}

std::string percent(double share) {
    char b[16];
    std::snprintf(b, sizeof b, "%.0f %%", 100.0 * share);
    return b;
}

const PolicyMeasure* measureOf(const std::vector<PolicyMeasure>& measures, const char* policy) {
    for (const PolicyMeasure& pm : measures)
        if (pm.policy == policy) return &pm;
    return nullptr;
}

void designedCurveText(std::string& s, const Tuning& t) {
    const Designed& d = t.designed;
    s += "\n## Designed curve\n\nSet down before the levels were tuned, in win rates of the *human* player of "
         "`tools/autoplay` (a fairly good player: it looks at a few swaps, the ones that catch the eye first, and "
         "takes the one that serves the goals best by its rough judgement; see `tools/autoplay/README.md`; no "
         "boosters). The *casual* player (any line-making swap, picked at random) is the floor: measured beside "
         "it, never tuned to.\n\n";
    add(s, "- ordinary levels within %.0f points of a line falling evenly from %.0f %% at level 1 to %.0f %% at "
           "level %d;\n",
        100.0 * d.halfWidth, 100.0 * d.startRate, 100.0 * d.endRate, kLevelCount);
    if (!t.chapters.empty())
        add(s, "- the first chapter (levels %d–%d) at %.0f %% or more;\n", t.chapters.front().first,
            t.chapters.front().last, 100.0 * d.firstChapterFloor);
    std::string hard;
    for (int n : d.hard) add(hard, "%s%d", hard.empty() ? "" : ", ", n);
    add(s,
        "- the hard levels between %.0f %% and %.0f %%, below their neighbours: the last two of each stretch "
        "before a locked bar, the last two of the game and a peak inside four stretches (%s); each asks for one "
        "kind of piece fewer than its chapter's other levels;\n",
        100.0 * d.hardLow, 100.0 * d.hardHigh, hard.c_str());
    add(s, "- no level below %.0f %%;\n", 100.0 * d.floor);
    add(s, "- at most %.0f %% of a level's plays end with moves left (a drained board);\n",
        100.0 * d.maxDrainShare);
    add(s, "- a level measured below %.0f %% is marked hard for the player: a badge on its map button and a line in "
           "its pre-level popup;\n",
        100.0 * d.markHardBelow);
    s += "- the boosters a new player owns (one of each) win a hard level clearly more often.\n";
}

// The mean win rate of `pm` over `levels` (those measured on the level as it is now); false when none was.
bool meanRate(const PolicyMeasure& pm, const std::vector<LevelPlan>& plans, const std::vector<int>& levels,
              double& out) {
    double sum = 0;
    int n = 0;
    for (int l : levels)
        if (const LevelMeasure* m = freshMeasure(pm, plans[static_cast<size_t>(l - 1)])) {
            sum += m->winRate();
            ++n;
        }
    out = n ? sum / n : 0;
    return n > 0;
}

void measuredText(std::string& s, const std::vector<LevelPlan>& plans, const Tuning& t,
                  const std::vector<PolicyMeasure>& all) {
    s += "\n## Measured\n\n";
    std::vector<PolicyMeasure> measures;  // the columns: every policy but the recheck and the booster plays
    for (const PolicyMeasure& pm : all)
        if (pm.policy != kRecheck && pm.policy != kWithBoosters) measures.push_back(pm);
    const PolicyMeasure* recheck = measureOf(all, kRecheck);
    const PolicyMeasure* boosted = measureOf(all, kWithBoosters);
    const PolicyMeasure* tuned = measureOf(measures, kTunedFor);
    const PolicyMeasure* casual = measureOf(measures, "casual");
    if (!tuned) {
        add(s, "Not measured yet: run `build/tools/autoplay/autoplay --policy %s --json docs/balance/%s.json` (and "
               "the same for casual, greedy, goal and lookahead), then levelgen.\n",
            kTunedFor, kTunedFor);
        return;
    }
    std::string how;
    for (const PolicyMeasure& pm : measures) add(how, "%s%s", how.empty() ? "" : ", ", pm.policy.c_str());
    add(s,
        "Played by `build/tools/autoplay/autoplay --levels 1-%d --plays %d --seed %llu --policy P --json "
        "docs/balance/P.json` for P = %s, %d plays of every level each; levelgen reads those files. Win rates "
        "against the designed band (grey), the locked bars dashed:\n\n![Win rate by level](balance/winrate.png)"
        "\n\n",
        kLevelCount, tuned->playsPerLevel, tuned->seed, how.c_str(), tuned->playsPerLevel);

    int inBand = 0, hardBand = 0, measured = 0, drainy = 0;
    double lowest = 2, casualLowest = 2, worstDrain = 0;
    long plays = 0, drains = 0;
    std::vector<int> stale, outside, hardLevels;
    for (const LevelPlan& p : plans) {
        const Band b = designedBand(t, p.number);
        if (b.hard || p.hard) hardLevels.push_back(p.number);
        const LevelMeasure* m = freshMeasure(*tuned, p);
        if (!m) {
            stale.push_back(p.number);
            continue;
        }
        ++measured;
        const double r = m->winRate();
        if (r >= b.low - 1e-9 && r <= b.high + 1e-9) ++inBand;
        else outside.push_back(p.number);
        if (r >= t.designed.hardLow && r < t.designed.hardHigh) ++hardBand;
        lowest = std::min(lowest, r);
        worstDrain = std::max(worstDrain, m->drainShare());
        drainy += m->drainShare() > t.designed.maxDrainShare + 1e-9;
        plays += m->plays;
        drains += m->drains;
        if (const LevelMeasure* c = casual ? freshMeasure(*casual, p) : nullptr)
            casualLowest = std::min(casualLowest, c->winRate());
    }
    add(s, "- %d of %d levels inside their band", inBand, measured);
    if (!outside.empty()) {
        s += " (outside:";
        for (int n : outside) add(s, " %d", n);
        s += ")";
    }
    add(s, ";\n- %d levels between %.0f %% and %.0f %%; the lowest %s win rate %s", hardBand,
        100.0 * t.designed.hardLow, 100.0 * t.designed.hardHigh, kTunedFor, percent(lowest).c_str());
    if (casual && casualLowest <= 1) add(s, ", the lowest casual one %s", percent(casualLowest).c_str());
    add(s, ";\n- drains (plays ended with moves left): %ld of %ld %s plays (%.2f %%), at most %.1f %% on one "
           "level, %d levels above %.0f %%",
        drains, plays, kTunedFor, plays ? 100.0 * static_cast<double>(drains) / static_cast<double>(plays) : 0.0,
        100.0 * worstDrain, drainy, 100.0 * t.designed.maxDrainShare);
    if (casual) {
        long cd = 0, cp = 0;
        for (const LevelPlan& p : plans)
            if (const LevelMeasure* m = freshMeasure(*casual, p)) {
                cd += m->drains;
                cp += m->plays;
            }
        add(s, "; %ld of %ld casual plays", cd, cp);
    }
    s += ".\n";
    if (recheck) {
        int in = 0, n = 0;
        std::string off;
        for (const LevelPlan& p : plans)
            if (const LevelMeasure* m = freshMeasure(*recheck, p)) {
                ++n;
                const Band b = designedBand(t, p.number);
                if (m->winRate() >= b.low - 1e-9 && m->winRate() <= b.high + 1e-9) ++in;
                else add(off, " %d (%s)", p.number, percent(m->winRate()).c_str());
            }
        add(s,
            "- played once more with seed %llu, which the tuning never saw (`docs/balance/%s.json`): %d of %d "
            "levels inside their band%s%s.\n",
            recheck->seed, kRecheck, in, n, off.empty() ? "" : "; outside:", off.c_str());
    }
    if (boosted) {
        double with = 0, without = 0;
        if (meanRate(*boosted, plans, hardLevels, with) && meanRate(*tuned, plans, hardLevels, without))
            add(s,
                "- with the boosters a new player owns (one of each, `--boosters`, `docs/balance/%s.json`) the "
                "hard levels are won %s of the time instead of %s.\n",
                kWithBoosters, percent(with).c_str(), percent(without).c_str());
    }
    if (!stale.empty()) {
        add(s, "- **%zu levels have changed since they were measured** and show no figures:", stale.size());
        for (int n : stale) add(s, " %d", n);
        s += ".\n";
    }

    add(s, "\n### By chapter\n\nMean win rate over the chapter's levels; drains are the %s player's.\n\n| levels "
           "| chapter |",
        kTunedFor);
    for (const PolicyMeasure& pm : measures) add(s, " %s |", pm.policy.c_str());
    s += " drains |\n|---|---|";
    for (size_t k = 0; k < measures.size(); ++k) s += "---|";
    s += "---|\n";
    for (const Chapter& ch : t.chapters) {
        add(s, "| %d–%d | %s |", ch.first, ch.last, ch.title);
        std::vector<int> levels;
        for (int l = ch.first; l <= ch.last; ++l) levels.push_back(l);
        for (const PolicyMeasure& pm : measures) {
            double r = 0;
            s += meanRate(pm, plans, levels, r) ? " " + percent(r) + " |" : " – |";
        }
        long d = 0, n = 0;
        for (int l : levels)
            if (const LevelMeasure* m = freshMeasure(*tuned, plans[static_cast<size_t>(l - 1)])) {
                d += m->drains;
                n += m->plays;
            }
        add(s, " %.1f %% |\n", n ? 100.0 * static_cast<double>(d) / static_cast<double>(n) : 0.0);
    }

    s += "\n### By stretch\n\nMean win rate over the levels between two locked bars, the hard ones included.\n\n"
         "| levels |";
    for (const PolicyMeasure& pm : measures) add(s, " %s |", pm.policy.c_str());
    s += "\n|---|";
    for (size_t k = 0; k < measures.size(); ++k) s += "---|";
    s += "\n";
    for (const Stretch& st : t.stretches) {
        add(s, "| %d–%d |", st.first, st.last);
        std::vector<int> levels;
        for (int l = st.first; l <= st.last; ++l) levels.push_back(l);
        for (const PolicyMeasure& pm : measures) {
            double r = 0;
            s += meanRate(pm, plans, levels, r) ? " " + percent(r) + " |" : " – |";
        }
        s += "\n";
    }

    s += "\n### Hard levels\n\nThe levels designed hard and those marked hard; the last column is the human "
         "player using the boosters a new player owns.\n\n| level | band |";
    for (const PolicyMeasure& pm : measures) add(s, " %s |", pm.policy.c_str());
    s += " human with boosters |\n|---|---|";
    for (size_t k = 0; k < measures.size(); ++k) s += "---|";
    s += "---|\n";
    std::vector<const PolicyMeasure*> columns;
    for (const PolicyMeasure& pm : measures) columns.push_back(&pm);
    columns.push_back(boosted);
    for (int l : hardLevels) {
        const Band b = designedBand(t, l);
        add(s, "| %d | %.0f–%.0f %% |", l, 100.0 * b.low, 100.0 * b.high);
        for (const PolicyMeasure* pm : columns) {
            const LevelMeasure* m = pm ? freshMeasure(*pm, plans[static_cast<size_t>(l - 1)]) : nullptr;
            s += m ? " " + percent(m->winRate()) + " |" : " – |";
        }
        s += "\n";
    }
    add(s, "| all %zu | |", hardLevels.size());
    for (const PolicyMeasure& pm : measures) {
        double r = 0;
        s += meanRate(pm, plans, hardLevels, r) ? " " + percent(r) + " |" : " – |";
    }
    double r = 0;
    s += boosted && meanRate(*boosted, plans, hardLevels, r) ? " " + percent(r) + " |\n" : " – |\n";

    add(s, "\n### By level\n\nWin rates; then, for the %s player, the share of plays that drained, the median "
           "of the moves left when the goals were met (over the wins) and the plays won with 1, 2 and 3 stars.\n\n"
           "| level | band |",
        kTunedFor);
    for (const PolicyMeasure& pm : measures) add(s, " %s |", pm.policy.c_str());
    s += " drains | moves left | stars 1/2/3 | |\n|---|---|";
    for (size_t k = 0; k < measures.size(); ++k) s += "---|";
    s += "---|---|---|---|\n";
    for (const LevelPlan& p : plans) {
        const Band b = designedBand(t, p.number);
        add(s, "| %d | %.0f–%.0f %% |", p.number, 100.0 * b.low, 100.0 * b.high);
        for (const PolicyMeasure& pm : measures) {
            const LevelMeasure* m = freshMeasure(pm, p);
            s += m ? " " + percent(m->winRate()) + " |" : " – |";
        }
        const LevelMeasure* m = freshMeasure(*tuned, p);
        if (!m) {
            s += " – | – | – | |\n";
            continue;
        }
        const double rate = m->winRate();
        std::string note = p.hard ? "**hard**" : "";
        if (rate < b.low - 1e-9 || rate > b.high + 1e-9)
            note += note.empty() ? "outside the band" : ", outside the band";
        add(s, " %s | %s | %d/%d/%d | %s |\n", percent(m->drainShare()).c_str(),
            m->movesLeftMedian < 0 ? "–" : std::to_string(static_cast<int>(m->movesLeftMedian + 0.5)).c_str(),
            m->stars[1], m->stars[2], m->stars[3], note.c_str());
    }
}

// How a designer works on one level by hand; it names the kept levels.
std::string editingSectionText(const std::vector<LevelPlan>& plans) {
    std::string kept;
    for (const LevelPlan& p : plans)
        if (p.handKept) add(kept, "%s%d", kept.empty() ? "" : ", ", p.number);
    std::string s = "\n## Editing a level in Tiled\n\n";
    s += "The maps open in Tiled as they are: `tiled assets/map12.tmx` shows the board with its cells, holes, "
         "ice, lawn, bog, creatures and, on teaching levels, the fixed pieces and the highlight. The tileset "
         "`assets/boardTiles.tsx` and its picture `assets/boardTiles.png` (drawn by `tools/assetgen`; a test "
         "keeps the committed copy equal to what it draws) come with every checkout. Cells are counted as "
         "Tiled's status bar shows them: (column, row) from (0, 0) at the top left. A map's tileset and the "
         "tileset's picture must lie inside the map's own folder or the game's asset folders (a path that climbs "
         "out, or leads anywhere else on the machine, makes the map unreadable for the game and for "
         "`--check-level`), and a goals file may be at most 1 MiB.\n\n";
    s += "- **Edit.** Draw the board shape with the cell tiles in the tile layer `map` (no tile is a hole). Put "
         "obstacles and creatures as tile objects, one per cell, into the object group whose `Type` property "
         "says what it holds: 2 ice, 4 lawn and bog, 5 mice, 6 flowers, 7 sand traps; a teaching level has a "
         "`learn` rectangle (Type 1) over the two cells of the guided move and a fixed piece (Type 3) on every "
         "cell. Moves, goals and season are the level's row `\"MyLevel<n>\": [n, moves, goal of kind 0, …, "
         "goal of kind 4, season]` in `assets/tollgate.json`.\n";
    s += "- **Check.** `build/tools/levelgen/levelgen --check-level assets/map12.tmx` holds the saved map and "
         "its goals row to every level rule the tests use. Each problem names the cell and the rule, e.g. "
         "`cell (5, 1): bog object 14 is on a hole [rule: obstacles and creatures stand on playable cells]`; "
         "the exit status is 1 while there is one. It also says whether levelgen would overwrite the map. "
         "`--level N` and `--goals FILE` check a draft under another name; `--check-level "
         "assets/tollgate.json` checks the goals file as a whole.\n";
    s += "- **Measure.** The check then plays a sound level 100 times with the human player of "
         "`tools/autoplay` (`--plays N` for another number) and prints its win rate, to set against the level's "
         "designed band (*Designed curve* above).\n";
    s += "- **Keep.** Add the level's number to `handKept` in `tools/levelgen/Tuning.cpp`, run "
         "`build/tools/levelgen/levelgen .` and commit the map, `assets/tollgate.json` and this file together. "
         "levelgen then leaves that map and its goals row alone, the test that the committed files match the "
         "tables skips exactly those levels, and the level rules still hold for them. Its row above says "
         "*hand-made*.\n\n";
    add(s, "Kept by hand: %s.\n", kept.empty() ? "none yet" : kept.c_str());
    return s;
}

}  // namespace

std::string designTableText(const std::vector<LevelPlan>& plans, const Tuning& tuning,
                            const std::vector<PolicyMeasure>& measures) {
    std::string s;
    s += "# Levels\n\n";
    s += "Generated by `tools/levelgen` together with `assets/tollgate.json` and `assets/map1.tmx` … "
         "`assets/map114.tmx`; do not edit by hand. Every number comes from `tools/levelgen/Tuning.cpp`: change "
         "it there, run `build/tools/levelgen/levelgen .` from the repository root and commit the rewritten "
         "files together. A level can also be made in Tiled and kept by hand (see *Editing a level in Tiled* "
         "below).\n\n";
    s += "## Difficulty curve\n\n";
    s += "A level's difficulty d (0 … 1) is the stretch's base, plus its rise spread over the stretch, plus a "
         "small wave over each run of five levels (";
    for (size_t i = 0; i < tuning.curve.wave.size(); ++i)
        add(s, "%s%+.2f", i ? ", " : "", static_cast<double>(tuning.curve.wave[i]));
    s += "). Each stretch ends at a locked bar and the next one starts lower, so the curve drops a little after "
         "every bar.\n\n| levels | base | rise |\n|---|---|---|\n";
    for (const Stretch& st : tuning.stretches)
        add(s, "| %d–%d | %.2f | %.2f |\n", st.first, st.last, static_cast<double>(st.base),
            static_cast<double>(st.rise));
    const Curve& c = tuning.curve;
    add(s,
        "\nObstacle and creature counts ramp over each chapter and shrink in proportion on boards of fewer than "
        "%d cells. Moves = %.0f − %.0f·d, plus moves for what gets in the way (ice %.2f each, bog %.1f, mouse %.0f, "
        "flower %.0f, sand %.0f, winter %.0f, boards under %d cells %.0f), between %d and %d. Goal pieces in all = "
        "(moves before the extras) × (%.1f + %.1f × goal kinds) × (%.2f + %.2f·d), times %.2f with bog, %.2f with "
        "mice, %.2f with flowers, %.2f with sand and %.2f in winter, split unevenly over the goal kinds, never more "
        "than %.1f a move. Teaching levels get %d moves (plus extras) and %d of each goal kind.\n\n",
        c.fullBoardCells, static_cast<double>(c.movesEasy), static_cast<double>(c.movesEasy - c.movesHard),
        static_cast<double>(c.movesPerIce), static_cast<double>(c.movesPerBog), static_cast<double>(c.movesPerMouse),
        static_cast<double>(c.movesPerFlower), static_cast<double>(c.movesPerSand),
        static_cast<double>(c.winterMoves), c.smallBoardCells, static_cast<double>(c.smallBoardMoves), c.minMoves,
        c.maxMoves, static_cast<double>(c.yieldBase), static_cast<double>(c.yieldPerKind),
        static_cast<double>(c.tightEasy), static_cast<double>(c.tightHard - c.tightEasy),
        static_cast<double>(c.bogGoalFactor), static_cast<double>(c.mouseGoalFactor),
        static_cast<double>(c.flowerGoalFactor), static_cast<double>(c.sandGoalFactor),
        static_cast<double>(c.winterGoalFactor), static_cast<double>(c.maxGoalPerMove), c.teachingMoves,
        c.teachingGoal);
    add(s,
        "New pieces enter through the top row only, so the levels where pieces get frozen, eaten or stolen while "
        "they run (winter, flowers, mice) open at least all but %d cells of their top row and last at most %d "
        "moves (%d with flowers, which multiply); no level's ice or creatures stand in the top %d rows, and on "
        "mouse levels the right-hand cells of those rows are holes, so that new mice enter below them.\n\n",
        c.sealableTopNarrowing, c.sealableMaxMoves, c.flowerMaxMoves, c.entryRows);
    if (!tuning.calibration.empty()) {
        s += "Measured by simulated play, some levels' goals (and moves) are then scaled to land in their band:\n\n"
             "| level | goals × | moves × |\n|---|---|---|\n";
        for (const Calibration& cal : tuning.calibration)
            add(s, "| %d | %.2f | %.2f |\n", cal.level, static_cast<double>(cal.goals), static_cast<double>(cal.moves));
        s += "\n";
    }
    s += "## Chapters\n\nWhat each run of levels brings; *new* marks what the player has not met before.\n\n";
    s += "| levels | chapter | seasons | mechanics |\n|---|---|---|---|\n";
    std::vector<std::string> met;
    for (const Chapter& ch : tuning.chapters) {
        std::string seasons;
        int last = 0;
        std::vector<std::string> here;
        for (int n = ch.first; n <= ch.last; ++n) {
            const LevelPlan& p = plans[static_cast<size_t>(n - 1)];
            if (p.season != last) {
                if (!seasons.empty()) seasons += ", ";
                add(seasons, "%s from %d", seasonName(p.season), n);
                last = p.season;
            }
            for (const std::string& m : mechanicNames(p))
                if (std::find(here.begin(), here.end(), m) == here.end()) here.push_back(m);
        }
        std::string mech;
        for (const std::string& m : here) {
            if (!mech.empty()) mech += ", ";
            mech += m;
            if (std::find(met.begin(), met.end(), m) == met.end()) {
                mech += " *new*";
                met.push_back(m);
            }
        }
        add(s, "| %d–%d | %s | %s | %s |\n", ch.first, ch.last, ch.title, seasons.c_str(),
            mech.empty() ? "plain boards" : mech.c_str());
    }
    s += "\n## Levels\n\nGoals are written kind:count for the piece kinds 0 … 4.\n\n";
    s += "| level | board | moves | goals | season | mechanics |\n|---|---|---|---|---|---|\n";
    for (const LevelPlan& p : plans) {
        std::string goals;
        for (int k = 0; k < kKinds; ++k)
            if (p.goals[static_cast<size_t>(k)] > 0) add(goals, "%s%d:%d", goals.empty() ? "" : " ", k, p.goals[static_cast<size_t>(k)]);
        add(s, "| %d | %d×%d %s, %d cells | %d | %s | %s | %s |\n", p.number, p.mask.width, p.mask.height,
            p.handKept ? "hand-made" : shapeName(p.shape.kind), p.playableCells(), p.moves, goals.c_str(),
            seasonName(p.season), mechanicsOf(p).c_str());
    }
    designedCurveText(s, tuning);
    measuredText(s, plans, tuning, measures);
    s += editingSectionText(plans);
    return s;
}

}  // namespace levelgen
