#pragma once
// What tools/autoplay measured on the levels: docs/balance/<policy>.json, one
// file per simulated player (casual, human, greedy, goal, lookahead), each as
// autoplay writes it. A level's measurement counts only while its print
// matches the level as levelgen writes it now.
#include <array>
#include <map>
#include <string>
#include <vector>

namespace levelgen {

struct LevelMeasure {
    int plays = 0;
    int wins = 0;
    int drains = 0;
    int outOfMoves = 0;
    double movesLeftMedian = -1;
    std::array<int, 4> stars{};
    std::string print;
    double winRate() const { return plays ? static_cast<double>(wins) / plays : 0.0; }
    double drainShare() const { return plays ? static_cast<double>(drains) / plays : 0.0; }
};

struct PolicyMeasure {
    std::string policy;
    int playsPerLevel = 0;
    unsigned long long seed = 0;
    std::map<int, LevelMeasure> levels;
};

// The policies shown, in the order the tables and the plot show them.
const std::vector<std::string>& measuredPolicies();
// The player the levels are tuned to: its win rates are held to the designed
// bands and decide the hard marks.
constexpr const char* kTunedFor = "human";
// That player once more with another seed, not used for tuning: how far the
// tuning holds on plays it never saw (docs/balance/human-recheck.json).
constexpr const char* kRecheck = "human-recheck";
// That player using the boosters a new player owns, one of each
// (docs/balance/human-boosters.json): what the boosters are worth.
constexpr const char* kWithBoosters = "human-boosters";

// Reads ROOT/docs/balance/<policy>.json for every policy, then the recheck and the booster plays; a
// file that is missing is left out, one that cannot be read is reported in
// `error` (and the call returns false).
bool readMeasures(const std::string& root, std::vector<PolicyMeasure>& out, std::string& error);

}  // namespace levelgen
