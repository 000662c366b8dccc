/*
 * Turns one level's entry in the goals file into the level globals. read() loads the bytes and
 * hands them to parse(), which checks from the outside in (size and syntax, root, member, array,
 * integers) and only then clamps the numbers. Both fill a local Record first, so a refused file
 * changes neither the caller's record nor a global.
 */
#include "LevelGoals.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "LevelFileCodes.h"
#include "PlayerState.h"
#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace LevelGoals {

namespace {
// The member and `what` serve only the log line. With the bounds for moves, 1200 is logged and
// played as 999, and -3 as 0.
int clamped(int value, int low, int high, const char* member, const char* what) {
    if (value >= low && value <= high) return value;
    const int kept = value < low ? low : high;
    engine::log("goals: \"%s\" asks for %d %s; the level is played with %d", member, value, what, kept);
    return kept;
}
}  // namespace

bool parse(const char* text, size_t length, int level, Record& out) {
    rapidjson::Document doc;
    std::string why;
    if (!engine::json::parse(text, length, levelfile::kMaxGoalsFileBytes, doc, why)) {
        engine::log("goals: \"tollgate.json\" %s; level %d cannot be played", why.c_str(), level);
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
    if (!record.IsArray() || record.Size() < 8) {
        engine::log("goals: \"%s\" is not an array of eight integers", member.text);
        return false;
    }
    // Element 0 is not looked at: 1 holds the moves, 2 to 6 the five goals and 7 the season. The
    // types are checked before the first GetInt(), which may not be called on a value of another
    // type.
    for (rapidjson::SizeType k = 1; k <= 7; ++k) {
        if (!record[k].IsInt()) {
            engine::log("goals: element %u of \"%s\" is not an integer", k, member.text);
            return false;
        }
    }
    Record r;
    r.moves = clamped(record[1].GetInt(), kMinMoves, kMaxMoves, member.text, "moves");
    for (int k = 0; k < 5; ++k)
        r.goals[k] = clamped(record[static_cast<rapidjson::SizeType>(k + 2)].GetInt(), 0, kMaxGoal, member.text,
                             "pieces of one kind");
    // Any season but the four plays as spring; nothing counts with it.
    r.season = record[7].GetInt();
    out = r;
    return true;
}

bool read(int level, bool withSeason) {
    std::vector<uint8_t> data;
    if (!engine::FileUtils::instance().getData("tollgate.json", data, levelfile::kMaxGoalsFileBytes)) {
        engine::log("goals: \"tollgate.json\" cannot be read; level %d cannot be played", level);
        return false;
    }
    Record r;
    if (!parse(reinterpret_cast<const char*>(data.data()), data.size(), level, r)) return false;
    MovesNum = r.moves;
    MySpGoal0 = r.goals[0];
    MySpGoal1 = r.goals[1];
    MySpGoal2 = r.goals[2];
    MySpGoal3 = r.goals[3];
    MySpGoal4 = r.goals[4];
    // Without the flag the season global keeps its earlier value, whatever the record says.
    if (withSeason) MyLevelSeason = r.season;
    return true;
}

}  // namespace LevelGoals
