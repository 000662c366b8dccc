// The maps as a level designer sees them in Tiled: the board tileset's picture
// comes with every checkout and is the generator's art, and Tiled's own
// renderer draws each cell with the tiles the map puts there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TiledTools.h"
#include "engine/Image.h"
#include "levelcheck/LevelFiles.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = std::string(MEADOW_SOURCE_DIR) + "/assets/";
const std::string kPicture = kAssets + "boardTiles.png";
constexpr int kTile = 72;
constexpr int kColumns = 8;  // tiles a row in the picture

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

engine::Image load(const std::string& path) {
    engine::Image image;
    image.initWithFile(path);
    return image;
}

// Mean difference per colour channel over a w x h patch of two pictures.
double meanDifference(const engine::Image& a, int ax, int ay, const engine::Image& b, int bx, int by, int w, int h) {
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const engine::Color4B p = a.pixelAt(ax + x, ay + y);
            const engine::Color4B q = b.pixelAt(bx + x, by + y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
        }
    return sum / (4.0 * w * h);
}

TEST(TiledView, TheTilesetPictureComesWithEveryCheckout) {
    levels::LevelMap map;
    std::string why;
    ASSERT_TRUE(levels::readLevelMap(kAssets + "map1.tmx", map, why)) << why;
    ASSERT_EQ(map.info.tilesets().size(), 1u);
    const engine::TmxTileset& tiles = map.info.tilesets()[0];
    // Resolved the way the editor resolves it: beside the .tsx, in the source tree.
    EXPECT_EQ(fs::weakly_canonical(tiles.imagePath), fs::weakly_canonical(kPicture));
    const engine::Image picture = load(kPicture);
    ASSERT_FALSE(picture.empty()) << kPicture << " is missing: Tiled would draw every tile as a placeholder";
    EXPECT_EQ(picture.width(), tiles.imageWidth);
    EXPECT_EQ(picture.height(), tiles.imageHeight);

    // A fresh checkout has it only if git keeps it.
    if (!test::onPath("git") || !fs::exists(std::string(MEADOW_SOURCE_DIR) + "/.git")) {
        GTEST_SKIP() << "not a git checkout: whether git keeps the picture is not checked";
    }
    const test::CommandResult tracked =
        test::runCommand("git -C " + std::string(MEADOW_SOURCE_DIR) + " ls-files assets/boardTiles.png");
    EXPECT_EQ(tracked.out, "assets/boardTiles.png\n") << "assets/boardTiles.png is not committed";
}

TEST(TiledView, TheTilesetPictureIsWhatTheGeneratorDraws) {
    const std::string generated = std::string(MEADOW_BINARY_DIR) + "/assets/boardTiles.png";
    const engine::Image drawn = load(generated);
    const engine::Image committed = load(kPicture);
    ASSERT_FALSE(drawn.empty()) << "the build has not drawn " << generated;
    ASSERT_FALSE(committed.empty());
    ASSERT_EQ(committed.width(), drawn.width());
    ASSERT_EQ(committed.height(), drawn.height());
    // Tile by tile, so that a failure says which one changed. A little slack
    // lets another version of the drawing library smooth edges differently.
    const std::string refresh = "the board art changed: cp " + generated + " " + kPicture + " and commit it";
    for (int id = 0; id < (drawn.width() / kTile) * (drawn.height() / kTile); ++id) {
        const int x = (id % kColumns) * kTile;
        const int y = (id / kColumns) * kTile;
        EXPECT_LT(meanDifference(committed, x, y, drawn, x, y, kTile, kTile), 1.0) << "tile " << id << ": " << refresh;
    }
}

// One tile object or cell tile drawn over what is already there, as the
// editor draws it: source over, straight alpha.
void drawTile(std::vector<engine::Color4B>& cell, const engine::Image& picture, uint32_t gid) {
    const int id = static_cast<int>(gid) - 1;
    const int tx = (id % kColumns) * kTile;
    const int ty = (id / kColumns) * kTile;
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const engine::Color4B s = picture.pixelAt(tx + x, ty + y);
            engine::Color4B& d = cell[static_cast<size_t>(y * kTile + x)];
            const double a = s.a / 255.0;
            const double da = d.a / 255.0;
            const double oa = a + da * (1 - a);
            auto mix = [&](uint8_t sc, uint8_t dc) {
                return oa <= 0 ? uint8_t(0) : static_cast<uint8_t>(std::lround((sc * a + dc * da * (1 - a)) / oa));
            };
            d = engine::Color4B(mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b),
                                static_cast<uint8_t>(std::lround(oa * 255)));
        }
}

