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
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Texture2D.h"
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

class OffscreenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        open(360, 640);
        engine::Label::setMeasurer([this](const std::string& t, const std::string& f, float s) {
            return fonts.measure(t, f, s);
        });
    }
    void TearDown() override {
        engine::Label::setMeasurer(nullptr);
        close();
        EngineTest::TearDown();
    }
    void open(int w, int h) {
        close();
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        renderer = std::make_unique<engine::SdlRenderer>(sdl, &fonts);
    }
    void close() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        sdl = nullptr;
        surface = nullptr;
    }
    // Visits the running scene and draws it; the picture as it came out.
    engine::Image draw() {
        engine::Director* d = engine::Director::getInstance();
        d->buildRenderQueue();
        renderer->render(d->getRenderQueue(), d->getVisibleSize());
        engine::Image img;
        EXPECT_TRUE(renderer->readPixels(img));
        if (const char* dir = std::getenv("MEADOW_TEST_PICTURES")) {
            // For looking at what a test saw.
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "." + info->name();
            for (char& ch : name)
                if (ch == '/') ch = '_';
            img.saveToFile(std::string(dir) + "/" + name + ".png");
        }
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

    engine::SdlFonts fonts;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
};

}  // namespace test
