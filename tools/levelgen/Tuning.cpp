// Every design number of the level set. Re-tune here, run levelgen, commit
// the rewritten assets and docs/levels.md together.
#include "Tuning.h"

namespace levelgen {

namespace {

using S = ShapeKind;

// Shapes that take no param (Square, Notched, Twin, Pillars, Windows) leave it at 0.
ShapeRef sh(ShapeKind kind, int w, int h, int param = 0) {
    ShapeRef s;
    s.kind = kind;
    s.width = w;
    s.height = h;
    s.param = param;
    return s;
}
ShapeRef sq(int w, int h) { return sh(ShapeKind::Square, w, h); }

// A recipe: M().ice(2, 5).mice(1, 1) ramps ice from 2 to 5 and keeps one mouse.
struct M {
    // Ramps that are not named stay at 0 to 0, so M() alone is a board with no obstacles or
    // creatures.
    Mix m;
    M& ice(float a, float b) { return set(m.ice, a, b); }
    M& lawn(float a, float b) { return set(m.lawn, a, b); }
    M& bog(float a, float b) { return set(m.bog, a, b); }
    M& mice(float a, float b) { return set(m.mice, a, b); }
    M& flowers(float a, float b) { return set(m.flowers, a, b); }
    M& sand(float a, float b) { return set(m.sand, a, b); }
    // Lets a chapter's list of recipes fill a std::vector<Mix> directly. It copies the mix out, so
    // nothing refers to the temporary once the chain ends.
    operator Mix() const { return m; }

private:
    // Returns the recipe itself so that calls can be chained; naming the same thing twice keeps
    // the later ramp.
    M& set(Ramp& r, float a, float b) {
        r.from = a;
        r.to = b;
        return *this;
    }
};

Tuning build() {
    Tuning t;

    // ---- difficulty curve ----------------------------------------------------
    Curve& c = t.curve;
    c.movesEasy = 30.f;
    c.movesHard = 20.f;
    c.tightEasy = 0.35f;
    c.tightHard = 0.80f;
    c.yieldBase = 1.5f;
    c.yieldPerKind = 0.9f;
    // Inside each run of five: calm, a little harder, harder, a breather, the hardest.
    c.wave = {0.f, 0.02f, 0.04f, -0.02f, 0.06f};
    c.movesPerIce = 1.f / 3.f;
    c.movesPerBog = 0.5f;
    c.movesPerMouse = 2.f;
    c.movesPerFlower = 2.f;
    c.movesPerSand = 1.f;
    c.winterMoves = 3.f;
    c.smallBoardMoves = 2.f;
    c.smallBoardCells = 50;
    c.fullBoardCells = 64;
    // Rotten, stolen, eaten and swallowed pieces count for nothing.
    c.bogGoalFactor = 0.9f;
    c.mouseGoalFactor = 0.92f;
    c.flowerGoalFactor = 0.92f;
    c.sandGoalFactor = 0.97f;
    c.winterGoalFactor = 0.9f;
    c.minMoves = 12;
    c.maxMoves = 45;
    c.minGoal = 5;
    c.maxGoalPerMove = 8.0f;  // no more than the level rules allow (tools/levelcheck)
    c.teachingMoves = 20;
    c.teachingGoal = 12;
    c.sealableTopNarrowing = 2;
    c.sealableMaxMoves = 24;
    c.flowerMaxMoves = 14;
    c.entryRows = 2;

    // ---- the win rates aimed at (the human player) ------------------------------
    Designed& dz = t.designed;
    dz.startRate = 0.95f;
    dz.endRate = 0.72f;
    dz.halfWidth = 0.12f;
    dz.firstChapterFloor = 0.90f;
    dz.hard = {18, 19, 38, 39, 49, 58, 59, 69, 78, 79, 89, 98, 99, 109, 113, 114};
    dz.hardLow = 0.30f;
    dz.hardHigh = 0.55f;
    dz.floor = 0.15f;
    dz.markHardBelow = 0.60f;
    dz.maxDrainShare = 0.01f;
    t.calibration = calibrationTable();

    // ---- stretches between the locked bars (after 19, 39, 59, 79 and 99) -----
    // Each starts 0.10 below where the previous one ended.
    t.stretches = {
        {1, 19, 0.05f, 0.22f},  {20, 39, 0.17f, 0.22f}, {40, 59, 0.29f, 0.22f},
        {60, 79, 0.41f, 0.22f}, {80, 99, 0.53f, 0.22f}, {100, 114, 0.65f, 0.22f},
    };

    // ---- seasons ---------------------------------------------------------------
    t.seasons = {
        {1, 19, 1},   {20, 39, 2},   {40, 49, 3},   {50, 59, 4},   {60, 69, 1},    {70, 79, 2},
        {80, 89, 3},  {90, 99, 4},   {100, 104, 1}, {105, 109, 3}, {110, 114, 4},
    };

    // ---- teaching levels: one guided move the first time they are played ----
    t.teaching = {
        {1, Lesson::Three}, {3, Lesson::Four}, {5, Lesson::Five}, {6, Lesson::Ice}, {9, Lesson::Cross},
    };

    // ---- levels kept by hand: made or reworked in Tiled, left alone by levelgen ----
    t.handKept = {};

    // ---- chapters: what each run of levels brings --------------------------------
    // Shapes and recipes cycle level after level inside a chapter; every count
    // ramps from its first value at the chapter's first level to its second at
    // the last.
    t.chapters = {
        {1, 5, "First steps", {1, 2},
         {sq(7, 7), sq(7, 8), sq(8, 8), sh(S::Notched, 8, 8), sq(8, 8)},
         {M()}},
        {6, 11, "Frozen pieces", {2, 2},
         {sq(8, 8), sh(S::Octagon, 8, 8, 2), sh(S::Notched, 8, 9), sq(8, 8), sh(S::Pillars, 9, 9),
          sh(S::Twin, 9, 8)},
         {M().ice(3, 8)}},
        {12, 19, "Lawn and bog", {2, 3},
         {sh(S::Octagon, 9, 9, 2), sh(S::Diamond, 9, 9, 4), sh(S::Ring, 9, 9, 1), sh(S::Hourglass, 9, 9, 1),
          sh(S::Notched, 8, 9), sh(S::Windows, 9, 9), sh(S::Twin, 9, 9), sh(S::Arch, 9, 9, 2)},
         {M().lawn(2, 4).bog(2, 5), M().ice(2, 5).lawn(2, 3).bog(2, 4)}},
        {20, 29, "The robber mouse", {2, 3},
         {sq(8, 8), sh(S::Shield, 9, 9, 2), sh(S::Notched, 9, 8), sh(S::Pillars, 9, 9), sh(S::Ring, 9, 9, 2),
          sq(9, 9), sh(S::Hourglass, 9, 9, 2), sh(S::Windows, 9, 9), sh(S::Shield, 8, 9, 2), sh(S::Twin, 9, 9)},
         {M().mice(1, 1).ice(2, 5), M().mice(1, 1).lawn(2, 3).bog(2, 4)}},
        {30, 39, "Robbers in the marsh", {3, 3},
         {sh(S::Shield, 9, 9, 4), sq(9, 9), sh(S::Shield, 9, 9, 3), sh(S::Arch, 9, 9, 3), sh(S::Bowl, 9, 9, 3),
          sh(S::Ring, 9, 9, 1), sh(S::Notched, 9, 9), sh(S::Twin, 9, 9), sh(S::Hourglass, 9, 9, 1),
          sh(S::Windows, 9, 9)},
         {M().mice(1, 2).lawn(2, 4).bog(2, 5), M().mice(1, 1).ice(3, 6).lawn(1, 2).bog(2, 3)}},
        {40, 49, "Sand traps", {2, 3},
         {sq(8, 8), sh(S::Notched, 9, 9), sh(S::Octagon, 9, 9, 2), sh(S::Pillars, 9, 9), sh(S::Ring, 9, 9, 2),
          sq(7, 9), sh(S::Windows, 9, 9), sh(S::Arch, 9, 9, 2), sh(S::Diamond, 9, 9, 4),
          sh(S::Hourglass, 9, 9, 2)},
         {M().sand(1, 3).ice(2, 6), M().sand(1, 2).mice(1, 1).lawn(0, 2).bog(0, 3)}},
        {50, 59, "Winter", {2, 3},
         {sq(9, 9), sh(S::Shield, 9, 9, 2), sh(S::Twin, 9, 9), sh(S::Notched, 8, 9), sh(S::Ring, 9, 9, 1),
          sh(S::Bowl, 9, 9, 3), sh(S::Pillars, 9, 9), sh(S::Shield, 9, 9, 3), sh(S::Windows, 9, 9), sq(8, 8)},
         {M().ice(0, 3), M().sand(1, 2), M().mice(1, 1).ice(0, 2), M().lawn(2, 3).bog(2, 3)}},
        {60, 69, "The eat-man flower", {2, 3},
         {sq(8, 8), sh(S::Shield, 9, 9, 2), sh(S::Ring, 9, 9, 2), sh(S::Notched, 9, 9), sh(S::Hourglass, 9, 9, 1),
          sh(S::Arch, 9, 9, 3), sh(S::Pillars, 9, 9), sh(S::Shield, 9, 9, 4), sh(S::Windows, 9, 9), sq(9, 9)},
         {M().flowers(1, 1), M().flowers(1, 1).lawn(1, 2), M().flowers(1, 1).lawn(2, 3).bog(2, 4)}},
        {70, 79, "Flowers and robbers", {3, 3},
         {sq(9, 9), sh(S::Twin, 9, 9), sh(S::Shield, 9, 9, 3), sh(S::Ring, 9, 9, 1), sh(S::Bowl, 9, 9, 3),
          sh(S::Notched, 9, 9), sh(S::Windows, 9, 9), sh(S::Hourglass, 9, 9, 2), sh(S::Pillars, 9, 9),
          sh(S::Arch, 9, 9, 2)},
         {M().flowers(1, 1).mice(1, 1), M().ice(3, 6).sand(1, 2).mice(1, 1),
          M().mice(1, 1).flowers(1, 1).lawn(2, 3).bog(2, 4)}},
        {80, 99, "Everything", {3, 3.5f},
         {sh(S::Shield, 9, 9, 2), sq(9, 9), sh(S::Ring, 9, 9, 2), sh(S::Shield, 9, 9, 4), sh(S::Windows, 9, 9),
          sh(S::Twin, 9, 9), sh(S::Hourglass, 9, 9, 1), sh(S::Notched, 8, 9), sh(S::Arch, 9, 9, 3),
          sh(S::Pillars, 9, 9), sh(S::Bowl, 9, 9, 3), sh(S::Shield, 9, 9, 3), sq(8, 8)},
         {M().ice(4, 7).mice(1, 1), M().lawn(2, 4).bog(3, 5).sand(1, 2), M().lawn(1, 2).flowers(1, 1),
          M().lawn(0, 2).bog(2, 4).mice(1, 1).flowers(1, 1), M().ice(3, 5).lawn(0, 2).sand(2, 3)}},
        {100, 114, "Finale", {3, 4},
         {sq(9, 9), sh(S::Ring, 9, 9, 1), sh(S::Shield, 9, 9, 3), sh(S::Windows, 9, 9), sh(S::Twin, 9, 9),
          sh(S::Hourglass, 9, 9, 2), sh(S::Pillars, 9, 9), sh(S::Arch, 9, 9, 2), sh(S::Diamond, 9, 9, 4),
          sh(S::Notched, 9, 9), sh(S::Shield, 9, 9, 2), sh(S::Bowl, 9, 9, 3), sh(S::Ring, 9, 9, 2), sq(8, 9),
          sh(S::Shield, 9, 9, 3)},
         {M().ice(5, 8).mice(1, 2).sand(1, 2), M().lawn(2, 3).bog(3, 5).flowers(1, 1),
          M().ice(3, 5).mice(2, 2), M().ice(2, 4).lawn(2, 3).bog(3, 4).sand(2, 3),
          M().bog(2, 3).mice(1, 1).flowers(1, 1)}},
    };
    return t;
}

}  // namespace

// Built at the first call and kept unchanged until the program ends, so references and pointers
// into the tables stay valid, such as a pointer to one of the chapters.
const Tuning& tuning() {
    static const Tuning t = build();
    return t;
}

}  // namespace levelgen
