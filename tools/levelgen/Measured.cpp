/*
 * Loads the simulated players' results from JSON into one PolicyMeasure per file found, in the
 * fixed order of the policy list followed by the recheck and the booster plays. Absent or mistyped
 * fields fall back to defaults, while a file without a "levels" array stops the whole read.
 */
#include "Measured.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace levelgen {

// The plot picks colours and legend rows by position in this list, so a change of order or length
// must be matched there.
const std::vector<std::string>& measuredPolicies() {
    static const std::vector<std::string> p = {"casual", "human", "greedy", "goal", "lookahead"};
    return p;
}

namespace {

// A missing key and a value that is not an int both give 0, the same as a recorded 0.
int intOf(const rapidjson::Value& v, const char* key) {
    const auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

}  // namespace

bool readMeasures(const std::string& root, std::vector<PolicyMeasure>& out, std::string& error) {
    out.clear();
    std::vector<std::string> files = measuredPolicies();
    files.push_back(kRecheck);
    files.push_back(kWithBoosters);
    for (const std::string& policy : files) {
        const std::filesystem::path path = std::filesystem::path(root) / "docs" / "balance" / (policy + ".json");
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseIterativeFlag>(text.str().c_str());
        // The order of the tests matters: HasMember must come before doc["levels"], since
        // rapidjson asserts on a member that is not there.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("levels") || !doc["levels"].IsArray()) {
            error = path.string() + " is not a measurement written by autoplay";
            return false;
        }
        PolicyMeasure pm;
        pm.policy = policy;
        pm.playsPerLevel = intOf(doc, "plays");
        if (doc.HasMember("seed") && doc["seed"].IsUint64()) pm.seed = doc["seed"].GetUint64();
        for (const rapidjson::Value& l : doc["levels"].GetArray()) {
            if (!l.IsObject()) continue;
            LevelMeasure m;
            m.plays = intOf(l, "plays");
            m.wins = intOf(l, "wins");
            m.drains = intOf(l, "drains");
            m.outOfMoves = intOf(l, "out_of_moves");
            // Without a number here the median stays at -1, which keeps "not recorded" apart from
            // a median of 0 moves.
            if (l.HasMember("moves_left_median") && l["moves_left_median"].IsNumber())
                m.movesLeftMedian = l["moves_left_median"].GetDouble();
            if (l.HasMember("stars") && l["stars"].IsArray() && l["stars"].Size() == 4)
                for (rapidjson::SizeType k = 0; k < 4; ++k)
                    m.stars[k] = l["stars"][k].IsInt() ? l["stars"][k].GetInt() : 0;
            if (l.HasMember("print") && l["print"].IsString()) m.print = l["print"].GetString();
            // Keyed by level number, so a later entry for the same level replaces the earlier one.
            pm.levels[intOf(l, "level")] = m;
        }
        out.push_back(pm);
    }
    return true;
}

}  // namespace levelgen
