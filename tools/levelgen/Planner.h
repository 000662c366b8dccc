#pragma once
// Turns the tuning tables into one concrete plan per level: board shape, moves,
// goals, season, where every obstacle and creature stands, and for teaching
// levels the fixed pieces and the guided move. Deterministic: the same tables
// always give the same plans.
#include <array>
#include <string>
#include <vector>

#include "Board.h"
#include "Tuning.h"

namespace levelgen {

struct LevelPlan {
    int number = 0;
    const Chapter* chapter = nullptr;
    ShapeRef shape;
    Mask mask;
    float difficulty = 0.f;
    int season = 1;
    int moves = 0;
    std::array<int, kKinds> goals{};

    std::vector<Cell> ice, lawn, bog, mice, flowers, sand;

    // Teaching levels only: the lesson, the two cells of the guided move and a
    // fixed piece on every playable cell.
    Lesson lesson = Lesson::None;
    Cell teachA, teachB;
    Pieces fixed;

    // Marked hard for the player: its measured human win rate is in the hardest band
    // (a level kept by hand: its map carries the mark).
    bool hard = false;

    // Levels kept by hand: the plan describes the committed files instead, and
    // `record` is the level's goals row as tollgate.json holds it, `keptMap` its map's text.
    bool handKept = false;
    std::vector<int> record;
    std::string keptMap;

    bool teaching() const { return lesson != Lesson::None; }
    int playableCells() const { return mask.count(); }
};

// Plans for levels 1 to kLevelCount. On a table that cannot be honoured (a
// shape the refill cannot reach, a lesson that does not fit) it writes why to
// `error` and returns an empty list.
std::vector<LevelPlan> planLevels(const Tuning& tuning, std::string& error);

const char* lessonName(Lesson lesson);

// The human player's win rates a level is designed for (Tuning::designed).
struct Band {
    float low = 0.f;
    float high = 1.f;
    bool hard = false;  // one of the designed hard levels
    float aim = 0.f;    // the rate tuning aims at: the line, or the middle of the hard band
};
Band designedBand(const Tuning& tuning, int level);

}  // namespace levelgen
