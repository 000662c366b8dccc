#pragma once
// Drawing tests: a running headless engine (EngineTest) whose frames are drawn
// by the real SDL renderer in software onto a surface, so no display is
// needed. The picture is half the design size (360 × 640 pixels for the
// 720 × 1280 points of the scene) unless a test asks for another.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlRenderer.h"
#include "support/EngineFixture.h"

namespace test {

// Channels within `tolerance` of each other (the blitter rounds).
inline ::testing::AssertionResult near(const engine::Color4B& got, const engine::Color4B& want, int tolerance = 3) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                             << ") want (" << int(want.r) << "," << int(want.g) << ","
                                             << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}

// w × h pixels of one colour, straight alpha.
inline engine::Texture2D* solid(int w, int h, engine::Color4B c) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return engine::Texture2D::create(std::move(px), engine::PixelFormat::RGBA8888, w, h, false);
}

// With MEADOW_TEST_PICTURES=DIR, the pictures tests check are written there
// (one per test, the last one drawn) for a person to look at.
inline void keepForLooking(const engine::Image& img) {
    const char* dir = std::getenv("MEADOW_TEST_PICTURES");
    if (!dir) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& ch : name)
        if (ch == '/') ch = '_';
    img.saveToFile(std::string(dir) + "/" + name + ".png");
}

// After a test that ran the game on the generated art: the director, the caches
// and the search paths as the next test expects them.
inline void forgetTheGame(const std::vector<std::string>& searchPaths) {
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    textures->removeAllTextures();
    textures->setDefaultPixelFormat(engine::PixelFormat::RGBA8888);
    textures->setPvrImagesHavePremultipliedAlpha(false);
    engine::FileUtils::instance().setSearchPaths(searchPaths);
    d->setView(engine::View::create("headless"));
}

// A software renderer drawing onto a surface of w x h pixels.
class Canvas {
public:
    Canvas(int w, int h, engine::SdlFonts* fonts) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (sdl) renderer = std::make_unique<engine::SdlRenderer>(sdl, fonts);
    }
    ~Canvas() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool ok() const { return renderer != nullptr; }

    // Visits the running scene and draws it; the picture as it came out.
    engine::Image draw() {
        engine::Director* d = engine::Director::getInstance();
        d->buildRenderQueue();
        renderer->render(d->getRenderQueue(), d->getVisibleSize());
        engine::Image img;
        EXPECT_TRUE(renderer->readPixels(img));
        keepForLooking(img);
        return img;
    }
    // The pixel under a world point (scene coordinates, y up).
    engine::Color4B at(const engine::Image& img, engine::Vec2 world) const {
        const engine::Vec2 p = renderer->letterbox().worldToPixel(world);
        return img.pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Pixels of `img` inside the world rectangle that satisfy `pred`.
    template <class Pred>
    int countIn(const engine::Image& img, const engine::Rect& world, Pred pred) const {
        const engine::Vec2 a = renderer->letterbox().worldToPixel({world.minX(), world.maxY()});
        const engine::Vec2 b = renderer->letterbox().worldToPixel({world.maxX(), world.minY()});
        int n = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) n += pred(img.pixelAt(x, y)) ? 1 : 0;
        return n;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
};

class OffscreenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        open(360, 640);
        engine::Label::setMeasurer([this](const std::string& t, const std::string& f, float s, float wrap) {
            return fonts.measure(t, f, s, wrap);
        });
    }
    void TearDown() override {
        engine::Label::setMeasurer(nullptr);
        canvas.reset();
        renderer = nullptr;
        EngineTest::TearDown();
    }
    void open(int w, int h) {
        canvas.reset();
        canvas = std::make_unique<Canvas>(w, h, &fonts);
        ASSERT_TRUE(canvas->ok());
        renderer = canvas->renderer.get();
    }
    engine::Image draw() { return canvas->draw(); }
    engine::Color4B at(const engine::Image& img, engine::Vec2 world) const { return canvas->at(img, world); }
    template <class Pred>
    int countIn(const engine::Image& img, const engine::Rect& world, Pred pred) const {
        return canvas->countIn(img, world, pred);
    }

    engine::SdlFonts fonts;
    std::unique_ptr<Canvas> canvas;
    engine::SdlRenderer* renderer = nullptr;
};

}  // namespace test
