// One director frame with 2,000 sprites, each running a three-step sequence,
// as a share of a 60 Hz frame (16.67 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/RenderQueue.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using namespace engine;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

class NullRenderer : public Renderer {
public:
    void render(const RenderQueue& q, const Size&) override { benchmark::DoNotOptimize(q.vertices().data()); }
};

void populate(Scene* scene, int count) {
    Texture2D* tex = Texture2D::create(std::vector<uint8_t>(64 * 64 * 4, 200), PixelFormat::RGBA8888, 64, 64, false);
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(static_cast<float>(i % 50) * 14.f, static_cast<float>(i / 50) * 30.f);
        scene->addChild(s, i % 7);
        // Long enough that every measured frame is mid-sequence.
        s->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(0.3, Vec2(10, 0)), ScaleTo::create(0.3, 1.2f), RotateBy::create(0.3, 45.f)})));
    }
}

void runFrames(benchmark::State& state, bool draw) {
    Director* d = Director::getInstance();
    d->reset();
    HeadlessHost host;
    NullRenderer renderer;
    d->setRenderer(draw ? &renderer : nullptr);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    populate(scene, static_cast<int>(state.range(0)));
    host.step(2);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) d->mainLoop(static_cast<float>(kFrameSeconds));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["pct_of_16.67ms"] = 100.0 * seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    d->setRenderer(nullptr);
    d->reset();
}

// Timers, actions and the pool: the headless frame.
void BM_DirectorFrame(benchmark::State& state) { runFrames(state, false); }

// The same plus visiting the scene into the draw queue that a backend would render.
void BM_DirectorFrameWithDrawQueue(benchmark::State& state) { runFrames(state, true); }

}  // namespace

BENCHMARK(BM_DirectorFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectorFrameWithDrawQueue)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
