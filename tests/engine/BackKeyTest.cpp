// The platform's Back key: a tap on the button a player would reach for, the
// top dialog's close before the scene's own options, through the real dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Menu.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class BackKeyTest : public test::EngineTest {
protected:
    // A button at (x, y) on `parent` at z that logs its name when pressed.
    MenuItemSprite* button(Node* parent, int z, const std::string& name, Node::BackRole role, float x, float y) {
        MenuItemSprite* item = MenuItemSprite::create(sprite(60, 60), nullptr, [this, name](Ref*) { pressed.push_back(name); });
        item->setBackRole(role);
        Menu* menu = Menu::create({item});
        menu->setPosition(x, y);
        parent->addChild(menu, z);
        return item;
    }
    bool back() { return Director::getInstance()->getEventDispatcher()->pressBack(); }
    std::vector<std::string> pressed;
};

TEST_F(BackKeyTest, TheTopDialogsCloseComesBeforeTheScenesOwnButton) {
    button(scene, 1, "options", Node::BackRole::SceneButton, 650, 1200);
    Node* lower = Node::create();
    Node* upper = Node::create();
    scene->addChild(lower, 5);
    scene->addChild(upper, 6);
    button(lower, 0, "lower close", Node::BackRole::ClosesDialog, 360, 300);
    button(upper, 0, "upper close", Node::BackRole::ClosesDialog, 360, 900);
    // Drawn above both dialogs, as the play scene's options button is: still not first.
    button(scene, 30, "top options", Node::BackRole::SceneButton, 60, 1200);

    EXPECT_TRUE(back());
    upper->removeFromParent();
    EXPECT_TRUE(back());
    lower->removeFromParent();
    EXPECT_TRUE(back());
    EXPECT_EQ(pressed, (std::vector<std::string>{"upper close", "lower close", "top options"}));
}

TEST_F(BackKeyTest, HiddenDisabledAndUnmarkedButtonsAreSkipped) {
    button(scene, 1, "options", Node::BackRole::SceneButton, 650, 1200);
    button(scene, 2, "play", Node::BackRole::None, 360, 640);
    button(scene, 3, "disabled close", Node::BackRole::ClosesDialog, 360, 300)->setEnabled(false);
    Node* hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden, 4);
    button(hidden, 0, "hidden close", Node::BackRole::ClosesDialog, 360, 900);
    EXPECT_TRUE(back());
    EXPECT_EQ(pressed, (std::vector<std::string>{"options"}));
}

TEST_F(BackKeyTest, ALockedScreenIgnoresTheKeyAndAVeilInFrontTakesIt) {
    button(scene, 1, "options", Node::BackRole::SceneButton, 650, 1200);
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    EXPECT_TRUE(back()) << "handled: the game does not end while a move runs";
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    // A veil over everything that swallows every touch, with no button of its own.
    Node* veil = Node::create();
    scene->addChild(veil, 50);
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    int veilTouches = 0;
    swallow->onTouchBegan = [&](Touch*) { return ++veilTouches, true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, veil);
    EXPECT_TRUE(back());
    EXPECT_EQ(veilTouches, 1);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(BackKeyTest, ASceneWithoutBackButtonsLetsTheHostLeave) {
    button(scene, 1, "play", Node::BackRole::None, 360, 640);
    EXPECT_FALSE(back());
    EXPECT_TRUE(pressed.empty());
}

}  // namespace
