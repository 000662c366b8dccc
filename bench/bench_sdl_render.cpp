// Frames drawn by SDL, as a share of a 60 Hz frame (16.67 ms), with the draws
// and texture switches each frame costs.
//
// A made-up busy frame (a full-screen background, a 9 x 9 board of pieces from a
// sheet with some frames stored rotated, a top panel with text and number
// labels, a radial timer, a few hundred additive sparks, and the tutorial's
// inverted clip veiling all):
//   BM_DrawBusyFrame: the renderer alone on a queue built once.
//   BM_BusyFrame: the whole director frame (timers, particles, visit, draw).
// The real play scene, seeded, its introduction cards already seen:
//   BM_DrawPlayScene / BM_DrawPlaySceneWithCard: one frame of the first 9 x 9
//     level in the middle of a line of five, without and with the "New!" card
//     of a fresh store over it.
//   BM_LiveFrames/<kind>/<renderer>: every frame of one move played through to
//     the settled board (cascades, specials, a booster, the flower, winter), and
//     of a level's end (the bonus moves beginning; the moves left played for the
//     player at three times the pace, through to the win dialog; a frame there
//     is the game's three frames of one interval, the last one drawn),
//     timed whole (timers, actions, particles, visit, draw), five times over;
//     each frame's cost is its fastest of the five (the machine's hiccups
//     left out), and the counters give the median and the busiest frame so
//     measured, the worst frame seen at all, and the most draws and texture
//     switches any frame made (the benchmark's time: each run's worst frame). On "gl"
//     (SDL's OpenGL ES 2 renderer, what the phone uses, here on the offscreen
//     driver) only the counts mean something.
// MEADOW_BENCH_PICTURE=FILE.png writes the frames for a person to look at;
// MEADOW_BENCH_FRAMES=1 lists every live frame's time and counts.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameGlobals.h"
#include "MainGame.h"
#include "MyIntroCard.h"
#include "MyLevelDone.h"
#include "MyScore.h"
#include "MyTileMap.h"
#include "SceneQueries.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlRenderer.h"

using namespace engine;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Calls colour once per pixel, row by row from y = 0, and builds the texture from the result.
Texture2D* makeTexture(int w, int h, PixelFormat format, const std::function<Color4B(int, int)>& colour) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = colour(x, y);
            // Four bytes per pixel: in a texture 320 wide, pixel (5, 2) starts at (2 * 320 + 5) *
            // 4 = 2580.
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    // The pixels are always painted as 8888, so they must be packed before create is told that
    // they are 4444.
    if (format == PixelFormat::RGBA4444) px = pixels::rgba8888To4444(px.data(), static_cast<size_t>(w * h));
    return Texture2D::create(std::move(px), format, w, h, false);
}

// A round piece of one of five colours, with a soft edge.
Color4B piecePixel(int kind, int x, int y) {
    static const Color4B colours[5] = {{230, 60, 60, 255}, {60, 160, 230, 255}, {250, 210, 50, 255},
                                       {90, 200, 90, 255}, {170, 90, 220, 255}};
    // Taking the remainder by 64 lets one function paint any cell of a sheet; 31.5 is the middle
    // of pixels 0 to 63.
    const float dx = (x % 64) - 31.5f, dy = (y % 64) - 31.5f, r = std::sqrt(dx * dx + dy * dy);
    Color4B c = colours[kind];
    // Opaque inside radius 28 and clear from 31 on, with a linear ramp between: r = 29.5 gives 255
    // * 1.5 / 3, stored as 127.
    c.a = r < 28 ? 255 : r < 31 ? static_cast<uint8_t>(255 * (31 - r) / 3) : 0;
    return c;
}

