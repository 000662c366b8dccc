#pragma once
// A game test: a running headless engine (EngineTest), a fresh player store in
// its own directory, a private assets directory searched first, art stand-ins
// for the pieces so that boards can be built without the generated assets, and
// a wall clock that starts at a fixed date and moves with the virtual frames
// (and with moveWallClock).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "GameTexts.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"
#include "engine/SpriteSheet.h"
#include "engine/TextureCache.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace test {

class GameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::KeyValueStore::setSharedDirectory(data.path());
        savedPaths = engine::FileUtils::instance().searchPaths();
        engine::FileUtils::instance().addSearchPath(assets.path(), true);
        // The game's texts, as shipped: the tables kept in the source tree.
        std::error_code ec;
        std::filesystem::create_directory_symlink(std::string(MEADOW_SOURCE_DIR) + "/assets/lang",
                                                  assets.path() + "/lang", ec);
        GameTexts::forget();
        engine::Random::instance().seed(20261222);
        wallClockOffset = 0;
        engine::setWallClockSource(
            [this] { return kWallClockStart + wallClockOffset + engine::Director::getInstance()->getTotalTime(); });
        registerPieceFrames();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::setWallClockSource(nullptr);
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::TextureCache::getInstance()->setDefaultPixelFormat(engine::PixelFormat::RGBA8888);
        GameTexts::forget();
        engine::FileUtils::instance().setSearchPaths(savedPaths);
        engine::KeyValueStore::setSharedDirectory("");
    }

    // 2026-01-01 00:00:00 UTC.
    static constexpr double kWallClockStart = 1767225600.0;
    // Moves the wall clock on (or back, with a negative number) without running frames.
    void moveWallClock(double seconds) { wallClockOffset += seconds; }
    // A player with this many hearts whose wait for the next one began just now.
    static void storeHearts(int hearts) {
        PlayerState::writeInt("heartNumName", hearts);
        PlayerState::writeDouble("SystemTime", std::floor(engine::wallClockSeconds()));
    }

    // Frames of every piece picture the board asks for, on one blank texture.
    static void registerPieceFrames() {
        engine::Texture2D* t = solidTexture(8, 8);
        auto add = [t](const std::string& name) {
            engine::SpriteFrameCache::getInstance()->addSpriteFrame(
                engine::SpriteFrame::create(t, engine::Rect(0, 0, 8, 8), false, {}, engine::Size(72, 72)), name);
        };
        char name[40];
        for (int k = 0; k < 5; ++k) {
            for (int f = 0; f < 31; ++f) {
                std::snprintf(name, sizeof name, "MySprite%d_%d.png", k, f);
                add(name);
            }
            for (int f = 0; f < 15; ++f) {
                std::snprintf(name, sizeof name, "MySpriteFall%d_%d.png", k, f);
                add(name);
            }
        }
    }

    // A sheet `plist` with its texture, holding blank frames of the given names and size.
    void writeSheet(const std::string& plist, const std::string& texture, const std::vector<std::string>& frames,
                    engine::Size frameSize = engine::Size(20, 20)) {
        engine::SpriteSheetInfo info;
        info.textureFileName = texture;
        const int w = static_cast<int>(frameSize.width), h = static_cast<int>(frameSize.height);
        info.textureSize = engine::Size(static_cast<float>(w * static_cast<int>(frames.size())), static_cast<float>(h));
        for (size_t i = 0; i < frames.size(); ++i) {
            engine::SpriteFrameInfo f;
            f.name = frames[i];
            f.rect = engine::Rect(static_cast<float>(i) * w, 0, static_cast<float>(w), static_cast<float>(h));
            f.originalSize = frameSize;
            info.frames.push_back(f);
        }
        ASSERT_TRUE(engine::spritesheet::save(info, 3, assets.file(plist)));
        engine::Image img;
        ASSERT_TRUE(img.initWithPixels(w * static_cast<int>(frames.size()), h, engine::PixelFormat::RGBA8888,
                                       std::vector<uint8_t>(static_cast<size_t>(w * h * 4) * frames.size(), 200)));
        ASSERT_TRUE(img.saveToFile(assets.file(texture)));
    }

    void writeText(const std::string& name, const std::string& text) {
        FILE* f = std::fopen(assets.file(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    TempDir data, assets;
    std::vector<std::string> savedPaths;
    double wallClockOffset = 0;
};

// A board laid out from text rows, top row first. Per cell: '0'..'4' a piece of
// that kind, 'a'..'e' the same kinds frozen, 'T' a piece held by a sand trap,
// '.' a playable cell without a piece, '#' a hole with its hidden barrier.
class TextBoard {
public:
    explicit TextBoard(const std::vector<std::string>& rows, float cell = 72.f) {
        tileHeightNum = static_cast<int>(rows.size());
        tileWidthNum = rows.empty() ? 0 : static_cast<int>(rows[0].size());
        tileSizeWidth = tileSizeHeight = cell;
        scale_Tile = 1.f;
        board.allocateGrids(tileWidthNum, tileHeightNum);
        for (int j = 0; j < tileHeightNum; ++j) {
            for (int i = 0; i < tileWidthNum; ++i) {
                auto* box = new MySpTileBox(i, j);
                box->centre = MyTileMap::cellCentre(i, j);
                box->rect = MyTileMap::cellRect(i, j);
                box->landform = kLandformOrdinary;
                const char c = rows[static_cast<size_t>(j)][static_cast<size_t>(i)];
                MySprite* piece = nullptr;
                if (c >= '0' && c <= '4') {
                    piece = board.spriteFactory->getSprite(c - '0');
                } else if (c >= 'a' && c <= 'e') {
                    piece = board.spriteFactory->getSprite(c - 'a');
                    piece->cover = kMySpCoverFrozen;
                } else if (c == 'T') {
                    piece = board.spriteFactory->getSprite(0);
                    piece->type = kMySpTypeTrapped;
                    piece->trapped = 1;
                } else if (c == '#') {
                    piece = board.spriteFactory->getSpriteBarrier();
                    box->landform = kLandformHole;
                    piece->node()->setVisible(false);
                }
                if (piece) piece->node()->setPosition(box->centre);
                box->piece = piece;
                board.cells[static_cast<size_t>(i)][static_cast<size_t>(j)] = box;
            }
        }
    }
    MyTileMap board;
};

}  // namespace test
