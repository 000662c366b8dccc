// A level's play scene as a player sees it, drawn offscreen with the generated
// art: the board shows the five piece colours, the top panel sits at the top
// edge and the prop bar at the bottom edge.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "AppDelegate.h"
#include "GameGlobals.h"
#include "MainGame.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/KeyValueStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/SpriteSheet.h"
#include "engine/TextureCache.h"
#include "engine/sdl/SdlHost.h"
#include "sdl/SdlFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Hue in degrees of a saturated, bright colour; -1 for greys and dark colours.
float hueOf(Color4B c) {
    const float r = c.r / 255.f, g = c.g / 255.f, b = c.b / 255.f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx < 0.45f || (mx - mn) < 0.45f * mx) return -1;
    float h = 0;
    if (mx == r) h = 60 * std::fmod((g - b) / (mx - mn), 6.f);
    else if (mx == g) h = 60 * ((b - r) / (mx - mn) + 2);
    else h = 60 * ((r - g) / (mx - mn) + 4);
    return h < 0 ? h + 360 : h;
}

class PlayPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        built = std::string(MEADOW_BINARY_DIR) + "/assets";
        if (!fileExists(built + "/MainGame.plist")) GTEST_SKIP() << "no generated art in build/assets";
        Director::getInstance()->reset();
        savedPaths = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths({built, std::string(MEADOW_SOURCE_DIR) + "/assets"});
        KeyValueStore::setSharedDirectory(data.path());
    }
    void TearDown() override {
        host.reset();
        KeyValueStore::setSharedDirectory("");
        test::forgetTheGame(savedPaths);
    }
    // The picture of a level's play scene after its goal banner has left.
    Image playLevel(int level) {
        HostOptions o;
        o.frame = Size(720, 1280);
        host = std::make_unique<SdlHost>(o);
        EXPECT_TRUE(host->openOffscreen());
        EXPECT_TRUE(host->launch(app, false));
        host->advance(0.1);
        MyLevelNum = level;
        Director::getInstance()->replaceScene(MainGame::createScene());
        host->advance(3.5);
        Image img;
        EXPECT_TRUE(host->renderer()->readPixels(img));
        test::keepForLooking(img);
        return img;
    }
    // The colour a frame of MainGame.plist shows at (fx, fy) of its own picture (y down), straight alpha.
    Color4B framePixel(const std::string& frame, float fx, float fy) {
        SpriteSheetInfo sheet;
        EXPECT_TRUE(spritesheet::load("MainGame.plist", sheet));
        const SpriteFrameInfo* f = sheet.find(frame);
        Image atlas;
        EXPECT_TRUE(atlas.initWithFile(sheet.textureFileName));
        if (!f || f->rotated) return {};
        const Rect src = f->sourceColorRect;
        const int x = static_cast<int>(f->rect.origin.x + fx * f->originalSize.width - src.origin.x);
        const int y = static_cast<int>(f->rect.origin.y + fy * f->originalSize.height - src.origin.y);
        Color4B c = atlas.pixelAt(x, y);
        if (atlas.hasPremultipliedAlpha() && c.a > 0) {
            c.r = static_cast<uint8_t>(std::min(255, c.r * 255 / c.a));
            c.g = static_cast<uint8_t>(std::min(255, c.g * 255 / c.a));
            c.b = static_cast<uint8_t>(std::min(255, c.b * 255 / c.a));
        }
        return c;
    }
    static bool near(Color4B a, Color4B b, int tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }

    std::string built;
    test::TempDir data;
    AppDelegate app;
    std::unique_ptr<SdlHost> host;
    std::vector<std::string> savedPaths;
};

TEST_F(PlayPictureTest, TheBoardShowsFivePieceColoursBetweenThePanelAndThePropBar) {
    PlayerState::writeFloat("MyLevel3Star", 0.0f);  // a replay: no tutorial veil over the picture
    const Image img = playLevel(3);
    MyTileMap* board = mainGameLayerGoal ? mainGameLayerGoal->board : nullptr;
    ASSERT_NE(board, nullptr);
    // The board's rectangle in picture pixels (y down).
    const Size map = board->tileMap->getContentSize();
    const int x0 = static_cast<int>(board->mapPosition.x), x1 = static_cast<int>(board->mapPosition.x + map.width);
    const int y0 = static_cast<int>(1280 - board->mapPosition.y - map.height);
    const int y1 = static_cast<int>(1280 - board->mapPosition.y);
    // Hue bands of the five kinds: red, yellow, green, blue, purple.
    const std::array<std::pair<float, float>, 5> bands = {{{-20, 15}, {35, 60}, {85, 150}, {195, 235}, {255, 300}}};
    std::array<int, 5> counts{};
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            float h = hueOf(img.pixelAt(x, y));
            if (h < 0) continue;
            if (h > 340) h -= 360;
            for (size_t k = 0; k < bands.size(); ++k)
                if (h >= bands[k].first && h <= bands[k].second) ++counts[k];
        }
    for (size_t k = 0; k < counts.size(); ++k) EXPECT_GT(counts[k], 200) << "hue band " << k;

    // The top panel touches the top edge and the prop bar the bottom edge: the picture there is their art.
    const Color4B top = framePixel("MainGameTopBg.png", 20.f / 720, 0.01f);
    const Color4B bottom = framePixel("MainGameBottomBg.png", 20.f / 720, 0.99f);
    EXPECT_TRUE(near(img.pixelAt(20, 2), top, 24)) << "top edge";
    EXPECT_TRUE(near(img.pixelAt(20, 1277), bottom, 24)) << "bottom edge";
    // And the season's picture shows between them, beside the board.
    EXPECT_FALSE(near(img.pixelAt(10, 640), top, 8));
}

