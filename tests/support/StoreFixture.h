#pragma once
// The store and the prop purchase panel with the generated art: the level map
// (wallet bar) of MapTest, a play scene on a small board of the test's own,
// lookups of pages, items and dialogs by tag, and a clean store, popup, result
// layer and price list around every test.
#include <functional>
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "MainGame.h"
#include "MyBuyPropLayer.h"
#include "MyLevelDone.h"
#include "MenuHelpers.h"
#include "MyStoreLayer.h"
#include "PlayerState.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "support/MapFixture.h"

namespace test {

class StoreTestBase : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        forgetPrices();
    }
    void TearDown() override {
        MyStoreLayer* s = store();
        if (s->getParent()) s->removeStore();
        s->removeAllChildrenWithCleanup(true);
        MyLevelDone* d = MyLevelDone::sharedMyLevelDone();
        if (d->getParent()) d->removeFromParentAndCleanup(true);
        d->removeAllChildrenWithCleanup(true);
        forgetPrices();
        engine::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        MapTest::TearDown();
    }
    static void forgetPrices() {
        delete theArr;
        theArr = nullptr;
    }

    static MyStoreLayer* store() { return MyStoreLayer::sharedMyStoreLayer(); }
    static MyLifeCornDiamond* wallet() { return MyLifeCornDiamond::sharedMyLifeCornDiamond(); }
    static engine::Node* page(int tag) { return store()->getChildByTag(tag); }
    static int stored(const char* key) { return PlayerState::readInt(key, -10); }
    static std::string text(const engine::LabelAtlas* label) { return label ? label->getString() : "(none)"; }

    // The first menu item with `tag` below `root` (depth first), or null.
    static engine::MenuItem* itemBelow(engine::Node* root, int tag) {
        if (!root) return nullptr;
        for (engine::Node* c : root->getChildren()) {
            if (auto* item = dynamic_cast<engine::MenuItem*>(c); item && item->getTag() == tag) return item;
            if (engine::MenuItem* found = itemBelow(c, tag)) return found;
        }
        return nullptr;
    }
    // Every node below `root` that passes `match`, depth first.
    static std::vector<engine::Node*> nodesBelow(engine::Node* root, const std::function<bool(engine::Node*)>& match) {
        std::vector<engine::Node*> out;
        if (!root) return out;
        for (engine::Node* c : root->getChildren()) {
            if (match(c)) out.push_back(c);
            for (engine::Node* n : nodesBelow(c, match)) out.push_back(n);
        }
        return out;
    }
    static engine::Sprite* spriteBelow(engine::Node* root, const std::string& frame) {
        auto found = nodesBelow(root, [&](engine::Node* n) {
            auto* s = dynamic_cast<engine::Sprite*>(n);
            return s && s->getDisplayName() == frame;
        });
        return found.empty() ? nullptr : static_cast<engine::Sprite*>(found.front());
    }
    // The success dialog over a store page (or over the panel), or null.
    static engine::Node* successDialogOn(engine::Node* parent) {
        for (engine::Node* c : parent->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getDisplayName() == "gmcgbg.png") return s;
        return nullptr;
    }
    // The question asked before a purchase or a give-up on `parent`, or null.
    static engine::Node* questionOn(engine::Node* parent) {
        return parent ? parent->getChildByTag(MenuHelpers::kAskDialogTag) : nullptr;
    }
    // Answers that question: yes (buy, give up) or no (cancel, keep playing).
    void answer(engine::Node* parent, bool yes) {
        engine::Node* q = questionOn(parent);
        ASSERT_NE(q, nullptr) << "no question was asked";
        press(itemBelow(q, yes ? MenuHelpers::kAskYesTag : MenuHelpers::kAskNoTag));
    }
    // A wallet bar item (heart, coin or diamond icon or plus button) by tag.
    static engine::MenuItem* walletItem(int tag) { return itemBelow(wallet()->getBar(), tag); }
    // Taps a node and lets the frame run.
    void press(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        tap(n);
        host.step();
    }

    // A play scene of level 1 on a 5 x 5 board of the test's own; the play layer.
    MainGame* playLevel(const std::string& goals = "[1, 20, 10, 10, 10, 10, 10, 1, 0]") {
        writeText("map1.tmx", mapText({".....", ".....", ".....", ".....", "....."}));
        writeText("tollgate.json", "{\"MyLevel1\": " + goals + "}");
        MyLevelNum = 1;
        engine::Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
        MainGame* game = mainGameLayerGoal;
        host.advance(3.0);  // the goal banner comes and goes
        return game;
    }
    static MainGame* runningPlayLayer() {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<MainGame*>(s->getChildren()[0]) : nullptr;
    }
    static MyLevel* runningMap() {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<MyLevel*>(s->getChildren()[0]) : nullptr;
    }
};

}  // namespace test