void buildScene(Scene* scene) {
    const Size visible = Director::getInstance()->getVisibleSize();
    // The channels stay within a byte: y / 4 reaches 79 and x / 4 reaches 44, so red ends at 169
    // and green at 194. The small image is then stretched over the visible area, which makes the
    // renderer scale it.
    Texture2D* bg = makeTexture(180, 320, PixelFormat::RGBA4444, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(90 + y / 4), static_cast<uint8_t>(150 + x / 4), 200, 255);
    });
    Sprite* back = Sprite::createWithTexture(bg);
    back->setScale(visible.width / 180, visible.height / 320);
    back->setPosition(visible.width / 2, visible.height / 2);
    scene->addChild(back);

    // Five pieces in a 320 x 64 sheet; the odd ones also stored turned, in a second row.
    Texture2D* sheet = makeTexture(320, 128, PixelFormat::RGBA8888, [](int x, int y) {
        // x / 64 is the kind, 0 to 4 across the 320 pixels. The lower row swaps x and y to store
        // the piece turned.
        return y < 64 ? piecePixel(x / 64, x, y) : piecePixel(x / 64, y, x);
    });
    // left and bottom are the centre of the first cell, not its corner. At a visible width of 720
    // the board is 648 wide, so left is 36 + 36 = 72.
    const float cell = 72, left = (visible.width - 9 * cell) / 2 + cell / 2, bottom = 260;
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i) {
            // One step right changes the kind by 2 and one step up by 3, modulo 5, so neighbours
            // in a row or column always differ.
            const int kind = (i * 7 + j * 3) % 5;
            // A checkerboard: 40 of the 81 pieces come from turned frames, mixed among the upright
            // ones.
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
    // A partial sweep, so the timer needs more than a plain rectangle.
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
    // A destination factor of one adds each spark to what lies beneath it, so overlapping sparks
    // brighten.
    def.blendFuncDestination = ParticleDef::kBlendOne;
    Texture2D* spark = makeTexture(32, 32, PixelFormat::RGBA8888, [](int x, int y) {
        const float dx = x - 15.5f, dy = y - 15.5f;
        // Alpha falls linearly from the centre, about half at distance 8. The corners lie farther
        // out than 16, and without the clamp their negative value would be converted to an
        // unsigned byte.
        const float a = std::max(0.f, 1.f - std::sqrt(dx * dx + dy * dy) / 16.f);
        return Color4B(255, 255, 255, static_cast<uint8_t>(255 * a));
    });
    ParticleSystem* sparks = ParticleSystem::createWithDef(def, spark);
    sparks->setPosition(visible.width / 2, 580);
    scene->addChild(sparks, 4);

    DrawNode* hole = DrawNode::create();
    // The half cells turn centres into edges: the hole covers columns 0 to 3 of rows 3 and 4. With
    // left = 72 it runs from (36, 440) to (324, 584), which is 4 x 2 cells of 72.
    hole->drawSolidRect(Vec2(left - cell / 2, bottom + 3 * cell - cell / 2), Vec2(left + 3.5f * cell, bottom + 4.5f * cell),
                        Color4F(0, 1, 0, 1));
    ClippingNode* veil = ClippingNode::create(hole);
    // Inverted, the veil is drawn outside the hole's shape. Its z of 5 puts it above everything
    // else in the scene.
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
    state.counters["draws"] = static_cast<double>(r.lastFrameStats().drawCalls);
    state.counters["switches"] = static_cast<double>(r.lastFrameStats().textureSwitches);
}

void BM_DrawBusyFrame(benchmark::State& state) {
    Bench b;
    Director* d = Director::getInstance();
    d->buildRenderQueue();
    // A reference to the director's own queue. No director frame runs inside the timed loop, so
    // every iteration draws the same content.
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
    // Each iteration advances the scene, so the particles move on and the queue is made anew.
    for (auto _ : state) d->mainLoop(static_cast<float>(kFrameSeconds));
    report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), *b.renderer);
}

// ---- the real play scene ------------------------------------------------------

enum class Target { Software, Gl };

// What the frames are drawn on: a 720 x 1280 software surface, or a hidden
// window of SDL's OpenGL ES 2 renderer.
struct Output {
    explicit Output(Target target) {
        if (target == Target::Software) {
            surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
            sdl = SDL_CreateSoftwareRenderer(surface);
        } else {
            // No display is needed: the offscreen driver makes its GL context with EGL.
            if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                video = true;
                window = SDL_CreateWindow("bench", 0, 0, 720, 1280, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
                if (window) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
            }
        }
        if (sdl) renderer = std::make_unique<SdlRenderer>(sdl, &fonts);
    }
    ~Output() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_FreeSurface(surface);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return renderer && (surface || renderer->rendererName() != "software"); }
    SdlFonts fonts;
    SDL_Surface* surface = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    bool video = false;
    std::unique_ptr<SdlRenderer> renderer;
};

