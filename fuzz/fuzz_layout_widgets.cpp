// Builds widgets from whatever layout the reader accepts, puts them on stage,
// draws a frame and taps and drags across them: bad layouts may log, never crash.
// Seeds: the reader's own, tests/fixtures/fuzz/fuzz_layout/.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/LayoutDef.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/UI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::HeadlessHost* host = [] {
        engine::setLogSink([](const std::string&) {});
        return new engine::HeadlessHost();
    }();

    engine::LayoutDef def;
    if (!def.loadFromString(std::string(reinterpret_cast<const char*>(data), size), "fuzz")) return 0;
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    host->step();
    if (engine::ui::Widget* root = engine::ui::WidgetFromLayout(def)) {
        scene->addChild(root);
        if (auto* view = dynamic_cast<engine::ui::ScrollView*>(engine::ui::seekWidgetByName(root, def.root().name)))
            view->scrollToPercentVertical(50, 0.1f, true);
        director->buildRenderQueue();
        const float x = static_cast<float>(size % 720), y = static_cast<float>((size * 7) % 1280);
        host->tap(engine::Vec2(x, y));
        host->drag(engine::Vec2(x, y), engine::Vec2(720 - x, 1280 - y), 3);
        host->step(10);
    }
    director->reset();
    return 0;
}
