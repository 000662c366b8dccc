/*
 * Loads TMX maps through TmxMapInfo, from fixture files and from XML built in memory, and compares
 * the parsed layers, tilesets, objects and properties with hand-written tables. Good input comes
 * first, then broken input, where a load has to return false, leave one log line and hold no data.
 * Most tests loop over a table, name the current row with SCOPED_TRACE and parse into a fresh map,
 * so rows cannot affect one another. Where logs are checked, the LogCapture has to exist before
 * the load call. FileUtils is shared by the whole process, so the fixture class puts its search
 * paths back after each test.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Codec.h"
#include "engine/FileUtils.h"
#include "engine/TmxMap.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Ends in a slash because file names are appended directly; the same string also serves as the
// base folder for maps loaded from memory.
const std::string kFixtures = std::string(MEADOW_SOURCE_DIR) + "/tests/fixtures/tmx/";

// Saves the search paths before a test and restores them afterwards. Some tests add fixture
// folders, and without the restore a later test could find a file through a path it never asked
// for.
class TmxMapTest : public ::testing::Test {
protected:
    void SetUp() override { m_savedPaths = FileUtils::instance().searchPaths(); }
    void TearDown() override { FileUtils::instance().setSearchPaths(m_savedPaths); }

private:
    std::vector<std::string> m_savedPaths;
};

// Works on the text of the path without touching the disk: "tilesets/../art/pieces.png" and
// "art/pieces.png" both become the latter, so two routes to one picture compare equal.
std::string normal(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// ---- layer data -------------------------------------------------------------

// The encoding fixtures hold one 4 x 3 layer, written by an independent encoder,
// with some gids carrying flip flags.
const std::vector<uint32_t> kEncodedGids = {1, 2, 0, 3, 4, 0, 5, 6, 0, 7, 8, 1};
// Runs parallel to kEncodedGids, one byte per cell, row by row. Index 3 (column 3, row 0) holds
// 0x8, the packed horizontal flip; index 9 (column 1, row 2) holds 0xF, all the flips at once.
const std::vector<uint8_t> kEncodedFlags = {0, 0, 0, 0x8, 0x4, 0, 0x2, 0, 0, 0xF, 0, 0};

// The fixtures differ in how the tile data is stored, so one pair of expected arrays serves them
// all. The flip bits have to be gone from gids and turn up in flags instead.
TEST_F(TmxMapTest, EveryEncodingGivesTheSameGidsWithFlipBitsMasked) {
    for (const char* name : {"encoding_csv.tmx", "encoding_base64.tmx", "encoding_zlib.tmx", "encoding_gzip.tmx",
                             "encoding_xml.tmx"}) {
        SCOPED_TRACE(name);
        // Created before the load so that even a warning on a good file would be caught.
        test::LogCapture logs;
        TmxMapInfo map;
        ASSERT_TRUE(map.load(kFixtures + name));
        EXPECT_TRUE(logs.empty());
        ASSERT_EQ(map.layers().size(), 1u);
        const TmxTileLayer& layer = map.layers()[0];
        EXPECT_EQ(layer.name, "map");
        EXPECT_EQ(layer.width, 4);
        EXPECT_EQ(layer.height, 3);
        EXPECT_EQ(layer.gids, kEncodedGids);
        EXPECT_EQ(layer.flags, kEncodedFlags);
        // Cells are stored row by row, so (3, 0) is index 3, and (1, 2) below is 2 * 4 + 1 = index
        // 9, which holds gid 7.
        EXPECT_EQ(layer.gidAt(3, 0), 3u);
        EXPECT_EQ(layer.flagsAt(3, 0), tmxflip::pack(tmxflip::kHorizontal));
        EXPECT_EQ(layer.gidAt(1, 2), 7u);
        // Unpacking is the reverse of pack: the stored 0xF has to turn back into the flag bits as
        // they stand in a raw gid.
        EXPECT_EQ(tmxflip::unpack(layer.flagsAt(1, 2)), tmxflip::kAll);
        // Index 4 of the flat array is a real cell with gid 4, the first of row 1. Getting 0 shows
        // that the column is checked against the width and does not run on into the next row.
        EXPECT_EQ(layer.gidAt(4, 0), 0u);   // outside
        EXPECT_EQ(layer.gidAt(0, -1), 0u);  // outside
    }
}

// Both texts describe gids 1 to 4 with whitespace put where an editor or a hand edit could leave
// it: around the data, around commas and in the middle of base64.
TEST_F(TmxMapTest, DataWhitespaceIsTrimmedAndUnflippedLayersKeepNoFlags) {
    const std::string head =
        "<map orientation='orthogonal' width='2' height='2' tilewidth='8' tileheight='8'>"
        "<tileset firstgid='1' name='t' tilewidth='8' tileheight='8' tilecount='4' columns='2'/>"
        "<layer name='map' width='2' height='2'>";
    // Four 32-bit gids, least significant byte first, as TMX stores binary tile data.
    const std::vector<uint8_t> raw = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    std::string b64 = codec::base64Encode(raw.data(), raw.size());
    // Base64 is decoded in groups of four characters. The break after five characters falls inside
    // the second group, so whitespace has to be dropped before grouping, not just trimmed at the
    // ends.
    std::string spaced = "\r\n\t " + b64.substr(0, 5) + "\n  " + b64.substr(5) + " \r\n";
    const std::vector<std::string> datas = {
        "<data encoding='csv'>\r\n 1 ,\t2,\r\n3 , 4 \r\n\t</data>",
        "<data encoding='base64'>" + spaced + "</data>",
    };
    for (const std::string& data : datas) {
        SCOPED_TRACE(data);
        TmxMapInfo map;
        ASSERT_TRUE(map.loadFromString(head + data + "</layer></map>"));
        EXPECT_EQ(map.layers()[0].gids, (std::vector<uint32_t>{1, 2, 3, 4}));
        // A layer without flips leaves the flags vector empty rather than filled with zeros, so
        // code should read it through flagsAt, which still answers 0, and not index it directly.
        EXPECT_TRUE(map.layers()[0].flags.empty());
        EXPECT_EQ(map.layers()[0].flagsAt(0, 0), 0u);
    }
}

// The first layer sets its attributes away from the defaults and the second leaves them out, so
// one map covers both reading and defaulting. The object group between them is there for the order
// check.
TEST_F(TmxMapTest, LayerAttributesAndOrder) {
    const std::string text =
        "<map orientation='orthogonal' width='2' height='1' tilewidth='8' tileheight='8'>"
        "<tileset firstgid='1' name='t' tilewidth='8' tileheight='8' tilecount='4' columns='2'/>"
        "<layer id='3' name='back' visible='0' opacity='0.25' offsetx='4' offsety='-2'>"
        "<properties><property name='depth' type='int' value='7'/></properties>"
        "<data encoding='csv'>1,2</data></layer>"
        "<objectgroup name='things'/>"
        "<layer name='front'><data encoding='csv'>0,4</data></layer>"
        "</map>";
    TmxMapInfo map;
    ASSERT_TRUE(map.loadFromString(text));
    ASSERT_EQ(map.layers().size(), 2u);
    // Lookup by name returns a pointer that is null when no layer matches, hence the assert before
    // it is followed.
    const TmxTileLayer* back = map.layer("back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id, 3);
    EXPECT_FALSE(back->visible);
    EXPECT_FLOAT_EQ(back->opacity, 0.25f);
    EXPECT_EQ(back->offset, Vec2(4, -2));
    EXPECT_EQ(back->properties.getInt("depth"), 7);
    // Without width/height a layer takes the map's size.
    const TmxTileLayer* front = map.layer("front");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->width, 2);
    EXPECT_EQ(front->height, 1);
    EXPECT_TRUE(front->visible);
    EXPECT_EQ(front->gids, (std::vector<uint32_t>{0, 4}));
    // Drawing order counts object groups too.
    EXPECT_EQ(back->order, 0);
    // The group takes 1, so the second tile layer gets 2 although its index in layers() is 1. The
    // order value and the vector index are not interchangeable.
    EXPECT_EQ(map.objectGroups()[0].order, 1);
    EXPECT_EQ(front->order, 2);
    EXPECT_EQ(map.layer("nope"), nullptr);
}

// ---- tilesets ---------------------------------------------------------------

TEST_F(TmxMapTest, ExternalTilesetReadsLikeTheSameTilesetEmbedded) {
    // Both maps use the same two tilesets; the second one, "pieces", is read from a .tsx file in
    // one map and written inline in the other. Apart from source and imageSource, the checked
    // fields have to agree.
    TmxMapInfo external, embedded;
    ASSERT_TRUE(external.load(kFixtures + "tileset_external.tmx"));
    ASSERT_TRUE(embedded.load(kFixtures + "tileset_embedded.tmx"));
    ASSERT_EQ(external.tilesets().size(), 2u);
    ASSERT_EQ(embedded.tilesets().size(), 2u);

    const TmxTileset& a = external.tilesets()[1];
    const TmxTileset& b = embedded.tilesets()[1];
    // The source keeps the attribute as written and stays empty for an embedded tileset, which
    // also lets it tell the two passes of the loop apart in a failure message.
    EXPECT_EQ(a.source, "tilesets/pieces.tsx");
    EXPECT_EQ(b.source, "");
    for (const TmxTileset* ts : {&a, &b}) {
        SCOPED_TRACE(ts->source);
        // The firstgid belongs to the map, not to the .tsx file, so it has to reach the tileset
        // whichever way the rest was read.
        EXPECT_EQ(ts->firstGid, 7u);
        EXPECT_EQ(ts->name, "pieces");
        EXPECT_EQ(ts->tileWidth, 72);
        EXPECT_EQ(ts->tileHeight, 72);
        EXPECT_EQ(ts->spacing, 2);
        EXPECT_EQ(ts->margin, 1);
        EXPECT_EQ(ts->columns, 4);
        EXPECT_EQ(ts->tileCount, 8);
        EXPECT_EQ(ts->tileOffset, Vec2(0, 4));
        // The sizes fit the grid: 4 columns give 2 * 1 margin + 4 * 72 + 3 * 2 spacing = 296, and
        // 2 rows give 2 + 144 + 2 = 148.
        EXPECT_EQ(ts->imageWidth, 296);
        EXPECT_EQ(ts->imageHeight, 148);
        EXPECT_EQ(ts->properties.getString("season"), "spring");
        // Lists just the tiles that carry data of their own, here 3 and 6 of the 8. tile(0) is
        // therefore null although 0 is a valid id, and callers have to expect that.
        ASSERT_EQ(ts->tiles.size(), 2u);
        ASSERT_NE(ts->tile(3), nullptr);
        EXPECT_EQ(ts->tile(3)->type, "ice");
        EXPECT_TRUE(ts->tile(3)->properties.getBool("frozen"));
        ASSERT_NE(ts->tile(6), nullptr);
        EXPECT_EQ(ts->tile(6)->type, "lawn");  // written as `class`
        EXPECT_EQ(ts->tile(0), nullptr);
    }
    // Image paths are relative to the file that names them.
    EXPECT_EQ(a.imageSource, "../art/pieces.png");
    // The raw attributes differ because the .tsx sits one folder deeper and has to climb with
    // "..", yet the resolved imagePath values below name one picture.
    EXPECT_EQ(b.imageSource, "art/pieces.png");
    EXPECT_EQ(normal(a.imagePath), normal(kFixtures + "art/pieces.png"));
    EXPECT_EQ(normal(b.imagePath), normal(kFixtures + "art/pieces.png"));
    EXPECT_EQ(external.layers()[0].gids, embedded.layers()[0].gids);
}

// Follows a gid to its tileset and on to its pixels. Gids 1 to 6 belong to the ground tileset and
// 7 to 14 to the pieces, so the table covers both ends of each range.
TEST_F(TmxMapTest, GidsMapToTilesetsAndSourceRectangles) {
    TmxMapInfo map;
    ASSERT_TRUE(map.load(kFixtures + "tileset_external.tmx"));
    const TmxTileset& ground = map.tilesets()[0];
    const TmxTileset& pieces = map.tilesets()[1];
    // The ground tileset gives neither columns nor tilecount: both come from its image.
    EXPECT_EQ(ground.columns, 3);
    // The image holds 3 columns and 2 rows, which puts the last ground gid at 6, just before the
    // firstgid 7 of the next tileset.
    EXPECT_EQ(ground.tileCount, 6);

    // A null tileset marks a gid that has no tile; tileRect then has to return false and the
    // rectangle is not compared.
    struct Case {
        uint32_t gid;
        const TmxTileset* tileset;
        Rect rect;  // pixels in the tileset image, y down
    };
    // A rectangle comes from the local id, gid minus firstgid. For 7 + 5 that is 5; with 4 columns
    // it lies in column 1, row 1, so x and y are both 1 + 1 * (72 + 2) = 75. The row with flip
    // bits set expects the same answer as plain 7, so the bits have to be masked off before the
    // lookup.
    const Case cases[] = {
        {0, nullptr, {}},
        {1, &ground, {0, 0, 72, 72}},
        {3, &ground, {144, 0, 72, 72}},
        {6, &ground, {144, 72, 72, 72}},
        {7, &pieces, {1, 1, 72, 72}},
        {7 | tmxflip::kHorizontal | tmxflip::kDiagonal, &pieces, {1, 1, 72, 72}},
        {7 + 3, &pieces, {1 + 3 * 74, 1, 72, 72}},
        {7 + 5, &pieces, {1 + 74, 1 + 74, 72, 72}},
        {14, &pieces, {1 + 3 * 74, 1 + 74, 72, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gid);
        // Compares addresses, so the result has to point at the map's own tileset and not at a
        // copy.
        EXPECT_EQ(map.tilesetForGid(c.gid), c.tileset);
        Rect r;
        EXPECT_EQ(map.tileRect(c.gid, r), c.tileset != nullptr);
        if (c.tileset) {
            EXPECT_EQ(r, c.rect);
        }
    }
}

TEST_F(TmxMapTest, ExternalTilesetIsFoundThroughTheSearchPaths) {
    // The map text below names just "pieces.tsx" and its base folder is the fixture root, so this
    // path is what leads to the file inside tilesets/.
    FileUtils::instance().addSearchPath(kFixtures + "tilesets", true);
    const std::string text =
        "<map orientation='orthogonal' width='1' height='1' tilewidth='72' tileheight='72'>"
        "<tileset firstgid='1' source='pieces.tsx'/>"
        "<layer name='map'><data encoding='csv'>4</data></layer></map>";
    TmxMapInfo map;
    ASSERT_TRUE(map.loadFromString(text, kFixtures));
    ASSERT_EQ(map.tilesets().size(), 1u);
    EXPECT_EQ(map.tilesets()[0].name, "pieces");
    // The picture is resolved from where the .tsx was found. Resolving "../art/pieces.png" from
    // the base folder instead would end up outside the fixture root.
    EXPECT_EQ(normal(map.tilesets()[0].imagePath), normal(kFixtures + "art/pieces.png"));
}

// ---- objects and properties -------------------------------------------------

TEST_F(TmxMapTest, ObjectsKeepFileValuesAndGiveLowerLeftCornersYUp) {
    // Needed because the load below passes no folder; TearDown takes the path out again.
    FileUtils::instance().addSearchPath(kFixtures, true);
    TmxMapInfo map;
    ASSERT_TRUE(map.load("objects.tmx"));  // a bare name, through the search paths
    EXPECT_EQ(map.width(), 9);
    EXPECT_EQ(map.height(), 9);
    EXPECT_EQ(map.tileWidth(), 72);
    EXPECT_EQ(map.tileHeight(), 72);
    // 9 tiles of 72 pixels give 648 each way, the height used further down to turn y upwards.
    EXPECT_EQ(map.pixelSize(), Size(648, 648));
    EXPECT_EQ(map.renderOrder(), "right-down");

    ASSERT_EQ(map.objectGroups().size(), 3u);
    const std::vector<TmxObjectGroup>& groups = map.objectGroups();
    EXPECT_EQ(groups[0].name, "teach");
    EXPECT_EQ(groups[1].name, "ice");
    EXPECT_EQ(groups[2].name, "kinds");
    EXPECT_EQ(groups[0].properties.getInt("Type"), 1);
    EXPECT_EQ(groups[0].properties.find("Type")->type, TmxPropertyType::Int);
    // The reader converts on access: the property keeps its String type while getInt still parses
    // its text.
    EXPECT_EQ(groups[1].properties.getInt("Type"), 2);  // left typed as a string
    EXPECT_EQ(groups[1].properties.find("Type")->type, TmxPropertyType::String);
    EXPECT_FALSE(groups[2].properties.has("Type"));
    EXPECT_EQ(groups[1].offset, Vec2(2, -3));
    EXPECT_FALSE(groups[2].visible);
    EXPECT_FLOAT_EQ(groups[2].opacity, 0.5f);
    // The pointer has to lead into objectGroups() itself, so it can be compared with the element's
    // address.
    EXPECT_EQ(map.objectGroup("ice"), &groups[1]);

    // Holds x and y as the file has them, y down from the top edge, next to the expected lower
    // left corner with y up from the bottom edge.
    struct Case {
        int id;
        const char* name;
        const char* type;
        TmxObjectShape shape;
        float x, y, width, height;
        uint32_t gid;
        uint8_t flags;
        Vec2 lowerLeft;
    };
    const float H = 648;
    // For the rectangle "learn" the top edge is at 144 and the height is 72, so its lower edge is
    // at 648 - 144 - 72 = 432. Tile object 2 has y = 216 and also lands on 432, with no height
    // taken off, because TMX anchors a tile object at its bottom left and a rectangle at its top
    // left.
    const Case cases[] = {
        // rectangles: (x, H - y - height)
        {1, "learn", "1", TmxObjectShape::Rectangle, 72, 144, 216, 72, 0, 0, {72, H - 144 - 72}},
        // tile objects: (x, H - y); a tile object without a size takes its tile's
        {2, "", "", TmxObjectShape::Tile, 144, 216, 72, 72, 2, 0, {144, H - 216}},
        {3, "", "", TmxObjectShape::Tile, 0, 648, 72, 72, 2, 0, {0, 0}},
        {4, "", "", TmxObjectShape::Tile, 576, 72, 72, 72, 2, 0x8, {576, H - 72}},
        // `class` stands in for `type`; `type` wins when both are there
        {5, "old", "true", TmxObjectShape::Rectangle, 10, 20, 30, 40, 0, 0, {10, H - 20 - 40}},
        {6, "both", "new", TmxObjectShape::Rectangle, 0, 0, 72, 72, 0, 0, {0, H - 72}},
        {7, "zone", "", TmxObjectShape::Ellipse, 36, 36, 100, 50, 0, 0, {36, H - 36 - 50}},
        {8, "spot", "", TmxObjectShape::Point, 100, 200, 0, 0, 0, 0, {100, H - 200}},
        {9, "hidden", "", TmxObjectShape::Rectangle, 1.5f, 2.25f, 3.5f, 4.75f, 0, 0, {1.5f, H - 2.25f - 4.75f}},
    };
    // Flattens the groups in file order so that one index serves both this list and the table.
    std::vector<const TmxObject*> objects;
    for (const TmxObjectGroup& g : groups) {
        for (const TmxObject& o : g.objects) objects.push_back(&o);
    }
    // Has to be an assert: the loop below indexes cases with the object count as its bound.
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < objects.size(); ++i) {
        const Case& c = cases[i];
        const TmxObject& o = *objects[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(o.id, c.id);
        EXPECT_EQ(o.name, c.name);
        EXPECT_EQ(o.type, c.type);
        EXPECT_EQ(o.shape, c.shape);
        EXPECT_FLOAT_EQ(o.x, c.x);
        EXPECT_FLOAT_EQ(o.y, c.y);
        EXPECT_FLOAT_EQ(o.width, c.width);
        EXPECT_FLOAT_EQ(o.height, c.height);
        EXPECT_EQ(o.gid, c.gid);
        // Object gids are split in the same way as layer gids: object 4 expects gid 2 in one field
        // and the packed 0x8 in the other.
        EXPECT_EQ(o.gidFlags, c.flags);
        EXPECT_FLOAT_EQ(o.lowerLeft.x, c.lowerLeft.x);
        EXPECT_FLOAT_EQ(o.lowerLeft.y, c.lowerLeft.y);
    }
    // Index 5 is object 6. Its expected corner above is that of the unturned rectangle, so
    // lowerLeft does not take rotation into account.
    EXPECT_FLOAT_EQ(objects[5]->rotation, 90.f);
    EXPECT_FALSE(objects[8]->visible);
    EXPECT_TRUE(objects[7]->visible);
    EXPECT_FLOAT_EQ(objects[8]->properties.getFloat("weight"), 2.5f);
}

// Checks two views of one list: the stored type and raw text first, then the typed getters on top
// of them.
TEST_F(TmxMapTest, PropertiesKeepRawTextAndReadAsTheirTypes) {
    TmxMapInfo map;
    ASSERT_TRUE(map.load(kFixtures + "objects.tmx"));
    const TmxProperties& props = map.properties();
    // Matches the number of rows in the table, so an extra or a dropped property is noticed, and
    // props.all()[i] below stays in range.
    ASSERT_EQ(props.size(), 10u);

    struct Case {
        const char* name;
        TmxPropertyType type;
        const char* raw;
    };
    const Case cases[] = {
        {"title", TmxPropertyType::String, "meadow gate"},
        {"moves", TmxPropertyType::Int, "25"},
        {"speed", TmxPropertyType::Float, "1.5"},
        {"windy", TmxPropertyType::Bool, "true"},
        {"calm", TmxPropertyType::Bool, "0"},
        {"tint", TmxPropertyType::Color, "#80ff2000"},
        {"backdrop", TmxPropertyType::File, "art/summer.png"},
        {"target", TmxPropertyType::Object, "4"},
        {"note", TmxPropertyType::String, "first line\nsecond line"},
        {"spawn", TmxPropertyType::Class, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const TmxProperty* p = props.find(cases[i].name);
        ASSERT_NE(p, nullptr);
        // Comparing addresses proves two things at once: find returns the stored entry, and the
        // entries keep the order of the file.
        EXPECT_EQ(p, &props.all()[i]);  // file order
        EXPECT_EQ(p->type, cases[i].type);
        EXPECT_EQ(p->value, cases[i].raw);
    }
    EXPECT_EQ(props.getInt("moves"), 25);
    EXPECT_FLOAT_EQ(props.getFloat("speed"), 1.5f);
    // Reading the text "1.5" as an int drops the fraction and does not fall back.
    EXPECT_EQ(props.getInt("speed"), 1);
    EXPECT_TRUE(props.getBool("windy"));
    // The fallback is true here, so the false can come just from parsing "0".
    EXPECT_FALSE(props.getBool("calm", true));
    // The text is alpha first, "#80ff2000", while Color4B takes red, green, blue, alpha; 0x80
    // therefore moves from the front to the last argument.
    EXPECT_EQ(props.getColor("tint"), Color4B(0xff, 0x20, 0x00, 0x80));
    EXPECT_EQ(props.getString("backdrop"), "art/summer.png");
    EXPECT_EQ(props.find("target")->asObjectId(), 4);
    const TmxProperty* spawn = props.find("spawn");
    // A class property has an empty raw value. Its content is in members, and propertyType holds
    // the name of the class.
    EXPECT_EQ(spawn->propertyType, "Spawn");
    ASSERT_EQ(spawn->members.size(), 2u);
    EXPECT_EQ(spawn->members[0].name, "count");
    EXPECT_EQ(spawn->members[0].asInt(), 3);
    EXPECT_EQ(spawn->members[1].value, "mouse");
    // Absent names and unreadable text give the fallback.
    EXPECT_EQ(props.getInt("absent", -1), -1);
    EXPECT_EQ(props.getString("absent", "none"), "none");
    EXPECT_EQ(props.getInt("title", -2), -2);
    // Asked with both fallbacks, since one call alone could not tell a returned fallback from a
    // fixed answer.
    EXPECT_TRUE(props.getBool("title", true));
    EXPECT_FALSE(props.getBool("title", false));
}

// Sets the raw text by hand and needs no map, so it uses plain TEST without the search path
// fixture.
TEST(TmxProperty, AccessorsParseTheRawText) {
    struct Case {
        const char* raw;
        int asInt;
        float asFloat;
        int asBool;  // -1: not a bool, the fallback comes back
    };
    // 99 is the fallback passed in, so a 99 in the table means the text was refused as a number.
    // The whole text has to parse: " -7 " is accepted but "12abc" is not. Fractions are cut, 30.7
    // to 30, and "1e3" is a valid int of 1000. The last row is too big for a 32-bit int and falls
    // back there, while the float still holds it.
    const Case cases[] = {
        {"12", 12, 12.f, -1},   {" -7 ", -7, -7.f, -1},   {"30.7", 30, 30.7f, -1}, {"1", 1, 1.f, 1},
        {"0", 0, 0.f, 0},       {"true", 99, 99.f, 1},    {"false", 99, 99.f, 0},  {"", 99, 99.f, -1},
        {"12abc", 99, 99.f, -1}, {"nan", 99, 99.f, -1},   {"1e3", 1000, 1000.f, -1},
        {"99999999999", 99, 99999999999.f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        TmxProperty p;
        p.value = c.raw;
        EXPECT_EQ(p.asInt(99), c.asInt);
        EXPECT_FLOAT_EQ(p.asFloat(99.f), c.asFloat);
        if (c.asBool < 0) {
            EXPECT_TRUE(p.asBool(true));
            EXPECT_FALSE(p.asBool(false));
        } else {
            // Passes the opposite of the expected answer as fallback, so returning the fallback by
            // mistake fails the check.
            EXPECT_EQ(p.asBool(c.asBool == 0), c.asBool == 1);
        }
    }
    struct ColorCase {
        const char* raw;
        Color4B expected;
    };
    // Has four different channels that match none of the valid rows, so a fallback cannot be
    // mistaken for a parsed color.
    const Color4B fallback(1, 2, 3, 4);
    // Eight digits are read as alpha, red, green, blue; six digits get alpha 0xff; the leading #
    // may be left out. A wrong length or a single bad digit refuses the whole text, with no partly
    // read color.
    const ColorCase colors[] = {
        {"#ff102030", {0x10, 0x20, 0x30, 0xff}},
        {"#102030", {0x10, 0x20, 0x30, 0xff}},
        {"00a0b0c0", {0xa0, 0xb0, 0xc0, 0x00}},
        {"#12345", fallback},
        {"#gg102030", fallback},
        {"", fallback},
    };
    for (const ColorCase& c : colors) {
        SCOPED_TRACE(c.raw);
        TmxProperty p;
        p.value = c.raw;
        EXPECT_EQ(p.asColor(fallback), c.expected);
    }
}

// Checks a larger map for the things a level needs: the "map" layer with holes in it, and object
// groups told apart by their "Type" property.
TEST_F(TmxMapTest, LevelLikeMapHasWhatTheBoardReads) {
    TmxMapInfo map;
    ASSERT_TRUE(map.load(kFixtures + "level_like.tmx"));
    const TmxTileLayer* board = map.layer("map");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->gidAt(0, 0), 0u);  // a hole
    EXPECT_NE(board->gidAt(1, 0), 0u);
    // This array and the next run parallel to the object groups in file order; the assert on 5
    // groups keeps the loop's indexing in range.
    const int expectedTypes[] = {1, 2, 3, 4, 5};
    const size_t expectedCounts[] = {1, 10, 15, 8, 3};
    ASSERT_EQ(map.objectGroups().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const TmxObjectGroup& g = map.objectGroups()[i];
        EXPECT_EQ(g.properties.getInt("Type"), expectedTypes[i]) << g.name;
        EXPECT_EQ(g.objects.size(), expectedCounts[i]) << g.name;
    }
    const TmxObject& learn = map.objectGroups()[0].objects[0];
    EXPECT_EQ(learn.name, "learn");
    EXPECT_EQ(learn.type, "1");
    // Every tile object sits exactly on a cell once turned y-up.
    for (const TmxObjectGroup& g : map.objectGroups()) {
        for (const TmxObject& o : g.objects) {
            // Rectangles such as "learn" are free to lie off the grid, so the cell check leaves
            // them out.
            if (o.shape != TmxObjectShape::Tile) continue;
            // The allowed values are 0, 72 and so on up to 576, the lower edges of 9 rows.
            // Multiples of 72 in this range are exact in a float, so comparing the remainder with
            // 0 needs no tolerance.
            EXPECT_EQ(std::fmod(o.lowerLeft.y, 72.f), 0.f) << o.id;
            EXPECT_GE(o.lowerLeft.y, 0.f);
            EXPECT_LT(o.lowerLeft.y, 648.f);
        }
    }
}

// ---- bad input --------------------------------------------------------------

// Each case is one broken map: the load fails, says why in exactly one log
// line, and leaves the map empty.
struct BadCase {
    const char* what;
    std::string text;
    // Ties the failure to its cause; without it a row could pass because the map was refused for
    // some unrelated mistake in its text.
    const char* logged;  // part of the log line
};

// Covers gids 1 to 4: 144 / 72 gives 2 columns and 2 rows. Gid 5 is therefore the first one
// without a tile, which the gid rows below rely on.
const char* const kTileset =
    "<tileset firstgid='1' name='t' tilewidth='72' tileheight='72' tilecount='4' columns='2'>"
    "<image source='t.png' width='144' height='144'/></tileset>";

// Wraps a body in an otherwise valid map so that a row can break one thing at a time. The size
// attributes are replaced as a whole, so leaving width out of attrs yields a map without a width.
// The tileset comes before the body.
std::string mapWith(const std::string& body, const std::string& attrs = "width='2' height='2'",
                     const std::string& tileset = kTileset) {
    return "<?xml version='1.0'?><map orientation='orthogonal' " + attrs + " tilewidth='72' tileheight='72'>" +
           tileset + body + "</map>";
}

// The defaults match mapWith: a 2 x 2 layer, so four tiles are expected. The data attributes and
// the data go in unescaped, which lets a row put elements such as <chunk> inside.
std::string layerWith(const std::string& dataAttrs, const std::string& data,
                      const std::string& size = "width='2' height='2'") {
    return "<layer name='map' " + size + "><data " + dataAttrs + ">" + data + "</data></layer>";
}

std::string base64Of(const std::vector<uint8_t>& bytes) { return codec::base64Encode(bytes.data(), bytes.size()); }

// Shifts instead of copying memory, so the bytes come out the same on any host: gid 5 becomes 05
// 00 00 00.
std::vector<uint8_t> littleEndian(const std::vector<uint32_t>& gids) {
    std::vector<uint8_t> out;
    for (uint32_t g : gids) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(g >> (8 * i)));
    }
    return out;
}

// Compresses with the engine's own codec, in contrast to gzipOf below.
std::vector<uint8_t> zlibOf(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out;
    codec::deflateZlib(raw.data(), raw.size(), out);
    return out;
}

// gzip through zlib's own writer, so that the reader is checked against another encoder.
std::vector<uint8_t> gzipOf(const std::vector<uint8_t>& raw) {
    // Zeroed because deflateInit2 reads the allocator fields; null there makes zlib use its
    // default allocator.
    z_stream zs{};
    // 15 is the largest window size, and adding 16 tells zlib to write a gzip header and trailer
    // in place of the zlib ones.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for the settings chosen above, so it has to follow
    // the init. With that much room a single deflate call with Z_FINISH can write the whole
    // stream.
    std::vector<uint8_t> out(deflateBound(&zs, raw.size()));
    // zlib declares next_in without const by default although deflate does not write to its input,
    // hence the cast.
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes written. total_out is read before deflateEnd
    // releases the stream.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Puts all the opening tags before inner and all the closing ones after it: "<a>", "</a>", depth 2
// and "x" give "<a><a>x</a></a>". The result is well-formed, so depth is the one thing to object
// to.
std::string nested(const char* open, const char* close, int depth, const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Builds the table at run time because many rows need encoded or generated text. The damaged
// streams are prepared first and then used by the rows on compressed layers.
std::vector<BadCase> badCases() {
    const std::vector<uint8_t> fourTiles = littleEndian({1, 2, 3, 4});
    std::vector<uint8_t> corrupt = zlibOf(fourTiles);
    // The last byte is part of the checksum that ends a zlib stream. XOR with a nonzero value is
    // sure to change it, while the compressed tiles before it stay intact, so the checksum alone
    // gives the damage away.
    corrupt[corrupt.size() - 1] ^= 0x5A;  // breaks the adler32 check
    std::vector<uint8_t> cut = zlibOf(fourTiles);
    cut.resize(cut.size() / 2);
    // One MiB of zeros where a 2 x 2 layer needs 16 bytes. Zeros shrink to about a thousandth, so
    // the text is short enough to get past the length check, and the limit on the unpacked size
    // has to stop it.
    std::vector<uint8_t> bomb = zlibOf(std::vector<uint8_t>(1 << 20, 0));

    // Some rows depend on exact numbers. 1000 x 1001 is 1,001,000 tiles, too many although neither
    // side is refused by itself. 4294967296 is 2^32, the first value past 32 bits. 2147483653 is
    // 2^31 + 5, a horizontal flip on gid 5, and the message has to name the masked 5. The 20
    // base64 characters of "not whole tiles" decode to 15 bytes, which 4 does not divide. 4000
    // characters stand for 3000 bytes where 16 are wanted.
    std::vector<BadCase> c = {
        // XML itself
        {"empty text", "", "tmx:"},
        {"not XML", "this is not a map", "tmx:"},
        {"tags do not match", "<map orientation='orthogonal' width='1'><layer></map>", "not well-formed"},
        {"unclosed root", "<map orientation='orthogonal' width='1' height='1' tilewidth='8' tileheight='8'>",
         "not well-formed"},
        {"wrong root", "<tileset name='t'/>", "not <map>"},
        {"elements nested too deep", mapWith(nested("<a>", "</a>", 100000)), "deeper"},
        {"class properties nested too deep",
         mapWith("<properties>" +
                 nested("<property name='p' type='class'><properties>", "</properties></property>", 40) +
                 "</properties>"),
         "deeper"},
        // the map element
        {"isometric", "<map orientation='isometric' width='2' height='2' tilewidth='72' tileheight='36'/>",
         "orthogonal"},
        {"infinite", mapWith("", "width='2' height='2' infinite='1'"), "infinite"},
        {"width missing", mapWith("", "height='2'"), "\"width\" is missing"},
        {"width not a number", mapWith("", "width='two' height='2'"), "\"width\""},
        {"width too large", mapWith("", "width='5000' height='2'"), "\"width\""},
        {"height negative", mapWith("", "width='2' height='-2'"), "\"height\""},
        {"too many tiles", mapWith("", "width='1000' height='1001'"), "more than the 1000000"},
        {"tile width zero", "<map orientation='orthogonal' width='2' height='2' tilewidth='0' tileheight='72'/>",
         "\"tilewidth\""},
        // tilesets
        {"firstgid missing", mapWith("", "width='2' height='2'", "<tileset name='t' tilewidth='72' tileheight='72'/>"),
         "\"firstgid\""},
        {"tileset tile width missing", mapWith("", "width='2' height='2'", "<tileset firstgid='1' tileheight='72'/>"),
         "\"tilewidth\""},
        {"two tilesets at one firstgid", mapWith("", "width='2' height='2'", std::string(kTileset) + kTileset),
         "share firstgid"},
        {"image without source",
         mapWith("", "width='2' height='2'",
                 "<tileset firstgid='1' tilewidth='72' tileheight='72'><image width='72' height='72'/></tileset>"),
         "no source"},
        {"tile id past tilecount",
         mapWith("", "width='2' height='2'",
                 "<tileset firstgid='1' tilewidth='72' tileheight='72' tilecount='4' columns='2'>"
                 "<image source='t.png' width='144' height='144'/><tile id='4'/></tileset>"),
         "\"id\""},
        {"too many tilesets", mapWith("", "width='2' height='2'", [] {
             // Each tileset has its own firstgid and a single tile, so the ranges touch without
             // overlapping and the number of tilesets is all that is wrong.
             std::string s;
             for (int i = 1; i <= 257; ++i) {
                 s += "<tileset firstgid='" + std::to_string(i) + "' tilewidth='8' tileheight='8' tilecount='1'/>";
             }
             return s;
         }()),
         "tilesets"},
        // layers
        {"layer without data", "<map orientation='orthogonal' width='2' height='2' tilewidth='72' tileheight='72'>"
                               "<layer name='map'/></map>",
         "has no <data>"},
        {"layer too wide", mapWith(layerWith("encoding='csv'", "1", "width='5000' height='1'")), "\"width\""},
        {"layer visible garbage", mapWith("<layer name='map' visible='maybe'><data encoding='csv'>1,1,1,1</data></layer>"),
         "\"visible\""},
        {"chunked data", mapWith(layerWith("encoding='csv'", "<chunk x='0' y='0' width='2' height='2'>1,1,1,1</chunk>")),
         "chunks"},
        {"unknown encoding", mapWith(layerWith("encoding='hex'", "01020304")), "unknown data encoding"},
        {"unknown compression", mapWith(layerWith("encoding='base64' compression='zstd'", "AAAA")),
         "unsupported compression"},
        {"csv too short", mapWith(layerWith("encoding='csv'", "1,2,3")), "holds 3 tiles"},
        {"csv too long", mapWith(layerWith("encoding='csv'", "1,2,3,4,1")), "more than 4 tiles"},
        {"csv empty", mapWith(layerWith("encoding='csv'", "  \n ")), "holds 0 tiles"},
        {"csv garbage", mapWith(layerWith("encoding='csv'", "1,x,3,4")), "csv"},
        {"csv empty field", mapWith(layerWith("encoding='csv'", "1,,3,4")), "csv"},
        {"csv trailing comma", mapWith(layerWith("encoding='csv'", "1,2,3,4,")), "csv data ends"},
        {"csv value past 32 bits", mapWith(layerWith("encoding='csv'", "1,2,3,4294967296")), "32 bits"},
        {"csv negative", mapWith(layerWith("encoding='csv'", "1,2,-3,4")), "csv"},
        {"xml tiles too few", mapWith(layerWith("", "<tile gid='1'/><tile/>")), "holds 2 tiles"},
        {"xml tile gid garbage", mapWith(layerWith("", "<tile gid='1'/><tile gid='q'/><tile/><tile/>")), "\"gid\""},
        {"base64 bad character", mapWith(layerWith("encoding='base64'", "AQAAAAIA*AADAAAABAAAAA==")), "bad base64"},
        {"base64 text after padding", mapWith(layerWith("encoding='base64'", "AQAAAA==AQAA")), "bad base64"},
        {"base64 truncated", mapWith(layerWith("encoding='base64'", "AQAAA")), "truncated"},
        {"base64 wrong size", mapWith(layerWith("encoding='base64'", base64Of(littleEndian({1, 2, 3})))),
         "holds 3 tiles"},
        {"base64 not whole tiles", mapWith(layerWith("encoding='base64'", "AQAAAAIAAAADAAAABAAA")), "32-bit"},
        {"base64 far too long", mapWith(layerWith("encoding='base64'", std::string(4000, 'A'))), "longer than"},
        {"zlib stream corrupt", mapWith(layerWith("encoding='base64' compression='zlib'", base64Of(corrupt))),
         "layer \"map\""},
        {"zlib stream cut short", mapWith(layerWith("encoding='base64' compression='zlib'", base64Of(cut))),
         "layer \"map\""},
        {"gzip label on a zlib stream",
         mapWith(layerWith("encoding='base64' compression='gzip'", base64Of(zlibOf(fourTiles)))), "gzip"},
        {"zlib data of the wrong size",
         mapWith(layerWith("encoding='base64' compression='zlib'", base64Of(zlibOf(littleEndian({1, 2, 3, 4, 1}))))),
         "layer \"map\""},
        {"gzip data too short",
         mapWith(layerWith("encoding='base64' compression='gzip'", base64Of(gzipOf(littleEndian({1, 2, 3}))))),
         "holds 3 tiles"},
        {"zlib bomb", mapWith(layerWith("encoding='base64' compression='zlib'", base64Of(bomb))), "limit"},
        {"compressed text far too long",
         mapWith(layerWith("encoding='base64' compression='zlib'", std::string(8000, 'A'))), "longer than"},
        // gids
        {"gid past the tileset's count", mapWith(layerWith("encoding='csv'", "1,2,3,5")), "gid 5 at column 1, row 1"},
        {"flipped gid past the count", mapWith(layerWith("encoding='csv'", "1,2,3,2147483653")), "gid 5"},
        {"gid below every tileset",
         mapWith(layerWith("encoding='csv'", "5,5,5,1"), "width='2' height='2'",
                 "<tileset firstgid='5' tilewidth='72' tileheight='72' tilecount='4'/>"),
         "gid 1"},
        {"gid past a count known from the image",
         mapWith(layerWith("encoding='csv'", "1,2,3,5"), "width='2' height='2'",
                 "<tileset firstgid='1' tilewidth='72' tileheight='72'><image source='t.png' width='144' height='144'/>"
                 "</tileset>"),
         "gid 5"},
        {"tile object gid past every tileset",
         mapWith("<objectgroup name='ice'><object id='3' gid='9' x='0' y='72'/></objectgroup>"),
         "object 3 in group \"ice\": gid 9"},
        // objects and properties
        {"property without a name", mapWith("<properties><property value='1'/></properties>"), "no name"},
        {"object x not a number", mapWith("<objectgroup name='g'><object id='1' x='left' y='0'/></objectgroup>"),
         "\"x\""},
        {"object y infinite", mapWith("<objectgroup name='g'><object id='1' x='0' y='inf'/></objectgroup>"), "\"y\""},
        {"object width nan", mapWith("<objectgroup name='g'><object id='1' width='nan'/></objectgroup>"), "\"width\""},
        {"object id negative", mapWith("<objectgroup name='g'><object id='-1'/></objectgroup>"), "\"id\""},
        {"too many objects", mapWith("<objectgroup name='g'>" + [] {
             // One more than the 200000 allowed. The elements are bare, so no attribute can fail
             // before the count does.
             std::string s;
             for (int i = 0; i < 200001; ++i) s += "<object/>";
             return s;
         }() + "</objectgroup>"),
         "more than 200000"},
    };
    // Many small compressed layers may still add up to too much memory.
    std::string layers;
    // 1000 x 1000 tiles at 4 bytes each is exactly 4,000,000 bytes: a full layer at the tile limit
    // and of the right size. It is compressed once and reused for every layer.
    std::string zeros = base64Of(zlibOf(std::vector<uint8_t>(4 * 1000 * 1000, 0)));
    // Nine such layers ask for 36,000,000 bytes. None of them breaks a limit by itself, so the
    // load has to keep a running total across layers.
    for (int i = 0; i < 9; ++i) {
        layers += layerWith("encoding='base64' compression='zlib'", zeros, "width='1000' height='1000'");
    }
    // Added after the table because its text comes from a loop. The map has to be 1000 x 1000 too,
    // to match its layers.
    c.push_back({"layers too large together", mapWith(layers, "width='1000' height='1000'"), "together"});
    return c;
}

// The map is declared inside the loop, so the emptiness checks speak for one failed load and not
// for what an earlier row left behind.
TEST_F(TmxMapTest, BadInputFailsWithOneLogLine) {
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.what);
        TmxMapInfo map;
        test::LogCapture logs;
        EXPECT_FALSE(map.loadFromString(c.text));
        EXPECT_EQ(logs.lines().size(), 1u);
        // The streamed message shows what was logged instead; the test for empty keeps it from
        // indexing into no lines.
        EXPECT_EQ(logs.count(c.logged), 1u) << (logs.empty() ? "(no log)" : logs.lines()[0]);
        EXPECT_FALSE(map.isLoaded());
        EXPECT_TRUE(map.layers().empty());
        EXPECT_TRUE(map.tilesets().empty());
        EXPECT_TRUE(map.objectGroups().empty());
        // Plain fields have to return to their defaults as well, not just the containers.
        EXPECT_EQ(map.width(), 0);
    }
}

// Covers faults that need a second file: a tileset that is not there, one that refers to itself, a
// map given as its own tileset, and .tsx files that are broken inside.
TEST_F(TmxMapTest, BrokenExternalTilesetsFailWithOneLogLine) {
    struct Case {
        const char* file;
        const char* logged;
    };
    // These go through load because "points back at the map itself" can be noticed just when the
    // map has a path of its own.
    const Case cases[] = {
        {"bad/missing_tileset.tmx", "\"nowhere.tsx\" not found"},
        {"bad/uses_self_ref.tmx", "points back at itself"},
        {"bad/own_tileset.tmx", "points back at the map itself"},
        {"bad/no_such_map.tmx", "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TmxMapInfo map;
        test::LogCapture logs;
        EXPECT_FALSE(map.load(kFixtures + c.file));
        EXPECT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(c.logged), 1u) << (logs.empty() ? "(no log)" : logs.lines()[0]);
        EXPECT_FALSE(map.isLoaded());
    }
    // Broken .tsx files: the complaint names the tileset file.
    test::TempDir dir;
    const std::pair<const char*, const char*> broken[] = {
        {"<tileset name='b' tilewidth='8'", "not well-formed"},
        {"<tileset name='b' tilewidth='8'/>", "\"tileheight\" is missing"},
        {"<tileset name='b' tilewidth='8' tileheight='8'><image width='8'/></tileset>", "no source"},
    };
    for (const auto& [tsx, logged] : broken) {
        SCOPED_TRACE(tsx);
        // Opening with "wb" empties the file, so each round replaces the text of the last one. It
        // is closed before the load so that the buffered text has reached the file.
        FILE* f = std::fopen(dir.file("broken.tsx").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(tsx, f);
        std::fclose(f);
        TmxMapInfo map;
        test::LogCapture logs;
        // The temporary folder is passed as the base folder, and that is what lets "broken.tsx" be
        // found and read.
        EXPECT_FALSE(map.loadFromString(
            "<map orientation='orthogonal' width='1' height='1' tilewidth='8' tileheight='8'>"
            "<tileset firstgid='1' source='broken.tsx'/></map>",
            dir.path()));
        // An assert, because the lines below index the first entry. With exactly one line, both
        // the complaint and the file name have to be in it.
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(logged), 1u) << logs.lines()[0];
        EXPECT_EQ(logs.count("broken.tsx"), 1u) << logs.lines()[0];
    }
    // Text in memory naming a map file as its tileset.
    TmxMapInfo map;
    test::LogCapture logs;
    // Here the file exists and parses, but its root is <map>. Text from memory has no path of its
    // own, so it is the root element that gives the mistake away.
    EXPECT_FALSE(map.loadFromString(
        "<map orientation='orthogonal' width='1' height='1' tilewidth='8' tileheight='8'>"
        "<tileset firstgid='1' source='objects.tmx'/></map>",
        kFixtures));
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("not <tileset>"), 1u);
}

// A map names its tileset and pictures: those paths may not lead anywhere on the machine.
TEST_F(TmxMapTest, TilesetsAndPicturesOutsideTheAssetFoldersAreRefused) {
    test::TempDir dir;
    FILE* f = std::fopen(dir.file("elsewhere.tsx").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Writes a complete, well-formed tileset to a file that exists, so when it is refused below
    // the reason has to be its place and not its content.
    std::fputs("<tileset name='t' tilewidth='8' tileheight='8' tilecount='1' columns='1'>"
               "<image source='t.png' width='8' height='8'/></tileset>", f);
    std::fclose(f);
    const std::string head = "<map orientation='orthogonal' width='1' height='1' tilewidth='8' tileheight='8'>";
    const std::string outsideTsx = dir.file("elsewhere.tsx");
    // Covers a relative path that climbs out, an absolute path, an absolute path to a file known
    // to exist, and a climbing picture path in an embedded tileset, which is refused during the
    // load of the map.
    const std::pair<std::string, const char*> cases[] = {
        {"<tileset firstgid='1' source='../../../../../../../../etc/passwd'/>", "outside the game's asset folders"},
        {"<tileset firstgid='1' source='/etc/passwd'/>", "outside the game's asset folders"},
        {"<tileset firstgid='1' source='" + outsideTsx + "'/>", "outside the game's asset folders"},
        {"<tileset firstgid='1' name='t' tilewidth='8' tileheight='8'><image source='../../../../etc/shadow' "
         "width='8' height='8'/></tileset>",
         "outside the game's asset folders"},
    };
    for (const auto& [tileset, logged] : cases) {
        SCOPED_TRACE(tileset);
        TmxMapInfo map;
        test::LogCapture logs;
        // The base folder is the fixture root, so the temporary folder lies outside it. In the
        // test above that kind of folder was itself the base, and files in it were read.
        EXPECT_FALSE(map.loadFromString(head + tileset + "</map>", kFixtures));
        EXPECT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(logged), 1u) << (logs.empty() ? "(no log)" : logs.lines()[0]);
    }
    // Inside them, a path may climb as long as it stays in: the fixtures' tileset climbs to its pictures.
    TmxMapInfo map;
    // Guards against a check that is too strict: "../art/pieces.png" contains a climb but resolves
    // to a place within the fixtures.
    EXPECT_TRUE(map.load(kFixtures + "tileset_external.tmx"));
}

TEST_F(TmxMapTest, EveryTruncationOfAGoodMapFailsCleanly) {
    // Three kinds of content to cut through: objects with nested properties, compressed tile data,
    // and a reference to a tileset file.
    for (const char* name : {"objects.tmx", "encoding_zlib.tmx", "tileset_external.tmx"}) {
        std::string text = FileUtils::instance().getStringFromFile(kFixtures + name);
        // Searches from the end to find the closing tag of the root.
        size_t end = text.rfind("</map>");
        ASSERT_NE(end, std::string::npos);
        // Every prefix that stops before the root is closed.
        for (size_t n = 0; n < end + 5; ++n) {
            TmxMapInfo map;
            test::LogCapture logs;
            // Cuts start at length 0, the empty text. The fixture folder is passed so that tileset
            // paths resolve as they do for the file itself. The assert ends the test at the first
            // bad cut, since a fault could otherwise repeat for thousands of lengths.
            ASSERT_FALSE(map.loadFromString(text.substr(0, n), kFixtures)) << name << " cut at " << n;
            ASSERT_EQ(logs.lines().size(), 1u) << name << " cut at " << n;
        }
    }
}

// Reuses one map object on purpose, unlike the tests above: a failed load must not leave the
// earlier map in place.
TEST_F(TmxMapTest, FailedLoadEmptiesAMapThatHeldData) {
    TmxMapInfo map;
    ASSERT_TRUE(map.load(kFixtures + "objects.tmx"));
    ASSERT_TRUE(map.isLoaded());
    test::LogCapture logs;
    // The map and its tileset are valid, and just the layer is at fault, with 2 tiles where 4 are
    // due. Nothing of the new map may remain either.
    EXPECT_FALSE(map.loadFromString(mapWith(layerWith("encoding='csv'", "1,2"))));
    EXPECT_FALSE(map.isLoaded());
    EXPECT_TRUE(map.objectGroups().empty());
    EXPECT_TRUE(map.properties().empty());
    // Gid 1 has a tile in the tileset of the refused map, so null shows that this tileset was not
    // kept.
    EXPECT_EQ(map.tilesetForGid(1), nullptr);
    Rect r;
    EXPECT_FALSE(map.tileRect(1, r));
}

}  // namespace