// One level's play scene from a store of its own, every random choice seeded.
struct Play {
    Play(int level, bool cardsSeen, uint64_t seed = 29) {
        Director* d = Director::getInstance();
        d->reset();
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        saved = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths(
            {std::string(MEADOW_BINARY_DIR) + "/assets", std::string(MEADOW_SOURCE_DIR) + "/assets"});
        dir = (std::filesystem::temp_directory_path() / ("meadow-bench-render-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        KeyValueStore::setSharedDirectory(dir);
        if (cardsSeen) {
            // Every card, the numbers' too (it would come over the bonus moves).
            for (MyIntroCard::Topic t : MyIntroCard::allTopics())
                KeyValueStore::shared().setIntegerForKey(MyIntroCard::seenKey(t), 1);
            KeyValueStore::shared().flush();
        }
        setLogSink([](const std::string&) {});
        this->seed = seed;
        if (level > 0) {
            start(level);
        } else {
            // The first shipped level with a full 9 x 9 board.
            for (level = 1; level <= 114; ++level) {
                start(level);
                if (tileWidthNum == 9 && tileHeightNum == 9) break;
            }
        }
        host.advance(3.5);  // the goal banner has come and gone
    }
    ~Play() {
        // The result dialogs live on in one shared layer: the next run's level starts without this one's.
        MyLevelDone::sharedMyLevelDone()->forgetDialogs();
        Director* d = Director::getInstance();
        d->setRenderer(nullptr);
        d->reset();
        Label::setMeasurer(nullptr);
        setLogSink(nullptr);
        KeyValueStore::shared().close();
        KeyValueStore::setSharedDirectory("");
        FileUtils::instance().setSearchPaths(saved);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void start(int level) {
        Random::instance().seed(seed);
        MyLevelNum = level;
        Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
    }
    MyTileMap* board() const { return mainGameLayerGoal ? mainGameLayerGoal->board : nullptr; }
    Vec2 cellInView(int i, int j) const {
        MyTileMap* b = board();
        return host.sceneToView(b->cellAt(i, j)->centre + b->mapPosition);
    }
    bool press(const std::string& picture) {
        Node* n = nodes::nthShowing(Director::getInstance()->getRunningScene(), picture, 1);
        if (!n) return false;
        const Rect box = n->getBoundingBox();
        const Vec2 mid = n->getParent() ? n->getParent()->convertToWorldSpace(Vec2(box.midX(), box.midY()))
                                        : Vec2(box.midX(), box.midY());
        host.tap(host.sceneToView(mid));
        return true;
    }
    // The first move the board's own search finds, played with a drag.
    bool swapFirstMove() {
        MyTileMap* b = board();
        if (!b || !b->checkMergeOrNotInTileMap() || !b->hintSourceBox || !b->hintTargetBox) return false;
        b->stopMySpReminderAnimation();
        const Vec2 from = cellInView(b->hintSourceBox->column, b->hintSourceBox->row);
        const Vec2 to = cellInView(b->hintTargetBox->column, b->hintTargetBox->row);
        host.touchBegan(from);
        host.touchMoved(to);
        host.touchEnded(to);
        return true;
    }
    // A line of five of one kind along the bottom row, cleared at once.
    bool lineOfFive(int kind) {
        MyTileMap* b = board();
        if (!b) return false;
        for (int i = 0; i < 5; ++i)
            if (!b->putPiece(i, 0, kind)) return false;
        b->beforeFirstTouch = 0;
        b->doMergeSameMySp_RowOrLine();
        return true;
    }
    // The goals met three times over (a win of three stars) with `left` moves
    // still to play: the completion banner, then the bonus moves begin (numbers
    // fly in onto the goal pieces, the strip offers to play the moves).
    bool goalsMet(int left) {
        MyTileMap* b = board();
        if (!b) return false;
        const int goals[5] = {MySpGoal0, MySpGoal1, MySpGoal2, MySpGoal3, MySpGoal4};
        for (int k = 0; k < 5; ++k) b->collectedCount[k] = std::max(b->collectedCount[k], 3 * goals[k]);
        MovesNum = left;
        if (b->myScore) b->myScore->displayMyMovesNumChange(MovesNum);
        b->beforeFirstTouch = 0;
        b->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
        return !b->bonusPhase;  // the banner comes first
    }
    // The bonus moves begun and the player's "Play them for me" taken.
    bool bonusPlayedForThePlayer(int left) {
        if (!goalsMet(left)) return false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        MyTileMap* b = board();
        while (b && (!b->bonusOffer || !b->atRest() || b->phase() != MyTileMap::BoardPhase::Idle) &&
               std::chrono::steady_clock::now() < giveUp)
            host.advance(0.1);
        host.advance(0.4);  // the strip has slid in
        if (!press("bonusPlay00.png")) return false;
        host.step();
        return b->bonusAutoPlay;
    }
    bool levelDoneShowing() const {
        MyTileMap* b = board();
        return b && b->myLevelDone && b->myLevelDone->getParent();
    }
    // A booster offered, aimed at a cell and confirmed, as a player does.
    bool booster(int k, int i, int j) {
        char name[32];
        std::snprintf(name, sizeof name, "prop%d0.png", k);
        if (!press(name)) return false;
        host.advance(0.6);
        // The player takes a moment over it: what the offer loads on the loader thread is in.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (TextureCache::getInstance()->pendingAsyncLoads() > 0 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            host.step();
        }
        const Vec2 at = cellInView(i, j);
        host.touchBegan(at);
        host.touchEnded(at);
        return press("UseProp00.png");
    }

    HeadlessHost host;
    uint64_t seed = 0;
    std::string dir;
    std::vector<std::string> saved;
};

// The renderer, with the time of its last frame.
struct TimedRenderer : Renderer {
    explicit TimedRenderer(SdlRenderer& r) : inner(r) {}
    void render(const RenderQueue& q, const Size& visible) override {
        const auto t0 = std::chrono::steady_clock::now();
        inner.render(q, visible);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    SdlRenderer& inner;
    double seconds = 0;
};

// The counters of a run of frames.
struct Frames {
    std::vector<double> seconds;
    size_t maxDraws = 0, maxSwitches = 0;
    void add(double s, const SdlRenderer::Stats& st) {
        seconds.push_back(s);
        maxDraws = std::max(maxDraws, st.drawCalls);
        maxSwitches = std::max(maxSwitches, st.textureSwitches);
    }
    double median() const {
        std::vector<double> v = seconds;
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    double worst() const { return seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end()); }
};

void savePicture(const SdlRenderer& r, const std::string& suffix) {
    const char* path = std::getenv("MEADOW_BENCH_PICTURE");
    if (!path) return;
    Image img;
    if (r.readPixels(img)) img.saveToFile(std::string(path) + suffix + ".png");
}

// One frame of the first 9 x 9 level as a line of five clears: particles
// bursting, pieces on their way to the goals. The renderer alone.
void drawPlayScene(benchmark::State& state, bool cardsSeen) {
    Output out(Target::Software);
    Label::setMeasurer(
        [&out](const std::string& t, const std::string& f, float sz, float w) { return out.fonts.measure(t, f, sz, w); });
    Play play(0, cardsSeen);
    MyTileMap* b = play.board();
    if (!b || !play.lineOfFive(2)) return state.SkipWithError("the level did not start");
    play.host.advance(0.45);  // the visit has run
    Director* d = Director::getInstance();
    d->setRenderer(out.renderer.get());
    d->mainLoop(static_cast<float>(kFrameSeconds));  // uploads and text images happen here, not in the timing
    d->setRenderer(nullptr);
    d->buildRenderQueue();
    const RenderQueue& q = d->getRenderQueue();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) out.renderer->render(q, d->getVisibleSize());
    report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), *out.renderer);
    savePicture(*out.renderer, cardsSeen ? ".play" : ".card");
}

