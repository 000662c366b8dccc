/*
 * Builds map nodes from a TMX fixture and compares their sprites with the parsed map data. The
 * fixture class puts the TMX folder on the search paths, so tests can create maps by bare file
 * name. Tests then walk the cells of layer "map", using gid 0 to tell holes from tiles. Whether
 * tiles get a sprite frame depends on the texture cache at the moment the node is created.
 */
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "engine/TextureCache.h"
#include "engine/TileMap.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class TileMapTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The search paths belong to a shared FileUtils instance, so they are kept here and put
        // back in TearDown.
        saved = FileUtils::instance().searchPaths();
        FileUtils::instance().addSearchPath(std::string(MEADOW_SOURCE_DIR) + "/tests/fixtures/tmx", true);
    }
    void TearDown() override {
        FileUtils::instance().setSearchPaths(saved);
        EngineTest::TearDown();
    }
    std::vector<std::string> saved;
};

TEST_F(TileMapTest, TilesSitAtTheirLowerLeftCornersInMapCoordinates) {
    TileMap* map = TileMap::create("level_like.tmx");
    ASSERT_NE(map, nullptr);
    const TmxMapInfo& info = map->getMapInfo();
    TileMapLayer* layer = map->getLayer("map");
    ASSERT_NE(layer, nullptr);
    const int W = info.width(), H = info.height();
    EXPECT_EQ(map->getContentSize(), Size(W * 72.f, H * 72.f));
    int tiles = 0, holes = 0;
    for (int row = 0; row < H; ++row) {
        for (int col = 0; col < W; ++col) {
            Sprite* s = layer->getTileAt(col, row);
            if (layer->getTileGIDAt(col, row) == 0) {
                EXPECT_EQ(s, nullptr);
                ++holes;
                continue;
            }
            ASSERT_NE(s, nullptr);
            ++tiles;
            // TMX rows count downwards while node positions count upwards, hence H - 1 - row. In a
            // map 9 rows high, row 0 sits at y = 576 and row 8 at y = 0.
            EXPECT_EQ(s->getPosition(), Vec2(col * 72.f, (H - 1 - row) * 72.f));
            EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 0));
            EXPECT_EQ(s->getContentSize(), Size(72, 72));
        }
    }
    // Without this, a map made up of holes would pass the loop above.
    EXPECT_GT(tiles, 0);
    EXPECT_EQ(layer->getTileAt(-1, 0), nullptr);
    EXPECT_EQ(layer->getTileAt(W, 0), nullptr);
    EXPECT_EQ(map->getLayer("nope"), nullptr);
    EXPECT_FALSE(map->getObjectGroups().empty());
}

TEST_F(TileMapTest, MissingTilesetImageKeepsBlankTilesOfTheRightSize) {
    test::LogCapture logs;
    TileMap* map = TileMap::create("level_like.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(logs.count("has no image"), 1u);
    Sprite* s = nullptr;
    TileMapLayer* layer = map->getLayer("map");
    // Cells may be holes, so the first tile found in row 4 is used.
    for (int c = 0; c < 9 && !s; ++c) s = layer->getTileAt(c, 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), Size(72, 72));
}

TEST_F(TileMapTest, TilesUseTheirTilesetRectangle) {
    // Give the tileset an image so frames are made.
    const TmxMapInfo probe = [] {
        TmxMapInfo m;
        m.load("level_like.tmx");
        return m;
    }();
    ASSERT_FALSE(probe.tilesets().empty());
    const TmxTileset& ts = probe.tilesets()[0];
    // The texture must be cached under the tileset's image path before the node is created.
    TextureCache::getInstance()->addTexture(ts.imagePath, solidTexture(ts.imageWidth, ts.imageHeight));
    TileMap* map = TileMap::create("level_like.tmx");
    ASSERT_NE(map, nullptr);
    TileMapLayer* layer = map->getLayer("map");
    for (int row = 0; row < probe.height(); ++row)
        for (int col = 0; col < probe.width(); ++col) {
            const uint32_t gid = layer->getTileGIDAt(col, row);
            if (!gid) continue;
            Rect expected;
            ASSERT_TRUE(probe.tileRect(gid, expected));
            ASSERT_NE(layer->getTileAt(col, row)->getSpriteFrame(), nullptr);
            EXPECT_EQ(layer->getTileAt(col, row)->getSpriteFrame()->getRect(), expected);
        }
    // Another test here expects this tileset to have no image.
    TextureCache::getInstance()->removeTextureForKey(ts.imagePath);
}

TEST_F(TileMapTest, UnreadableMapGivesNoNode) {
    test::LogCapture logs;
    EXPECT_EQ(TileMap::create("no-such-map.tmx"), nullptr);
    EXPECT_FALSE(logs.empty());
}

}  // namespace
