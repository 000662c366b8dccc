#include "LevelGoals.h"

#include <rapidjson/document.h>

#include <string>

#include "GameGlobals.h"
#include "PlayerState.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace LevelGoals {

bool read(int level, bool withSeason) {
    std::string text;
    if (!engine::FileUtils::instance().getString("tollgate.json", text)) {
        engine::log("goals: \"tollgate.json\" cannot be read; level %d keeps the previous goals", level);
        return false;
    }
    rapidjson::Document doc;
    // Iterative parsing: a hostile file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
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
    if (!record.IsArray() || record.Size() < 8) {
        engine::log("goals: \"%s\" is not an array of eight integers", member.text);
        return false;
    }
    for (rapidjson::SizeType k = 1; k <= 7; ++k) {
        if (!record[k].IsInt()) {
            engine::log("goals: element %u of \"%s\" is not an integer", k, member.text);
            return false;
        }
    }
    MovesNum = record[1].GetInt();
    MySpGoal0 = record[2].GetInt();
    MySpGoal1 = record[3].GetInt();
    MySpGoal2 = record[4].GetInt();
    MySpGoal3 = record[5].GetInt();
    MySpGoal4 = record[6].GetInt();
    if (withSeason) MyLevelSeason = record[7].GetInt();
    return true;
}

}  // namespace LevelGoals
