// The level map's widget work as a share of a 60 Hz frame (16.67 ms): building
// the map from its layout data, a tap on a level, and one drag step of the
// scroll view. The map has 114 level buttons, each with a number label and a
// star bar, in a scroll view (343 widgets, each with its touch listener).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/LayoutDef.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// Every figure in this benchmark is given against this frame length, so changing it rescales all
// three results.
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kLevels = 114;

// Registers generated textures under the names levelMap asks for, so the map is built without any
// image files. Each buffer holds w * h * 4 bytes, as RGBA8888 needs.
void addArt() {
    auto tex = [](int w, int h) {
        return Texture2D::create(std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 200), PixelFormat::RGBA8888, w,
                                 h, false);
    };
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(tex(80, 80)), "bench_level.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(tex(60, 12)), "bench_stars.png");
    // 220 by 30 pixels hold ten cells of 22 by 30, the cell size levelMap gives the number labels,
    // one for each digit from '0'.
    TextureCache::getInstance()->addTexture("bench_digits.png", tex(220, 30));
}

LayoutDef levelMap() {
    LayoutWidgetDef panel(WidgetKind::Layout);
    panel.name = "Panel_1";
    panel.size = {720, 3000};
    for (int level = 1; level <= kLevels; ++level) {
        LayoutWidgetDef b(WidgetKind::Button);
        b.tag = level;
        b.button.normal = LayoutImage::frame("bench_level.png");
        // Level 56 lands at x = 120 + 120 * 1 = 240 and y = 100 + 25 * 56 = 1500. Level 114 ends
        // at y = 2950, still inside the 3000 high panel.
        b.position = {120.f + 120.f * (level % 5), 100.f + 25.f * level};
        // Touch is enabled on level 56 alone, the button that Stage finds by its tag and the tap
        // and drag benchmarks aim at.
        b.touchEnabled = level == 56;
        LayoutWidgetDef number(WidgetKind::TextAtlas);
        number.name = "LabelAtlas_1";
        number.atlas = {std::to_string(level), "bench_digits.png", 22, 30, '0'};
        LayoutWidgetDef stars(WidgetKind::LoadingBar);
        stars.tag = 2;
        stars.image = LayoutImage::frame("bench_stars.png");
        b.children = {number, stars};
        panel.children.push_back(b);
    }
    LayoutWidgetDef view(WidgetKind::ScrollView);
    view.name = "ScrollView_22";
    view.size = {720, 1280};
    view.scroll.innerSize = {720, 3000};
    view.children = {panel};
    LayoutWidgetDef root(WidgetKind::Layout);
    root.size = {720, 1280};
    root.children = {view};
    LayoutDef def;
    def.setRoot(root);
    return def;
}

template <class Fn>
void measure(benchmark::State& state, Fn fn) {
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) fn();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // 1000 iterations in 0.1 s are 0.1 ms each, which gives 0.6 percent of a frame.
    state.counters["pct_of_16.67ms"] = 100.0 * seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}

// The members host and def are initialised before the constructor's body runs. The body then
// registers the art before it builds the widgets that name it.
struct Stage {
    Stage() {
        Director::getInstance()->reset();
        addArt();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        host.step();
        root = ui::WidgetFromLayout(def);
        scene->addChild(root);
        // The cast is unchecked, so this name must stay on a ScrollView in levelMap.
        view = static_cast<ui::ScrollView*>(ui::seekWidgetByName(root, "ScrollView_22"));
        open = view->getChildByName("Panel_1")->getChildByTag(56);
        // Scrolling half way brings level 56, at the middle of the panel's height, into the 1280
        // high view, where a touch can reach it.
        view->jumpToPercentVertical(50);
        host.step();
    }
    ~Stage() { Director::getInstance()->reset(); }
    // (40, 40) is the centre of the 80 by 80 button picture, converted to the view coordinates
    // that the host's touches take.
    Vec2 openAt() const { return host.sceneToView(open->convertToWorldSpace(Vec2(40, 40))); }

    HeadlessHost host;
    LayoutDef def = levelMap();
    Scene* scene = nullptr;
    ui::Widget* root = nullptr;
    ui::ScrollView* view = nullptr;
    Node* open = nullptr;
};

void BM_BuildLevelMap(benchmark::State& state) {
    Stage s;
    measure(state, [&] {
        benchmark::DoNotOptimize(ui::WidgetFromLayout(s.def));
        // Draining in every iteration keeps released objects from piling up over the run, and its
        // cost counts towards the result.
        AutoreleasePool::instance().drain();
    });
}

void BM_TapOnALevel(benchmark::State& state) {
    Stage s;
    const Vec2 p = s.openAt();
    measure(state, [&] { s.host.tap(p); });
}

void BM_DragStep(benchmark::State& state) {
    Stage s;
    const Vec2 p = s.openAt();
    // The touch begins before the clock starts and ends after it stops, so only the moves are
    // timed.
    s.host.touchBegan(p);
    float dy = 0;
    measure(state, [&] {
        // dy climbs from 1 to 101, drops to 20 and climbs again, so no two moves in a row go to
        // the same point.
        dy = dy > 100 ? 20.f : dy + 1.f;  // stays past the drag threshold, inside the map
        s.host.touchMoved(p + Vec2(0, dy));
    });
    s.host.touchEnded(p);
}

}  // namespace

BENCHMARK(BM_BuildLevelMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TapOnALevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
