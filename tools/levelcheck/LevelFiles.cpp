/*
 * Turns the goals JSON and a TMX map into plain structures that level checks can walk through. On
 * the goals side the size is bounded, the text parsed into a document, and one level's record then
 * copied out of it. On the map side the TMX is loaded into a LevelMap, from which the teaching
 * flag, then the cells, then the effects of the objects are derived, each step relying on the one
 * before. The LevelMap keeps pointers into its own info, so they hold only while that info stays
 * alive and unchanged; a copied LevelMap would still point into the original.
 */
#include "levelcheck/LevelFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Json.h"

namespace levels {

bool parseGoalsFile(const std::string& text, rapidjson::Document& doc, std::string& why) {
    // The game's reader and limits: no nesting runs out of stack, no size runs out of memory.
    if (!engine::json::parse(text.data(), text.size(), levelfile::kMaxGoalsFileBytes, doc, why)) {
        // Text over the limit gets a prefix without "does not parse", so that its length is not
        // reported as a syntax error.
        why = (text.size() > levelfile::kMaxGoalsFileBytes ? "tollgate.json " : "tollgate.json does not parse: ") + why;
        return false;
    }
    if (!doc.IsObject()) {
        why = "tollgate.json: the root is not an object";
        return false;
    }
    return true;
}

bool readGoalsFile(const std::string& path, rapidjson::Document& doc, std::string& why) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // Tested before the size, because file_size returns the largest possible value on error and a
    // missing file would be reported as too big.
    if (ec) {
        why = "cannot read " + path;
        return false;
    }
    // Refused before reading, so that a huge file is never loaded into memory. parseGoalsFile
    // applies the limit again to the bytes really read.
    if (size > levelfile::kMaxGoalsFileBytes) {
        why = "tollgate.json is " + std::to_string(size) + " bytes, more than the " +
              std::to_string(levelfile::kMaxGoalsFileBytes) + " allowed";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without the end-of-file bit, so it stops here instead of
    // being parsed as empty text.
    if (!in && !in.eof()) {
        why = "cannot read " + path;
        return false;
    }
    return parseGoalsFile(text, doc, why);
}

// The root must be an object, which parseGoalsFile ensures; looking up a member of anything else
// breaks rapidjson's precondition. Clearing out first keeps an earlier level's values from
// surviving a failure.
bool readLevelGoals(const rapidjson::Value& root, int level, LevelGoals& out, std::string& why) {
    char name[32] = {0};
    std::snprintf(name, sizeof name, "MyLevel%d", level);
    out = LevelGoals{};
    const auto it = root.FindMember(name);
    if (it == root.MemberEnd()) {
        why = std::string("tollgate.json has no member \"") + name + "\"";
        return false;
    }
    if (!it->value.IsArray()) {
        why = std::string("tollgate.json: \"") + name + "\" is not an array";
        return false;
    }
    const auto& a = it->value;
    if (a.Size() < 8) {
        why = std::string("tollgate.json: \"") + name + "\" has " + std::to_string(a.Size()) +
              " elements, at least 8 are read";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < a.Size(); ++i) {
        // Strings, 5.0 and numbers beyond the range of int all fail this test.
        if (!a[i].IsInt()) {
            why = std::string("tollgate.json: \"") + name + "\" element " + std::to_string(i) +
                  " is not a plain integer";
            return false;
        }
        out.elements.push_back(a[i].GetInt());
    }
    // The size test above makes elements 1 to 7 readable. For example [12, 30, 20, 0, 15, 0, 0, 2]
    // gives 30 moves, goals 20, 0, 15, 0, 0 and season 2; element 0 stays in elements only.
    out.moves = out.elements[1];
    for (int k = 0; k < kKinds; ++k) out.goals[static_cast<size_t>(k)] = out.elements[static_cast<size_t>(2 + k)];
    out.season = out.elements[7];
    return true;
}

// The comparison is exact and case-sensitive, so "False" or "no" counts as true.
bool learnTypeIsTrue(const std::string& type) { return !(type.empty() || type == "0" || type == "false"); }

// With 72-pixel tiles on a 9 x 9 map, a corner at (144, 72) has its centre at (180, 108), which
// lies in column 2 and the second row from the bottom, row 7. A centre on a shared edge goes to
// the lower or left cell, as that one is met first.
bool targetCell(const LevelMap& map, engine::Vec2 lowerLeft, int& col, int& row) {
    const float tw = static_cast<float>(map.tileWidth);
    const float th = static_cast<float>(map.tileHeight);
    const float px = lowerLeft.x + tw / 2.f;
    const float py = lowerLeft.y + th / 2.f;
    for (int j = map.height - 1; j >= 0; --j) {
        for (int i = 0; i < map.width; ++i) {
            const float x0 = static_cast<float>(i) * tw;
            // Rows count from the top but y grows upwards, so the last row starts at y 0.
            const float y0 = static_cast<float>(map.height - 1 - j) * th;
            if (px >= x0 && px <= x0 + tw && py >= y0 && py <= y0 + th) {
                col = i;
                row = j;
                return true;
            }
        }
    }
    col = row = -1;
    return false;
}

namespace {

// Follows the board construction: cells from the layer, the teaching test,
// then the object groups in file order.
void build(LevelMap& m) {
    const engine::TmxMapInfo& info = m.info;
    m.width = info.width();
    m.height = info.height();
    m.tileWidth = info.tileWidth();
    m.tileHeight = info.tileHeight();
    m.layer = info.layer("map");

    // The teaching flag must be settled before the cells are filled, because it decides whether
    // playable cells start with a piece.
    for (size_t g = 0; g < info.objectGroups().size(); ++g) {
        const engine::TmxObjectGroup& group = info.objectGroups()[g];
        for (const engine::TmxObject& o : group.objects) {
            if (o.name != levelfile::kTeachObjectName) continue;
            m.learnObjects.push_back(&o);
        }
        // Within a group only the first such object is asked for its type; a later group overrides
        // it, even with false.
        for (const engine::TmxObject& o : group.objects) {
            if (o.name == levelfile::kTeachObjectName) {
                m.teaching = learnTypeIsTrue(o.type);  // the last group that has one decides
                break;
            }
        }
    }

    m.cells.assign(static_cast<size_t>(m.width) * static_cast<size_t>(m.height), BoardCell{});
    for (int j = 0; j < m.height; ++j) {
        for (int i = 0; i < m.width; ++i) {
            BoardCell& c = m.cells[static_cast<size_t>(j * m.width + i)];
            // Without a "map" layer every cell becomes a hole, and the map still loads.
            c.playable = m.layer && m.layer->gidAt(i, j) != 0;
            c.landform = c.playable ? kPlain : kHole;
            // Holes get a barrier piece; playable cells a random one unless the level teaches.
            c.hasPiece = !c.playable || !m.teaching;
        }
    }

    // File order matters here. In a teaching level, ice after a fixed piece freezes it, while ice
    // before it finds no piece, and the piece then arrives free.
    for (size_t g = 0; g < info.objectGroups().size(); ++g) {
        const engine::TmxObjectGroup& group = info.objectGroups()[g];
        // A group without the property reads as 0, which is outside the accepted range.
        const int type = group.properties.getInt(levelfile::kGroupTypeProperty, 0);
        if (type < levelfile::group::kFirst || type > levelfile::group::kLast) {
            m.ignoredGroups.push_back(&group);
            continue;
        }
        for (const engine::TmxObject& o : group.objects) {
            MapObject mo;
            mo.groupType = type;
            mo.groupOrder = static_cast<int>(g);
            mo.source = &o;
            // An object outside the grid keeps -1 and is still listed, so checks can report it.
            targetCell(m, o.lowerLeft, mo.col, mo.row);
            m.objects.push_back(mo);
            // Handled before the target test because the rectangle needs no cell. If several
            // qualify, the last one stays.
            if (type == kTeach) {
                if (m.teaching && o.name == levelfile::kTeachObjectName) {
                    m.hasTeachRect = true;
                    m.teachRect = engine::Rect(o.lowerLeft.x, o.lowerLeft.y, o.width, o.height);
                }
                continue;
            }
            if (!mo.hasTarget()) continue;
            BoardCell& c = m.cells[static_cast<size_t>(mo.row * m.width + mo.col)];
            switch (type) {
                case kIce:
                    c.iceSprite = true;
                    // A hole counts as holding its barrier, so ice on it sets frozen too.
                    if (c.hasPiece) c.frozen = true;
                    break;
                case kPieces:
                    if (m.teaching && o.gid >= levelfile::gid::kPiece0 && o.gid <= levelfile::gid::kPieceLast) {
                        c.hasPiece = true;
                        c.fixedKind = static_cast<int>(o.gid) - levelfile::gid::kPiece0;
                        c.frozen = false;  // a new piece, free
                    }
                    break;
                // This also applies to holes, so a cell's landform can differ from kHole while
                // playable is false. Other gids leave it unchanged.
                case kLandform:
                    if (o.gid == levelfile::gid::kLawn) c.landform = kLawn;
                    if (o.gid == levelfile::gid::kBog) c.landform = kBog;
                    break;
                default:  // creatures: the cell gets a random piece if it has none
                    c.hasPiece = true;
                    c.creature = type;
                    break;
            }
        }
    }
}

}  // namespace

bool readLevelMap(const std::string& path, LevelMap& out, std::string& why) {
    out = LevelMap{};
    if (!out.info.load(path)) {
        why = "cannot read " + path;
        return false;
    }
    // Runs once info is in its final place, since it stores pointers into it.
    build(out);
    return true;
}

bool readLevelMapFromString(const std::string& text, const std::string& baseDir, LevelMap& out,
                            std::string& why) {
    out = LevelMap{};
    if (!out.info.loadFromString(text, baseDir)) {
        why = "the map text does not read as TMX";
        return false;
    }
    build(out);
    return true;
}

}  // namespace levels
