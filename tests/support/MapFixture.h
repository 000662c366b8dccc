#pragma once
// The level map with the generated layouts and art: a fresh store, a private
// assets directory searched first (for the test's own "tollgate.json" and
// boards), then the generated assets and the shipped levels. Opens the map
// scene, finds its buttons and touches them through the real dispatcher.
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "MyGoalSchedule.h"
#include "MyLevel.h"
#include "MyLifeCornDiamond.h"
#include "MyPopUp.h"
#include "PlayerState.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/ui/UI.h"
#include "support/PlayFixture.h"

namespace test {

class MapTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        generated = std::string(MEADOW_BINARY_DIR) + "/assets";
        ASSERT_TRUE(engine::FileUtils::instance().isFileExist(generated + "/NewUI_1.json"))
            << "the build generates the map layouts";
        engine::FileUtils::instance().setSearchPaths(
            {assets.path(), generated, std::string(MEADOW_SOURCE_DIR) + "/assets"});
        MyGoalSchedule::stop();
    }
    void TearDown() override {
        MyPopUp* popup = MyPopUp::shareMyPopUp();
        if (popup->getParent()) popup->removePopUpLayerFromParent();
        popup->removeAllChildrenWithCleanup(true);
        MyGoalSchedule::stop();
        GameTest::TearDown();
    }

    // Replaces the running scene with a new map and lets its scroll land.
    MyLevel* openMap() {
        engine::Director::getInstance()->replaceScene(MyLevel::createScene());
        host.step();
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        map = s && !s->getChildren().empty() ? dynamic_cast<MyLevel*>(s->getChildren()[0]) : nullptr;
        host.step();
        return map;
    }

    // Back to a fresh installation.
    static void clearStore() {
        engine::KeyValueStore& store = engine::KeyValueStore::shared();
        for (const engine::KeyValueStore::Entry& e : store.entries()) store.removeKey(e.key);
        store.flush();
    }

    // Stars for levels first..last (the value the board stores for a finished level).
    static void passLevels(int first, int last, float star = 50.f) {
        for (int i = first; i <= last; ++i) PlayerState::writeFloat(PlayerState::KeyName<32>("MyLevel%dStar", i), star);
    }

    // The open-level buttons ("Button_1" of each "NewBtn_1") by level.
    std::vector<engine::ui::Widget*> openButtons() const {
        std::vector<engine::ui::Widget*> out;
        if (!map || !map->panel) return out;
        for (engine::Node* c : map->panel->getChildren())
            if (c->getName() == "NewBtn_1")
                if (engine::ui::Widget* b = engine::ui::seekWidgetByName(c, "Button_1")) out.push_back(b);
        return out;
    }
    engine::ui::Widget* openButton(int level) const {
        for (engine::ui::Widget* b : openButtons())
            if (b->getTag() == level) return b;
        return nullptr;
    }
    // The "Button_1" of the level bar after `level`.
    engine::ui::Widget* barButton(int level) const {
        engine::Node* bar = map && map->panel ? map->panel->getChildByTag(level * MyLevel::kLevelBarTagFactor) : nullptr;
        return bar ? engine::ui::seekWidgetByName(bar, "Button_1") : nullptr;
    }
    static engine::ui::Widget* child(engine::Node* n, const char* name) {
        return n ? engine::ui::seekWidgetByName(n, name) : nullptr;
    }

    // A node's content box in scene coordinates.
    static engine::Rect sceneBox(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return n->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, s.width, s.height));
    }
    engine::Vec2 centreInView(const engine::Node* n) const {
        const engine::Rect r = sceneBox(n);
        return host.sceneToView(engine::Vec2(r.midX(), r.midY()));
    }
    void tap(const engine::Node* n) { host.tap(centreInView(n)); }

    // The part of the screen the map shows between the bottom edge and the wallet bar.
    engine::Rect mapWindow() const {
        const engine::Size v = engine::Director::getInstance()->getVisibleSize();
        const engine::Sprite* bar = MyLifeCornDiamond::sharedMyLifeCornDiamond()->getBar();
        const float top = bar ? sceneBox(bar).minY() : v.height;
        return engine::Rect(0, 0, v.width, top);
    }
    static bool inside(const engine::Rect& outer, const engine::Rect& r) {
        return r.minX() >= outer.minX() && r.maxX() <= outer.maxX() && r.minY() >= outer.minY() &&
               r.maxY() <= outer.maxY();
    }

    std::string generated;
    MyLevel* map = nullptr;
};

}  // namespace test
