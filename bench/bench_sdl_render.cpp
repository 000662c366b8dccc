// Drawing one busy frame with SDL's software renderer (what screenshots and a
// machine without a GPU use), as a share of a 60 Hz frame (16.67 ms): a
// full-screen background, a 9 x 9 board of pieces from a sheet (some frames
// stored rotated), a top panel with text and number labels, a radial timer,
// a few hundred additive sparks, and the tutorial's inverted clip veiling all.
//
// BM_DrawBusyFrame: the renderer alone on a queue built once.
// BM_BusyFrame: the whole director frame (timers, particles, visit, draw).
// MEADOW_BENCH_PICTURE=FILE.png writes the frame for a person to look at.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Headless.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "GameGlobals.h"
#include "MainGame.h"
#include "MyTileMap.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlRenderer.h"

using namespace engine;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

Texture2D* makeTexture(int w, int h, PixelFormat format, const std::function<Color4B(int, int)>& colour) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = colour(x, y);
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    if (format == PixelFormat::RGBA4444) px = pixels::rgba8888To4444(px.data(), static_cast<size_t>(w * h));
    return Texture2D::create(std::move(px), format, w, h, false);
}

// A round piece of one of five colours, with a soft edge.
Color4B piecePixel(int kind, int x, int y) {
    static const Color4B colours[5] = {{230, 60, 60, 255}, {60, 160, 230, 255}, {250, 210, 50, 255},
                                       {90, 200, 90, 255}, {170, 90, 220, 255}};
    const float dx = (x % 64) - 31.5f, dy = (y % 64) - 31.5f, r = std::sqrt(dx * dx + dy * dy);
    Color4B c = colours[kind];
    c.a = r < 28 ? 255 : r < 31 ? static_cast<uint8_t>(255 * (31 - r) / 3) : 0;
    return c;
}

void buildScene(Scene* scene) {
    const Size visible = Director::getInstance()->getVisibleSize();
    Texture2D* bg = makeTexture(180, 320, PixelFormat::RGBA4444, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(90 + y / 4), static_cast<uint8_t>(150 + x / 4), 200, 255);
    });
    Sprite* back = Sprite::createWithTexture(bg);
    back->setScale(visible.width / 180, visible.height / 320);
    back->setPosition(visible.width / 2, visible.height / 2);
    scene->addChild(back);

    // Five pieces in a 320 x 64 sheet; the odd ones also stored turned, in a second row.
    Texture2D* sheet = makeTexture(320, 128, PixelFormat::RGBA8888, [](int x, int y) {
        return y < 64 ? piecePixel(x / 64, x, y) : piecePixel(x / 64, y, x);
    });
    const float cell = 72, left = (visible.width - 9 * cell) / 2 + cell / 2, bottom = 260;
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i) {
            const int kind = (i * 7 + j * 3) % 5;
            const bool turned = (i + j) % 2 == 1;
            SpriteFrame* f = SpriteFrame::create(sheet, Rect(kind * 64.f, turned ? 64.f : 0.f, 64, 64), turned, {},
                                                 Size(64, 64));
            Sprite* s = Sprite::createWithSpriteFrame(f);
            s->setScale(cell / 64);
            s->setPosition(left + i * cell, bottom + j * cell);
            scene->addChild(s, 1);
        }

    LayerColor* panel = LayerColor::create(Color4B(40, 30, 80, 220), visible.width, 170);
    panel->setPosition(0, visible.height - 170);
    scene->addChild(panel, 2);
    Label* score = Label::createWithSystemFont("Score 12345", "Arial", 36);
    score->setPosition(visible.width / 2, visible.height - 60);
    scene->addChild(score, 3);
    Label* moves = Label::createWithSystemFont("Moves 17", "Arial", 28);
    moves->setPosition(120, visible.height - 130);
    scene->addChild(moves, 3);

    Texture2D* ring = makeTexture(64, 64, PixelFormat::RGBA8888, [](int x, int y) { return piecePixel(2, x, y); });
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(ring));
    timer->setPercentage(65);
    timer->setPosition(visible.width - 90, visible.height - 90);
    scene->addChild(timer, 3);

    ParticleDef def;
    def.maxParticles = 400;
    def.particleLifespan = 1.5f;
    def.speed = 120;
    def.speedVariance = 60;
    def.angleVariance = 180;
    def.sourcePositionVariance = Vec2(200, 200);
    def.startParticleSize = 28;
    def.finishParticleSize = 8;
    def.startColor = Color4F(1, 0.8f, 0.3f, 0.9f);
    def.finishColor = Color4F(1, 0.3f, 0.1f, 0);
    def.blendFuncDestination = ParticleDef::kBlendOne;
    Texture2D* spark = makeTexture(32, 32, PixelFormat::RGBA8888, [](int x, int y) {
        const float dx = x - 15.5f, dy = y - 15.5f;
        const float a = std::max(0.f, 1.f - std::sqrt(dx * dx + dy * dy) / 16.f);
        return Color4B(255, 255, 255, static_cast<uint8_t>(255 * a));
    });
    ParticleSystem* sparks = ParticleSystem::createWithDef(def, spark);
    sparks->setPosition(visible.width / 2, 580);
    scene->addChild(sparks, 4);

    DrawNode* hole = DrawNode::create();
    hole->drawSolidRect(Vec2(left - cell / 2, bottom + 3 * cell - cell / 2), Vec2(left + 3.5f * cell, bottom + 4.5f * cell),
                        Color4F(0, 1, 0, 1));
    ClippingNode* veil = ClippingNode::create(hole);
    veil->setInverted(true);
    veil->addChild(LayerColor::create(Color4B(0, 0, 0, 100), visible.width, visible.height));
    scene->addChild(veil, 5);
}