void BM_DrawPlayScene(benchmark::State& state) { drawPlayScene(state, true); }
void BM_DrawPlaySceneWithCard(benchmark::State& state) { drawPlayScene(state, false); }

// The kinds of busy board, each one move of a seeded level.
struct Live {
    const char* name;
    int level;
    bool (*act)(Play&);
    // The frames go on until this holds and then the board has been idle for
    // idleFrames (and for 2.5 s at least); null: from the first frame.
    bool (*over)(Play&) = nullptr;
    int idleFrames = 30;
    int maxFrames = 720;
};

// A level's end: a 9 x 9 board of four goal kinds, won with 12 moves left.
constexpr int kBonusLevel = 107, kBonusMovesLeft = 12;

const Live kLive[] = {
    // A full square board: the first move found, with whatever cascades follow.
    {"cascades", 31, [](Play& p) { return p.swapFirstMove(); }},
    // A line of five: the kind-clearing special with its particles.
    {"specials", 31, [](Play& p) { return p.lineOfFive(1); }},
    // Each booster that acts on the board: one piece, a row, a reshuffle, every piece of one kind.
    {"booster-shovel", 31, [](Play& p) { return p.booster(1, 4, 4); }},
    {"booster-row", 31, [](Play& p) { return p.booster(2, 4, 4); }},
    {"booster-reshuffle", 31, [](Play& p) { return p.booster(3, 4, 4); }},
    {"booster-kind", 31, [](Play& p) { return p.booster(4, 4, 4); }},
    {"flower", 60, [](Play& p) { return p.swapFirstMove(); }},
    {"winter", 113, [](Play& p) { return p.swapFirstMove(); }},
    // The goals met: the banner, then numbers fly in onto every goal piece and the strip comes up.
    {"bonus-begins", kBonusLevel, [](Play& p) { return p.goalsMet(kBonusMovesLeft); },
     [](Play& p) { return p.board()->bonusOffer != nullptr; }, 60},
    // "Play them for me": the moves left played at three times the pace, every line
    // bringing more numbers, through to the win dialog and its stars' celebration.
    {"bonus-played", kBonusLevel, [](Play& p) { return p.bonusPlayedForThePlayer(kBonusMovesLeft); },
     [](Play& p) { return p.levelDoneShowing(); }, 180, 2400},
};

