// The level map's layouts: the scrolling map with its 114 level buttons, the
// open-level button and the level bar.
#include <string>

#include "Generate.h"
#include "Inventory.h"
#include "MapPlan.h"
#include "engine/LayoutDef.h"
#include "engine/Log.h"

namespace assetgen {

namespace {

using engine::LayoutDef;
using engine::LayoutImage;
using engine::LayoutWidgetDef;
using engine::Size;
using engine::Vec2;
using engine::WidgetKind;

constexpr float kB = kLevelButtonSize;

LayoutWidgetDef image(const std::string& name, const std::string& file, Vec2 pos, Size size) {
    LayoutWidgetDef w(WidgetKind::ImageView);
    w.name = name;
    w.image = LayoutImage::file(file);
    w.position = pos;
    w.size = size;
    return w;
}

LayoutWidgetDef levelNumber(const std::string& name, int level, Vec2 pos) {
    LayoutWidgetDef w(WidgetKind::TextAtlas);
    w.name = name;
    w.atlas.text = std::to_string(level);
    w.atlas.charMap = "MySpNum.png";
    w.atlas.itemWidth = 16;
    w.atlas.itemHeight = 23;
    w.atlas.startChar = '0';
    w.position = pos;
    w.size = Size(16.f * w.atlas.text.size(), 23.f);
    return w;
}

LayoutWidgetDef starBar(const std::string& name, int tag, Vec2 pos) {
    LayoutWidgetDef w(WidgetKind::LoadingBar);
    w.name = name;
    w.tag = tag;
    w.image = LayoutImage::file("mapLevelBar.png");
    w.bar.percent = 0.f;
    w.position = pos;
    w.size = Size(76.f, 16.f);
    return w;
}

// NewUI_1.json: the map. The slices are image views at the bottom of
// "Panel_1", "1024_0.png" lowest; the level buttons stand on the painted path.
// The scroll view is anchored at its top-right corner: the map sets its size to
// the screen and its position to the same (width, height) pair.
LayoutDef mapLayout() {
    const float W = float(kMapSliceWidth), H = float(kMapSlices * kMapSliceHeight);
    LayoutWidgetDef root(WidgetKind::Layout);
    root.name = "NewUI_1";
    root.size = Size(W, 1280.f);

    LayoutWidgetDef scroll(WidgetKind::ScrollView);
    scroll.name = "ScrollView_22";
    scroll.anchor = Vec2(1.f, 1.f);
    scroll.position = Vec2(W, 1280.f);
    scroll.size = Size(W, 1280.f);
    scroll.scroll.direction = engine::ScrollDirection::Vertical;
    scroll.scroll.innerSize = Size(W, H);
    scroll.scroll.bounce = true;

    LayoutWidgetDef panel(WidgetKind::Layout);
    panel.name = "Panel_1";
    panel.size = Size(W, H);
    for (int k = 0; k < kMapSlices; ++k) {
        LayoutWidgetDef slice = image("MapSlice_" + std::to_string(k), "1024_" + std::to_string(k) + ".png",
                                      Vec2(0.f, float(k * kMapSliceHeight)), Size(W, float(kMapSliceHeight)));
        slice.anchor = Vec2(0.f, 0.f);
        panel.children.push_back(slice);
    }
    const MapPlan& plan = mapPlan();
    {
        LayoutWidgetDef start = image("MapStart", "mapStart.png", plan.levels.front() - Vec2(0.f, kMapStartBelow),
                                      Size(float(kMapStartWidth), float(kMapStartHeight)));
        start.anchor = Vec2(0.5f, 0.5f);
        start.zOrder = 1;
        panel.children.push_back(start);
    }
    for (int n = 1; n <= kLevelCount; ++n) {
        LayoutWidgetDef b(WidgetKind::Button);
        b.name = "Level_" + std::to_string(n);
        b.tag = n;
        b.anchor = Vec2(0.f, 0.f);
        b.position = plan.levels[n - 1] - Vec2(kB / 2, kB / 2);
        b.size = Size(kB, kB);
        b.zOrder = 5;
        b.button.normal = LayoutImage::file("mapLevelOpen.png");
        b.button.pressed = LayoutImage::file("mapLevelOpenDown.png");
        b.button.disabled = LayoutImage::file("mapLevelLocked.png");
        b.children.push_back(levelNumber("LabelAtlas_1", n, Vec2(kB / 2, kB * 0.56f)));
        b.children.push_back(starBar("ProgressBar_2", 2, Vec2(kB / 2, 14.f)));
        panel.children.push_back(b);
    }
    scroll.children.push_back(panel);
    root.children.push_back(scroll);
    LayoutDef def;
    def.setRoot(root);
    return def;
}

// NewBtn_1.json: an open level, the size of a map button, anchored at its
// lower-left corner like the button it replaces.
LayoutDef openLevelLayout() {
    LayoutWidgetDef root(WidgetKind::Layout);
    root.name = "NewBtn_1";
    root.size = Size(kB, kB);
    LayoutWidgetDef b(WidgetKind::Button);
    b.name = "Button_1";
    b.position = Vec2(kB / 2, kB / 2);
    b.size = Size(kB, kB);
    b.button.normal = LayoutImage::file("mapLevelOpen.png");
    b.button.pressed = LayoutImage::file("mapLevelOpenDown.png");
    b.button.disabled = LayoutImage::file("mapLevelLocked.png");
    b.children.push_back(starBar("ProgressBar_1", -1, Vec2(kB / 2, 14.f)));
    LayoutWidgetDef next = image("Image_1", "mapLevelNext.png", Vec2(kB / 2, kB + 22.f), Size(64.f, 64.f));
    next.visible = false;
    b.children.push_back(next);
    b.children.push_back(levelNumber("AtlasLabel_4", 1, Vec2(kB / 2, kB * 0.56f)));
    root.children.push_back(b);
    LayoutDef def;
    def.setRoot(root);
    return def;
}

// NewPass_1.json: the bar after levels 19, 39, 59, 79 and 99. Closed it shows
// its dim picture (a locked gate); open, the gate frame with its doors swung
// aside and flowers at its foot.
LayoutDef levelBarLayout() {
    LayoutWidgetDef root(WidgetKind::Layout);
    root.name = "NewPass_1";
    root.size = Size(kGateWidth, kGateHeight);
    LayoutWidgetDef b(WidgetKind::Button);
    b.name = "Button_1";
    b.position = Vec2(kGateWidth / 2, kGateHeight / 2);
    b.size = Size(kGateWidth, kGateHeight);
    b.button.normal = LayoutImage::file("mapGate.png");
    b.button.pressed = LayoutImage::file("mapGateLocked.png");
    b.button.disabled = LayoutImage::file("mapGateLocked.png");
    LayoutWidgetDef left = image("ImageView_1", "mapGateDoorLeft.png", Vec2(18.f, 50.f), Size(44.f, 84.f));
    LayoutWidgetDef right = image("ImageView_2", "mapGateDoorRight.png", Vec2(kGateWidth - 18.f, 50.f), Size(44.f, 84.f));
    LayoutWidgetDef bloom = image("ImageView_3", "mapGateBloom.png", Vec2(kGateWidth / 2, 22.f), Size(150.f, 60.f));
    for (auto* w : {&left, &right, &bloom}) {
        w->visible = false;
        b.children.push_back(*w);
    }
    root.children.push_back(b);
    LayoutDef def;
    def.setRoot(root);
    return def;
}

}  // namespace

bool writeLayouts(const std::string& dir) {
    const std::pair<const char*, LayoutDef> layouts[] = {
        {"NewUI_1.json", mapLayout()}, {"NewBtn_1.json", openLevelLayout()}, {"NewPass_1.json", levelBarLayout()}};
    for (const auto& l : layouts) {
        if (!l.second.save(dir + "/" + l.first)) {
            engine::log("assetgen: cannot write %s", l.first);
            return false;
        }
    }
    return true;
}

}  // namespace assetgen