TEST(TiledView, TiledDrawsEveryCellWithTheTilesTheMapPutsThere) {
    if (!test::onPath("tmxrasterizer")) {
        GTEST_SKIP() << "tmxrasterizer is not installed (Debian package tiled): the maps are not drawn with "
                        "Tiled's renderer here";
    }
    const engine::Image picture = load(kPicture);
    ASSERT_FALSE(picture.empty());
    test::TempDir out;
    // A teaching level, lawn and bog, holes around a diamond, mice and ice, sand, flowers, everything.
    for (int level : {1, 12, 13, 20, 45, 60, 113}) {
        SCOPED_TRACE("level " + std::to_string(level));
        levels::LevelMap map;
        std::string why;
        const std::string path = kAssets + "map" + std::to_string(level) + ".tmx";
        ASSERT_TRUE(levels::readLevelMap(path, map, why)) << why;

        // The highlight of a teaching level is an outline, not a tile: leave its group out of the picture.
        std::string hide;
        for (const engine::TmxObjectGroup& g : map.info.objectGroups())
            for (const engine::TmxObject& o : g.objects)
                if (o.gid == 0) {
                    hide += " --hide-layer " + g.name;
                    break;
                }
        const std::string png = out.file("map" + std::to_string(level) + ".png");
        const test::CommandResult run = test::runCommand(test::tiledEnvironment(out.path()) + "tmxrasterizer" + hide +
                                                         " " + path + " " + png + " 2>&1");
        ASSERT_EQ(run.status, 0) << run.out;
        const engine::Image drawn = load(png);
        ASSERT_EQ(drawn.width(), map.width * kTile);
        ASSERT_EQ(drawn.height(), map.height * kTile);

        std::string wrong;  // the cells drawn otherwise, with how far off they are
        int wrongCells = 0;
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c) {
                std::vector<engine::Color4B> cell(kTile * kTile, engine::Color4B(0, 0, 0, 0));
                if (const uint32_t gid = map.layer->gidAt(c, r)) drawTile(cell, picture, gid);
                for (const engine::TmxObjectGroup& g : map.info.objectGroups())
                    for (const engine::TmxObject& o : g.objects) {
                        int oc = -1, or_ = -1;
                        if (o.gid != 0 && levels::targetCell(map, o.lowerLeft, oc, or_) && oc == c && or_ == r)
                            drawTile(cell, picture, o.gid);
                    }
                engine::Image want;
                std::vector<uint8_t> px;
                for (const engine::Color4B& p : cell) px.insert(px.end(), {p.r, p.g, p.b, p.a});
                ASSERT_TRUE(want.initWithPixels(kTile, kTile, engine::PixelFormat::RGBA8888, std::move(px)));
                const double off = meanDifference(drawn, c * kTile, r * kTile, want, 0, 0, kTile, kTile);
                if (off >= 2.0 && ++wrongCells <= 5)
                    wrong += " (" + std::to_string(c) + ", " + std::to_string(r) + ") by " + std::to_string(off);
            }
        EXPECT_EQ(wrongCells, 0) << wrongCells << " cells of " << png
                                 << " are drawn otherwise than the map says:" << wrong;
    }
}

// A designer's save must not turn the file into something else: Tiled writes
// the shipped maps back as they are, apart from its own version.
TEST(TiledView, TiledSavesTheShippedMapsAsTheyAre) {
    if (!test::onPath("tiled")) {
        GTEST_SKIP() << "Tiled is not installed (Debian package tiled): saving a map with it is not tried here";
    }
    test::TempDir dir;
    for (const char* f : {"boardTiles.tsx", "boardTiles.png"}) fs::copy_file(kAssets + f, dir.file(f));
    for (int level : {1, 6, 20, 113}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string name = "map" + std::to_string(level) + ".tmx";
        const std::string original = readText(kAssets + name);
        std::ofstream(dir.file(name)) << original;
        const test::CommandResult run =
            test::runCommand(test::tiledEnvironment(dir.path()) + "tiled --export-map tmx " + dir.file(name) + " " +
                             dir.file("saved.tmx") + " 2>&1");
        ASSERT_EQ(run.status, 0) << run.out;
        std::string saved = readText(dir.file("saved.tmx"));
        ASSERT_FALSE(saved.empty()) << run.out;
        // Only the version attributes of <map> may differ.
        auto withoutVersions = [](std::string s) {
            for (const char* attr : {" version=\"", " tiledversion=\""}) {
                const size_t at = s.find(attr, s.find("<map"));
                if (at == std::string::npos) continue;
                const size_t end = s.find('"', at + std::string(attr).size());
                s.erase(at, end + 1 - at);
            }
            return s;
        };
        EXPECT_EQ(withoutVersions(saved), withoutVersions(original));
    }
}

}  // namespace