struct Bench {
    Bench() {
        Director* d = Director::getInstance();
        d->reset();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<SdlRenderer>(sdl, &fonts);
        Label::setMeasurer(
            [this](const std::string& t, const std::string& f, float s, float w) { return fonts.measure(t, f, s, w); });
        scene = Scene::create();
        d->runWithScene(scene);
        host.step();
        buildScene(scene);
        host.advance(1.0);  // the sparks reach their steady count
        d->setRenderer(renderer.get());
        d->mainLoop(static_cast<float>(kFrameSeconds));  // uploads and text images happen here, not in the timing
    }
    ~Bench() {
        if (const char* path = std::getenv("MEADOW_BENCH_PICTURE")) {
            Image img;
            if (renderer->readPixels(img)) img.saveToFile(path);
        }
        Director::getInstance()->setRenderer(nullptr);
        Director::getInstance()->reset();
        Label::setMeasurer(nullptr);
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    SdlFonts fonts;
    HeadlessHost host;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    Scene* scene = nullptr;
};

void report(benchmark::State& state, double seconds, const SdlRenderer& r) {
    state.counters["pct_of_16.67ms"] = 100.0 * seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    state.counters["triangles"] = static_cast<double>(r.lastFrameStats().triangles);
    state.counters["draw_calls"] = static_cast<double>(r.lastFrameStats().drawCalls);
}

void BM_DrawBusyFrame(benchmark::State& state) {
    Bench b;
    Director* d = Director::getInstance();
    d->buildRenderQueue();
    const RenderQueue& q = d->getRenderQueue();
    const Size visible = d->getVisibleSize();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) b.renderer->render(q, visible);
    report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), *b.renderer);
}

void BM_BusyFrame(benchmark::State& state) {
    Bench b;
    Director* d = Director::getInstance();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) d->mainLoop(static_cast<float>(kFrameSeconds));
    report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), *b.renderer);
}

// The busiest real frame: a 9 x 9 level's play scene in the middle of a cascade
// (a line of five with its particles, pieces flying to the goal panel).
void BM_DrawPlaySceneCascade(benchmark::State& state) {
    Director* d = Director::getInstance();
    d->reset();
    const std::vector<std::string> saved = FileUtils::instance().searchPaths();
    FileUtils::instance().setSearchPaths({std::string(MEADOW_BINARY_DIR) + "/assets", std::string(MEADOW_SOURCE_DIR) + "/assets"});
    SdlFonts fonts;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    auto renderer = std::make_unique<SdlRenderer>(sdl, &fonts);
    Label::setMeasurer(
        [&fonts](const std::string& t, const std::string& f, float sz, float w) { return fonts.measure(t, f, sz, w); });
    HeadlessHost host;
    setLogSink([](const std::string&) {});
    // The first shipped level with a full 9 x 9 board.
    for (int level = 1; level <= 114; ++level) {
        MyLevelNum = level;
        d->replaceScene(MainGame::createScene());
        host.step();
        if (tileWidthNum == 9 && tileHeightNum == 9) break;
    }
    host.advance(3.5);
    MyTileMap* b = mainGameLayerGoal->board;
    for (int i = 0; i < 9; ++i) b->putPiece(i, 0, i < 5 ? 2 : i % 5);
    b->beforeFirstTouch = 0;
    b->doMergeSameMySp_RowOrLine();
    host.advance(0.45);  // the visit has run: particles burst, pieces on their way
    d->setRenderer(renderer.get());
    d->mainLoop(static_cast<float>(kFrameSeconds));
    d->setRenderer(nullptr);
    d->buildRenderQueue();
    const RenderQueue& q = d->getRenderQueue();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) renderer->render(q, d->getVisibleSize());
    report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), *renderer);
    if (const char* path = std::getenv("MEADOW_BENCH_PICTURE")) {
        Image img;
        if (renderer->readPixels(img)) img.saveToFile(std::string(path) + ".play.png");
    }
    setLogSink(nullptr);
    d->reset();
    Label::setMeasurer(nullptr);
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    FileUtils::instance().setSearchPaths(saved);
}

}  // namespace

BENCHMARK(BM_DrawPlaySceneCascade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBusyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