void BM_LiveFrames(benchmark::State& state, const Live& live, Target target) {
    Output out(target);
    if (!out.ok()) return state.SkipWithError("no such SDL renderer here");
    Label::setMeasurer(
        [&out](const std::string& t, const std::string& f, float sz, float w) { return out.fonts.measure(t, f, sz, w); });
    Frames all;
    std::vector<std::vector<double>> runs;  // each run's frame times: the same frames, the move being seeded
    TimedRenderer timed(*out.renderer);
    for (auto _ : state) {
        Play play(live.level, true);
        Director* d = Director::getInstance();
        d->setRenderer(&timed);
        d->mainLoop(static_cast<float>(kFrameSeconds));  // the scene's textures are made before the move
        if (!play.board() || !live.act(play)) {
            state.SkipWithError("the move could not be played");
            break;
        }
        Frames f;
        // Until the board has been idle for a while (the last sparks fade), and
        // for 2.5 s at least (a reshuffle's animation leaves the board idle).
        int idle = 0;
        for (int frame = 0; frame < live.maxFrames && (idle < live.idleFrames || frame < 150); ++frame) {
            const auto t0 = std::chrono::steady_clock::now();
            // As a window's host runs a frame: the game's frames of this interval (more
            // while the bonus moves hurry), only the last one drawn.
            const int speed = d->getSpeed();
            d->setRenderer(nullptr);
            for (int k = 1; k < speed; ++k) d->mainLoop(static_cast<float>(kFrameSeconds));
            d->setRenderer(&timed);
            d->mainLoop(static_cast<float>(kFrameSeconds));
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const SdlRenderer::Stats& st = out.renderer->lastFrameStats();
            f.add(took, st);
            if (std::getenv("MEADOW_BENCH_FRAMES"))
                std::fprintf(
                    stderr,
                    "%s frame %d (x%d): %.2f ms (drawing %.2f ms), %zu draws, %zu switches, %zu triangles, %zu "
                    "uploads\n",
                    live.name, frame, speed, 1e3 * took, 1e3 * timed.seconds, st.drawCalls, st.textureSwitches,
                    st.triangles, st.uploads);
            MyTileMap* b = play.board();
            const bool over = !live.over || live.over(play);
            idle = over && b && b->phase() == MyTileMap::BoardPhase::Idle ? idle + 1 : 0;
        }
        state.SetIterationTime(f.worst());
        runs.push_back(f.seconds);
        all.seconds.insert(all.seconds.end(), f.seconds.begin(), f.seconds.end());
        all.maxDraws = std::max(all.maxDraws, f.maxDraws);
        all.maxSwitches = std::max(all.maxSwitches, f.maxSwitches);
        savePicture(*out.renderer, std::string(".") + live.name);
    }
    // A shared machine stops a frame now and then: each frame's cost is its
    // fastest of the runs, and the busiest frame the dearest of those.
    Frames steady;
    for (size_t i = 0; !runs.empty() && i < runs.front().size(); ++i) {
        double best = runs.front()[i];
        for (const auto& r : runs) best = i < r.size() ? std::min(best, r[i]) : best;
        steady.seconds.push_back(best);
    }
    state.counters["frames"] = static_cast<double>(steady.seconds.size());
    state.counters["median_ms"] = 1e3 * steady.median();
    state.counters["busiest_ms"] = 1e3 * steady.worst();
    state.counters["busiest_pct_of_16.67ms"] = 100.0 * steady.worst() / kFrameSeconds;
    state.counters["worst_seen_ms"] = 1e3 * all.worst();
    state.counters["max_draws"] = static_cast<double>(all.maxDraws);
    state.counters["max_switches"] = static_cast<double>(all.maxSwitches);
}

void registerLive() {
    for (const Live& live : kLive) {
        for (Target t : {Target::Software, Target::Gl}) {
            const std::string name =
                std::string("BM_LiveFrames/") + live.name + (t == Target::Software ? "/software" : "/gl");
            benchmark::RegisterBenchmark(name.c_str(), [&live, t](benchmark::State& s) { BM_LiveFrames(s, live, t); })
                ->UseManualTime()
                ->Iterations(5)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

BENCHMARK(BM_DrawPlayScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPlaySceneWithCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBusyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    registerLive();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
