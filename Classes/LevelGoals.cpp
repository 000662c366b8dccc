/*
 * Turns a level's entry in "tollgate.json" into the goal globals. read loads the text and has
 * parse check it into a local record, and the globals are written only after that succeeds, so a
 * failure leaves the previous level's values whole.
 */
#include "LevelGoals.h"

#include <rapidjson/document.h>

#include <string>

#include "GameGlobals.h"
#include "PlayerState.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace LevelGoals {

namespace {
// Bounds are inclusive; a value outside them is logged and replaced by the nearer one, so the
// level still loads.
int clamped(int value, int low, int high, const char* member, const char* what) {
    if (value >= low && value <= high) return value;
    const int kept = value < low ? low : high;
    engine::log("goals: \"%s\" asks for %d %s; the level is played with %d", member, value, what, kept);
    return kept;
}
}  // namespace

bool parse(const char* text, size_t length, int level, Record& out) {
    rapidjson::Document doc;
    // Iterative parsing: a hostile file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text, length);
    if (doc.HasParseError()) {
        engine::log("goals: \"tollgate.json\" is not valid JSON (offset %zu); level %d keeps the previous goals",
                    doc.GetErrorOffset(), level);
        return false;
    }
    if (!doc.IsObject()) {
        engine::log("goals: \"tollgate.json\" has no object at its root");
        return false;
    }
    PlayerState::KeyName<32> member("MyLevel%d", level);
    auto it = doc.FindMember(member.text);
    if (it == doc.MemberEnd()) {
        engine::log("goals: \"tollgate.json\" has no \"%s\"", member.text);
        return false;
    }
    const rapidjson::Value& record = it->value;
    // Element 0 is never read and elements past 7 are ignored, but a shorter array is refused
    // because index 7 is needed.
    if (!record.IsArray() || record.Size() < 8) {
        engine::log("goals: \"%s\" is not an array of eight integers", member.text);
        return false;
    }
    // All seven are checked before out is touched, since GetInt needs a value that is an int; a
    // fraction such as 2.5 fails here.
    for (rapidjson::SizeType k = 1; k <= 7; ++k) {
        if (!record[k].IsInt()) {
            engine::log("goals: element %u of \"%s\" is not an integer", k, member.text);
            return false;
        }
    }
    out.moves = clamped(record[1].GetInt(), kMinMoves, kMaxMoves, member.text, "moves");
    // Goals sit one place after the moves: kind 0 comes from element 2 and kind 4 from element 6.
    for (int k = 0; k < 5; ++k)
        out.goals[k] = clamped(record[static_cast<rapidjson::SizeType>(k + 2)].GetInt(), 0, kMaxGoal, member.text,
                               "pieces of one kind");
    // Any season but the four plays as spring; nothing counts with it.
    out.season = record[7].GetInt();
    return true;
}

bool read(int level, bool withSeason) {
    std::string text;
    if (!engine::FileUtils::instance().getString("tollgate.json", text)) {
        engine::log("goals: \"tollgate.json\" cannot be read; level %d keeps the previous goals", level);
        return false;
    }
    Record r;
    if (!parse(text.data(), text.size(), level, r)) return false;
    MovesNum = r.moves;
    MySpGoal0 = r.goals[0];
    MySpGoal1 = r.goals[1];
    MySpGoal2 = r.goals[2];
    MySpGoal3 = r.goals[3];
    MySpGoal4 = r.goals[4];
    // Without the flag the season global keeps its value, while moves and goals are still
    // replaced.
    if (withSeason) MyLevelSeason = r.season;
    return true;
}

}  // namespace LevelGoals
