/*
 * Turns layout definitions into widget trees and checks the result against the definition that
 * went in. Definitions are built in memory and handed to WidgetFromLayout, or come from a JSON
 * file through loadLayout; both return the root widget, or null when nothing could be loaded.
 * Images are registered before a build, since a missing one costs a log line and several tests
 * count those lines with a LogCapture opened before the build. Some tests then put the tree on the
 * scene and send touches through host, so that a loaded widget is also shown to work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// FileUtils is one shared instance, so a search path added by a test would stay for the tests that
// run after it. The fixture takes a copy of the list before each test and puts it back afterwards.
class LayoutLoaderTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_savedPaths = FileUtils::instance().searchPaths();
    }
    void TearDown() override {
        FileUtils::instance().setSearchPaths(m_savedPaths);
        UiTest::TearDown();
    }
    static LayoutDef layoutOf(LayoutWidgetDef root) {
        LayoutDef def;
        def.setRoot(std::move(root));
        return def;
    }

private:
    std::vector<std::string> m_savedPaths;
};

LayoutWidgetDef named(WidgetKind kind, const std::string& name, int tag = -1) {
    LayoutWidgetDef w(kind);
    w.name = name;
    w.tag = tag;
    return w;
}

// Gives widget number `i` common fields that differ from every default and from the others'.
void setCommonFields(LayoutWidgetDef& w, int i) {
    // For i = 2 this gives position (12, 22), anchor (0.2, 0.1), scales 1.5 and 1.75, rotation 14,
    // visible and bright both true, and z order 1.
    w.position = {10.f + i, 20.f + i};
    w.anchor = {0.1f * i, 0.05f * i};
    w.scaleX = 1.f + 0.25f * i;
    w.scaleY = 2.f - 0.125f * i;
    w.rotation = 7.f * i;
    // The periods 2 and 3 keep the two flags from moving together: i from 0 to 3 already gives all
    // four pairings of visible and bright.
    w.visible = i % 2 == 0;
    w.bright = i % 3 != 0;
    // Flipped, not set, so the value differs from the starting one without this helper knowing it;
    // a second call on the same definition would flip it back.
    w.touchEnabled = !w.touchEnabled;
    w.zOrder = 3 - i;
}

// The common fields and the kind word of every widget, and the children in document order.
void expectCommonFields(const LayoutWidgetDef& def, Widget* w, const std::string& path) {
    // The trace gives the path from the root, such as root/scroll/btn, because the function calls
    // itself for the children and a bare line number would not tell which widget failed. A failed
    // ASSERT leaves this call alone: the widget's remaining checks and its subtree are skipped,
    // and the caller goes on with the next sibling.
    SCOPED_TRACE(path);
    ASSERT_NE(w, nullptr);
    // Indexed by the numeric value of the kind, so the words have to stay in the order of
    // WidgetKind, and a new kind needs its word here.
    static const char* const kinds[] = {"layout", "scrollview", "button", "imageview", "loadingbar", "textatlas"};
    EXPECT_STREQ(w->kind(), kinds[static_cast<int>(def.kind)]);
    EXPECT_EQ(w->getName(), def.name);
    EXPECT_EQ(w->getTag(), def.tag);
    EXPECT_EQ(w->getPosition(), def.position);
    EXPECT_EQ(w->getAnchorPoint(), def.anchor);
    EXPECT_EQ(w->getScaleX(), def.scaleX);
    EXPECT_EQ(w->getScaleY(), def.scaleY);
    EXPECT_EQ(w->getRotation(), def.rotation);
    EXPECT_EQ(w->isVisible(), def.visible);
    EXPECT_EQ(w->isBright(), def.bright);
    EXPECT_EQ(w->isTouchEnabled(), def.touchEnabled);
    EXPECT_EQ(w->getLocalZOrder(), def.zOrder);
    // A zero size means the definition names none. An image widget then takes its picture's size,
    // which the calling test checks itself.
    if (def.size != Size()) {
        EXPECT_EQ(w->getContentSize(), def.size);
    }
    const std::vector<Node*>& children = w->getChildren();  // not drawn yet: in the order added
    // Equal counts are needed before the loop, which uses one index for both lists. A child that
    // isn't a Widget casts to null and fails the first check of its own call. For a scroll view,
    // getChildren gives the children of the inner container.
    ASSERT_EQ(children.size(), def.children.size());
    for (size_t i = 0; i < children.size(); ++i)
        expectCommonFields(def.children[i], dynamic_cast<Widget*>(children[i]), path + "/" + def.children[i].name);
}

TEST_F(LayoutLoaderTest, AppliesEveryFieldOfEveryKind) {
    addFrame("bg.png", 8, 8);
    addFrame("n.png", 40, 20);
    addFrame("p.png", 40, 20);
    addFrame("d.png", 40, 20);
    addFrame("barf.png", 80, 10);
    addImageFile("pic.png", 30, 12);
    addImageFile("digits.png", 160, 25);

    LayoutWidgetDef root = named(WidgetKind::Layout, "root", 1);
    root.size = {720, 1280};
    root.panel.hasBackgroundColor = true;
    root.panel.backgroundColor = Color4B(10, 20, 30, 40);
    root.panel.backgroundImage = LayoutImage::frame("bg.png");
    root.panel.clipping = true;

    LayoutWidgetDef scroll = named(WidgetKind::ScrollView, "scroll", 2);
    scroll.size = {400, 300};
    scroll.scroll.direction = ScrollDirection::Horizontal;
    scroll.scroll.innerSize = {2000, 300};
    scroll.scroll.bounce = true;

    LayoutWidgetDef button = named(WidgetKind::Button, "btn", 3);  // no size: the normal image's
    button.button.normal = LayoutImage::frame("n.png");
    button.button.pressed = LayoutImage::frame("p.png");
    button.button.disabled = LayoutImage::frame("d.png");
    button.button.title = "Go";
    button.button.titleFontSize = 33;
    button.button.titleColor = Color3B(1, 2, 3);

    LayoutWidgetDef image = named(WidgetKind::ImageView, "img", 4);  // no size: the image's
    image.image = LayoutImage::file("pic.png");

    LayoutWidgetDef bar = named(WidgetKind::LoadingBar, "bar", 5);
    bar.size = {80, 10};
    bar.image = LayoutImage::frame("barf.png");
    bar.bar.percent = 42;
    bar.bar.direction = BarDirection::RightToLeft;

    LayoutWidgetDef atlas = named(WidgetKind::TextAtlas, "num", 6);
    atlas.atlas.text = "907";
    atlas.atlas.charMap = "digits.png";
    atlas.atlas.itemWidth = 16;
    atlas.atlas.itemHeight = 25;
    atlas.atlas.startChar = '/';

    scroll.children = {button};
    root.children = {scroll, image, bar, atlas, named(WidgetKind::Layout, "plain")};
    int i = 0;
    for (LayoutWidgetDef* w : {&root, &scroll, &root.children[0].children[0]}) setCommonFields(*w, i++);
    // These four siblings get i = 3 to 6 and so the z orders 0, -1, -2 and -3. That runs against
    // document order, so the child check in expectCommonFields would fail if the loader added them
    // by z.
    for (size_t c = 1; c < root.children.size(); ++c) setCommonFields(root.children[c], i++);
    scroll.children.clear();  // only the copy inside root is used from here on

    test::LogCapture logs;
    const LayoutDef def = layoutOf(root);
    Widget* built = WidgetFromLayout(def);
    EXPECT_TRUE(logs.empty());
    expectCommonFields(def.root(), built, "root");

    auto* panel = dynamic_cast<Layout*>(built);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->hasBackgroundColor());
    EXPECT_EQ(panel->getBackgroundColor(), Color4B(10, 20, 30, 40));
    EXPECT_EQ(panel->getBackgroundImage(), LayoutImage::frame("bg.png"));
    EXPECT_EQ(panel->getDisplayName(), "bg.png");
    EXPECT_TRUE(panel->isClippingEnabled());

    auto* sv = dynamic_cast<ScrollView*>(seekWidgetByName(built, "scroll"));
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->getDirection(), ScrollDirection::Horizontal);
    EXPECT_EQ(sv->getInnerContainerSize(), Size(2000, 300));
    EXPECT_TRUE(sv->isBounceEnabled());
    // The scroll view's definition above doesn't ask for clipping; the widget has to clip all the
    // same, or scrolled content would show outside it.
    EXPECT_TRUE(sv->isClippingEnabled());

    auto* b = dynamic_cast<Button*>(seekWidgetByName(built, "btn"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getParent(), sv->getInnerContainer());
    EXPECT_EQ(b->getNormalImage(), LayoutImage::frame("n.png"));
    EXPECT_EQ(b->getPressedImage(), LayoutImage::frame("p.png"));
    EXPECT_EQ(b->getDisabledImage(), LayoutImage::frame("d.png"));
    EXPECT_EQ(b->getContentSize(), Size(40, 20));
    EXPECT_EQ(b->getTitleText(), "Go");
    EXPECT_EQ(b->getTitleFontSize(), 33);
    ASSERT_NE(b->getTitleLabel(), nullptr);
    EXPECT_EQ(b->getTitleLabel()->getFontSize(), 33);
    EXPECT_EQ(b->getTitleColor(), Color3B(1, 2, 3));

    auto* img = dynamic_cast<ImageView*>(seekWidgetByName(built, "img"));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getImage(), LayoutImage::file("pic.png"));
    EXPECT_EQ(img->getDisplayName(), "pic.png");
    EXPECT_EQ(img->getContentSize(), Size(30, 12));

    auto* lb = dynamic_cast<LoadingBar*>(seekWidgetByName(built, "bar"));
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(lb->getImage(), LayoutImage::frame("barf.png"));
    EXPECT_EQ(lb->getPercent(), 42);
    EXPECT_EQ(lb->getDirection(), BarDirection::RightToLeft);

    auto* ta = dynamic_cast<TextAtlas*>(seekWidgetByName(built, "num"));
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(ta->getString(), "907");
    EXPECT_EQ(ta->getCharMapFile(), "digits.png");
    EXPECT_EQ(ta->getItemWidth(), 16);
    EXPECT_EQ(ta->getItemHeight(), 25);
    EXPECT_EQ(ta->getStartChar(), '/');
    ASSERT_NE(ta->getLabel(), nullptr);
    EXPECT_EQ(ta->getLabel()->getStartChar(), '/');
    // Three characters of 16 × 25 in one row: 3 × 16 = 48.
    EXPECT_EQ(ta->getContentSize(), Size(48, 25));
}

TEST_F(LayoutLoaderTest, FileLoadsThroughTheSearchPathsAndFindsByName) {
    // The layout is found by its bare file name through this extra path; TearDown takes the path
    // out again.
    FileUtils::instance().addSearchPath(std::string(MEADOW_SOURCE_DIR) + "/tests/fixtures/layout", true);
    addFrame("levelOpen00.png", 96, 96);
    addFrame("levelOpen01.png", 96, 96);
    addFrame("levelStars.png", 80, 16);
    addFrame("levelNext.png", 30, 30);
    addImageFile("LevelNum.png", 220, 30);
    test::LogCapture logs;
    Widget* root = loadLayout("level_button.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(root->getName(), "LevelButton");

    Widget* button = seekWidgetByName(root, "Button_1");
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->kind(), "button");
    EXPECT_EQ(button->getDisplayName(), "levelOpen00.png");
    EXPECT_TRUE(button->isTouchEnabled());
    auto* bar = dynamic_cast<LoadingBar*>(seekWidgetByName(root, "ProgressBar_1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 0);
    EXPECT_EQ(bar->getParent(), button);
    Widget* marker = seekWidgetByName(root, "Image_1");
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->isVisible());
    EXPECT_EQ(marker->getContentSize(), Size(30, 30));
    auto* number = dynamic_cast<TextAtlas*>(seekWidgetByName(root, "AtlasLabel_4"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "1");
    EXPECT_EQ(number->getContentSize(), Size(22, 30));

    // On stage, a tap on the button reaches it.
    scene->addChild(root);
    record(button);
    host.tap(at(button));
    EXPECT_EQ(events, (std::vector<std::string>{"Button_1:began", "Button_1:ended"}));
}

TEST_F(LayoutLoaderTest, MissingImagesLoadWithOneLogLineEach) {
    LayoutWidgetDef root = named(WidgetKind::Layout, "root");
    root.size = {720, 1280};
    root.panel.backgroundImage = LayoutImage::file("map/nowhere.png");
    LayoutWidgetDef button = named(WidgetKind::Button, "Button_1");
    // A size is given because a picture that can't be found has none to lend. The touch area then
    // comes from these 96 × 96 points.
    button.size = {96, 96};
    button.position = {200, 200};
    button.button.normal = LayoutImage::frame("noSuchFrame.png");
    LayoutWidgetDef image = named(WidgetKind::ImageView, "Image_1");
    image.size = {30, 30};
    image.image = LayoutImage::file("noSuchFile.png");
    LayoutWidgetDef atlas = named(WidgetKind::TextAtlas, "LabelAtlas_1");
    atlas.atlas.text = "12";
    atlas.atlas.charMap = "noSuchMap.png";
    atlas.atlas.itemWidth = 22;
    atlas.atlas.itemHeight = 30;
    root.children = {button, image, atlas};

    test::LogCapture logs;
    Widget* built = WidgetFromLayout(layoutOf(root));
    ASSERT_NE(built, nullptr);
    // The total rules out extra lines; the counts by name rule out one image logged twice while
    // another goes unreported.
    EXPECT_EQ(logs.lines().size(), 4u);
    for (const char* name : {"map/nowhere.png", "noSuchFrame.png", "noSuchFile.png", "noSuchMap.png"})
        EXPECT_EQ(logs.count(name), 1u) << name;
    EXPECT_EQ(logs.count("Button_1"), 1u) << "the line names the widget";

    // The widgets keep their sizes and work.
    Widget* b = seekWidgetByName(built, "Button_1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getContentSize(), Size(96, 96));
    EXPECT_EQ(b->getDisplayName(), "noSuchFrame.png");
    EXPECT_EQ(seekWidgetByName(built, "Image_1")->getContentSize(), Size(30, 30));
    // No atlas is loaded, yet the size still follows the text: 2 characters × 22 = 44 wide, 30
    // high.
    EXPECT_EQ(seekWidgetByName(built, "LabelAtlas_1")->getContentSize(), Size(44, 30));
    scene->addChild(built);
    record(b);
    host.tap(at(200, 200));
    EXPECT_EQ(events, (std::vector<std::string>{"Button_1:began", "Button_1:ended"}));
    drawFrame();  // nothing to draw, nothing to trip over
}

// Two ways to end up with nothing: a file that can't be found, and a definition whose own loading
// failed.
TEST_F(LayoutLoaderTest, NothingLoadedGivesNullAndOneLine) {
    test::LogCapture logs;
    EXPECT_EQ(loadLayout("no_such_layout.json"), nullptr);
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("no_such_layout.json"), 1u);

    logs.clear();
    LayoutDef broken;
    EXPECT_FALSE(broken.loadFromString(R"({"version": 1, "root": {"type": "Slider"}})", "broken.json"));
    // Drops what the failed parse logged, so the count below covers WidgetFromLayout alone.
    logs.clear();
    EXPECT_EQ(WidgetFromLayout(broken), nullptr);
    EXPECT_EQ(logs.lines().size(), 1u);
}

// The level map in miniature, the way the game drives it: a file written by the
// asset tools, loaded, looked up by name and tag, dimmed, one level opened, the
// view scrolled to it, and the level tapped.
TEST_F(LayoutLoaderTest, LevelMapFromFileToTap) {
    constexpr int kLevels = 114;
    constexpr float kInnerHeight = 3000;
    addFrame("level.png", 80, 80);
    addFrame("stars.png", 60, 12);
    addImageFile("LevelNum.png", 220, 30);

    LayoutWidgetDef panel = named(WidgetKind::Layout, "Panel_1");
    panel.size = {720, kInnerHeight};
    for (int level = 1; level <= kLevels; ++level) {
        LayoutWidgetDef b = named(WidgetKind::Button, "", level);
        b.button.normal = LayoutImage::frame("level.png");
        // x cycles through five columns 120 apart and a column repeats every 125 points of height,
        // so the 80 × 80 buttons never overlap and a tap meets one at most. Level 56 lands at x =
        // 120 + 120 × 1 = 240 and y = 100 + 1400 = 1500.
        b.position = {120.f + 120.f * (level % 5), 100.f + 25.f * level};
        LayoutWidgetDef number = named(WidgetKind::TextAtlas, "LabelAtlas_1");
        number.atlas = {std::to_string(level), "LevelNum.png", 22, 30, '0'};
        // This tag repeats under each level and equals level 2's own tag, which the search check
        // below relies on.
        LayoutWidgetDef stars = named(WidgetKind::LoadingBar, "", 2);
        stars.image = LayoutImage::frame("stars.png");
        b.children = {number, stars};
        panel.children.push_back(b);
    }
    LayoutWidgetDef view = named(WidgetKind::ScrollView, "ScrollView_22");
    view.size = {720, 1280};
    view.scroll.innerSize = {720, kInnerHeight};
    view.children = {panel};
    LayoutWidgetDef map = named(WidgetKind::Layout, "map");
    map.size = {720, 1280};
    map.children = {view};
    test::TempDir dir;
    ASSERT_TRUE(layoutOf(map).save(dir.file("NewUI_1.json")));

    Widget* root = loadLayout(dir.file("NewUI_1.json"));
    ASSERT_NE(root, nullptr);
    scene->addChild(root, 3);
    auto* scroll = dynamic_cast<ScrollView*>(seekWidgetByName(root, "ScrollView_22"));
    ASSERT_NE(scroll, nullptr);
    Node* levels = scroll->getChildByName("Panel_1");
    ASSERT_NE(levels, nullptr);

    // The panel's own children by tag: a deep search for tag 2 would find level 1's stars first.
    EXPECT_STREQ(seekWidgetByTag(levels, 2)->kind(), "loadingbar");
    for (int level = 1; level <= kLevels; ++level) {
        auto* b = dynamic_cast<Button*>(levels->getChildByTag(level));
        ASSERT_NE(b, nullptr) << level;
        b->setBright(false);
        b->setTouchEnabled(false);
        auto* number = dynamic_cast<TextAtlas*>(seekWidgetByName(b, "LabelAtlas_1"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), std::to_string(level));
        ASSERT_NE(dynamic_cast<LoadingBar*>(b->getChildByTag(2)), nullptr);
    }
    const int latest = 56;
    auto* open = static_cast<Button*>(levels->getChildByTag(latest));
    open->setBright(true);
    open->setTouchEnabled(true);
    std::vector<int> chosen;
    // A press can also end as canceled, when a drag takes it over; counting Ended alone keeps such
    // a press from choosing a level.
    open->addTouchEventListener([&](Widget* sender, TouchEventType type) {
        if (type == TouchEventType::Ended) chosen.push_back(sender->getTag());
    });

    // 100 × 1500 / 3000 = 50 percent. The 0.005 s are shorter than one frame, so the single step
    // below completes the scroll.
    scroll->scrollToPercentVertical(100.f * open->getPositionY() / scroll->getInnerContainerSize().height, 0.005f,
                                    false);
    host.step();
    const float y = open->getPositionY();  // 1500: halfway up the container, so the formula centres it
    EXPECT_FLOAT_EQ(scroll->getInnerContainerPosition().y, (1280 - kInnerHeight) * (1 - y / kInnerHeight));
    // (40, 40) is the centre of the 80 × 80 button. The container stands at (1280 - 3000) × 0.5 =
    // -860, so the button shows at 1500 - 860 = 640, half of the view's 1280.
    EXPECT_NEAR(open->convertToWorldSpace(Vec2(40, 40)).y, 640, 1e-2);

    host.tap(at(open));
    EXPECT_EQ(chosen, std::vector<int>{latest});
    // A dim, untouchable level lets the tap through to the map, which does not move for a tap.
    const Vec2 before = scroll->getInnerContainerPosition();
    // Level 55 lies at 1475 - 860 = 615 on the screen, so the tap falls inside the view.
    host.tap(at(levels->getChildByTag(latest - 1)));
    EXPECT_EQ(chosen, std::vector<int>{latest});
    EXPECT_EQ(scroll->getInnerContainerPosition(), before);
    // A drag that starts on the open level scrolls the map and chooses nothing.
    host.drag(at(open), at(open) + Vec2(0, 200), 4);
    // Touch points count y downward, so adding 200 pulls the content down: from -860 to -1060,
    // well short of the limit 1280 - 3000 = -1720.
    EXPECT_EQ(scroll->getInnerContainerPosition().y, before.y - 200);
    EXPECT_EQ(chosen, std::vector<int>{latest});
}

}  // namespace
