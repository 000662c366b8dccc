#pragma once
// The knobs of the level set: the difficulty curve, the seasons, which
// obstacles and creatures each chapter brings, the board shapes and the
// teaching levels. All values live in Tuning.cpp; nothing else in levelgen
// holds a design number, so a re-tune is an edit of that one file followed by
// a run of levelgen.
#include <array>
#include <vector>

namespace levelgen {

constexpr int kLevelCount = 114;
constexpr int kMaxSide = 9;    // cells, both ways
constexpr int kTileSize = 72;  // pixels of one cell
constexpr int kKinds = 5;      // piece kinds 0 to 4

enum class ShapeKind {
    Square,     // every cell
    Notched,    // one cell off each corner
    Octagon,    // corner triangles of `param` cells a side
    Diamond,    // |dx| + |dy| <= param around the centre
    Ring,       // a diamond hole of radius `param` in the middle
    Twin,       // two islands split by one empty column
    Hourglass,  // narrows to a waist of 2 * param + 1 cells and widens again
    Pillars,    // single empty cells on a lattice
    Windows,    // four 2 x 2 holes
    Arch,       // a tunnel of `param` rows under the middle three columns
    Bowl,       // rows narrow by one cell a side every `param` rows downward
    Shield,     // a full top half; the lower corners cut by triangles of `param` cells a side
};

struct ShapeRef {
    ShapeKind kind = ShapeKind::Square;
    int width = 7;
    int height = 7;
    int param = 0;
};

// What a teaching level shows with its one guided move.
enum class Lesson { None, Three, Four, Five, Cross, Ice };

// A value that moves from `from` at a chapter's first level to `to` at its last.
struct Ramp {
    float from = 0.f;
    float to = 0.f;
    float at(float t) const { return from + (to - from) * t; }
};

// Obstacle and creature counts of one level recipe, ramped over its chapter.
struct Mix {
    Ramp ice, lawn, bog, mice, flowers, sand;
};

struct Chapter {
    int first = 1;
    int last = 1;
    const char* title = "";
    Ramp goalKinds;                 // how many of the five kinds are goals
    std::vector<ShapeRef> shapes;   // used level after level, cycling
    std::vector<Mix> mixes;         // recipes, cycling level after level
};

// Levels between two locked bars. Difficulty rises inside a stretch from
// `base` by `rise`; the next stretch starts lower than this one ends.
struct Stretch {
    int first = 1;
    int last = 1;
    float base = 0.f;
    float rise = 0.f;
};

struct SeasonSpan {
    int first = 1;
    int last = 1;
    int season = 1;  // 1 spring, 2 summer, 3 autumn, 4 winter
};

struct Teaching {
    int level = 0;
    Lesson lesson = Lesson::None;
};

// How a difficulty in [0, 1] becomes moves and goal counts.
struct Curve {
    // Moves of a plain board at difficulty 0 and 1, before obstacle bonuses.
    float movesEasy = 0.f;
    float movesHard = 0.f;
    // Share of a fair player's yield that the goals ask for, at difficulty 0 and 1.
    float tightEasy = 0.f;
    float tightHard = 0.f;
    // Goal pieces a fair player collects per move: yieldBase + yieldPerKind * kinds.
    float yieldBase = 0.f;
    float yieldPerKind = 0.f;
    // Added to the difficulty by the level's place in each run of five levels.
    std::array<float, 5> wave{};
    // Extra moves for what gets in the way.
    float movesPerIce = 0.f;
    float movesPerBog = 0.f;
    float movesPerMouse = 0.f;
    float movesPerFlower = 0.f;
    float movesPerSand = 0.f;
    float winterMoves = 0.f;
    float smallBoardMoves = 0.f;  // boards of fewer than smallBoardCells playable cells
    int smallBoardCells = 0;
    // Obstacle and creature counts are meant for a board of this many cells and
    // shrink in proportion on smaller ones.
    int fullBoardCells = 0;
    // Goals shrink by these factors when the level has the thing at all.
    float bogGoalFactor = 1.f;
    float mouseGoalFactor = 1.f;
    float flowerGoalFactor = 1.f;
    float sandGoalFactor = 1.f;
    float winterGoalFactor = 1.f;
    int minMoves = 0;
    int maxMoves = 0;
    int minGoal = 0;  // smallest goal of a goal kind
    // Goal pieces asked per move, over all goal kinds, at most (beyond this no player keeps up).
    float maxGoalPerMove = 0.f;
    // Teaching levels: a gentle fixed budget, whatever the curve says.
    int teachingMoves = 0;
    int teachingGoal = 0;
    // New pieces enter through the top row only. Levels whose pieces get taken or
    // frozen while they run (winter, flowers, mice) can have those entry cells
    // sealed: their boards open at least the full width less this many cells of
    // the top row, and they last at most sealableMaxMoves moves.
    int sealableTopNarrowing = 0;
    int sealableMaxMoves = 0;
    // Flowers multiply (one that cannot bite sprouts another): their levels are shorter still.
    int flowerMaxMoves = 0;
    // The level file's ice and creatures stay out of this many top rows.
    int entryRows = 0;
};

// The win rates the levels are tuned to, for the human player of tools/autoplay
// (a fairly good player, no boosters). Written down before the tuning and
// measured after it; the casual player (a random line-making swap) is measured
// as the floor beside it.
struct Designed {
    // Ordinary levels: a band of +-halfWidth around a line falling evenly from
    // startRate at level 1 to endRate at the last level.
    float startRate = 0.f;
    float endRate = 0.f;
    float halfWidth = 0.f;
    // The first chapter welcomes: no level of it below this.
    float firstChapterFloor = 0.f;
    // The hard levels: the last two of each stretch before a locked bar, the
    // last two of the game and a few peaks inside the stretches, in this band.
    std::vector<int> hard;
    float hardLow = 0.f;
    float hardHigh = 0.f;
    float floor = 0.f;  // no level below
    // A level whose measured win rate is below this is marked hard for
    // the player (a badge on the map, a line in the pre-level popup).
    float markHardBelow = 0.f;
    // At most this share of a level's plays may end with moves left.
    float maxDrainShare = 0.f;
};

// Per-level corrections found by measurement: the level's goals are scaled by
// `goals` (and its moves by `moves`) on top of what the curve gives.
struct Calibration {
    int level = 0;
    float goals = 1.f;
    float moves = 1.f;
};

struct Tuning {
    Designed designed;
    std::vector<Calibration> calibration;
    Curve curve;
    std::vector<Stretch> stretches;
    std::vector<SeasonSpan> seasons;
    std::vector<Chapter> chapters;
    std::vector<Teaching> teaching;
    // Levels a designer made by hand: levelgen neither writes nor compares
    // their map<n>.tmx and keeps their tollgate.json row as it stands. They are
    // still planned (so the other levels do not change) and still checked.
    std::vector<int> handKept;
};

const Tuning& tuning();

// The per-level corrections measured by scripts/calibrate.py (Calibration.cpp).
std::vector<Calibration> calibrationTable();

}  // namespace levelgen