// Mid-level the render device goes. On Android a reset device is a new GL
// context for the window: the renderer itself is made again, then every live
// texture from its pixels. Lost render targets need only the textures. Either
// way the next frame is the picture from before.
TEST_F(PlayPictureTest, AfterTheRenderDeviceIsLostMidLevelTheFrameLooksAsBefore) {
    auto event = [](Uint32 type) {
        return [type](SdlHost& h) {
            SDL_Event e{};
            e.type = type;
            h.handleEvent(e);
            return true;
        };
    };
    struct Case {
        const char* what;
        std::function<bool(SdlHost&)> lose;
        int newRenderers;
    };
    const Case cases[] = {
        {"a render device reset", event(SDL_RENDER_DEVICE_RESET), 1},
        {"render targets reset", event(SDL_RENDER_TARGETS_RESET), 0},
        {"a new renderer", [](SdlHost& h) { return h.recreateRenderer(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerState::writeFloat("MyLevel3Star", 0.0f);  // no tutorial veil
        playLevel(3);
        // Frames of no time: the scene stands still, only the drawing is repeated.
        host->frame(0);
        Image before;
        ASSERT_TRUE(host->renderer()->readPixels(before));
        const size_t live = host->renderer()->textureCount();
        ASSERT_GE(live, 3u);  // the season's picture, the board's sheet, the specials' sheet
        const int renderers = host->renderersMade();

        test::LogCapture logs;
        ASSERT_TRUE(c.lose(*host));
        EXPECT_EQ(host->renderersMade(), renderers + c.newRenderers);
        if (c.newRenderers > 0) {
            const std::string made = std::to_string(live) + " of " + std::to_string(live) + " textures made again";
            EXPECT_EQ(logs.count(made), 1u) << (logs.lines().empty() ? "" : logs.lines().back());
        }
        ASSERT_NE(host->renderer(), nullptr);
        EXPECT_EQ(Director::getInstance()->getRenderer(), host->renderer());
        EXPECT_EQ(host->renderer()->textureCount(), live);
        host->frame(0);
        Image after;
        ASSERT_TRUE(host->renderer()->readPixels(after));
        test::keepForLooking(after);
        ASSERT_EQ(after.width(), before.width());
        ASSERT_EQ(after.height(), before.height());
        EXPECT_TRUE(after.data() == before.data()) << "the picture changed";
        host.reset();
        Director::getInstance()->reset();
    }
}

// A first attempt at a teaching level: the veil dims the whole picture but the
// rectangle of the taught move, which looks as it does without the veil.
TEST_F(PlayPictureTest, TheTutorialVeilDimsAllButTheTaughtMove) {
    const Image veiled = playLevel(1);
    MyTileMap* board = mainGameLayerGoal ? mainGameLayerGoal->board : nullptr;
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->teachOverlay, nullptr);
    board->teachShown = 1;
    board->removeMyTeachLayerWhenTheTaughtMoveIsOver();
    host->frame(0);  // the same scene, drawn again without the veil
    Image clear;
    ASSERT_TRUE(host->renderer()->readPixels(clear));

    // Picture pixels (y down) just inside and just outside the hole's corners, and the top panel.
    const Rect r = teachRect;
    auto pixel = [](const Image& img, float x, float sceneY) {
        return img.pixelAt(static_cast<int>(x), static_cast<int>(1280 - sceneY));
    };
    const float in = 3, out = 3;
    const std::array<std::pair<float, float>, 4> inside = {
        {{r.minX() + in, r.minY() + in}, {r.maxX() - in, r.minY() + in}, {r.minX() + in, r.maxY() - in},
         {r.maxX() - in, r.maxY() - in}}};
    const std::array<std::pair<float, float>, 5> outside = {{{r.minX() - out, r.minY() - out},
                                                             {r.maxX() + out, r.minY() - out},
                                                             {r.minX() - out, r.maxY() + out},
                                                             {r.maxX() + out, r.maxY() + out},
                                                             {20, 1278}}};
    for (const auto& [x, y] : inside) EXPECT_TRUE(near(pixel(veiled, x, y), pixel(clear, x, y), 2)) << x << "," << y;
    // Black at 100 of 255 over the picture: each channel keeps 155 / 255 of itself.
    for (const auto& [x, y] : outside) {
        const Color4B v = pixel(veiled, x, y), c = pixel(clear, x, y);
        Color4B dimmed = c;
        dimmed.r = static_cast<uint8_t>(c.r * 155 / 255), dimmed.g = static_cast<uint8_t>(c.g * 155 / 255);
        dimmed.b = static_cast<uint8_t>(c.b * 155 / 255);
        EXPECT_TRUE(near(v, dimmed, 3)) << x << "," << y;
        EXPECT_GT(c.r + c.g + c.b, 60) << "a bright enough place to see the veil at " << x << "," << y;
    }
}

}  // namespace
