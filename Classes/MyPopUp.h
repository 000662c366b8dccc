#pragma once
// The popup before a level: the level number, the kinds of pieces it asks for,
// the best star progress, three boosters with their counts (a booster at 0 can
// be bought), the play button and the close button.
//
// One process-wide colour layer, never freed; the map adds it (z 36) when a
// level is chosen. Every showing rebuilds its content from the level globals
// and the stored keys, and while it is shown it swallows every touch below it.
// It takes no heart: hearts go when a level is given up or left.
#include "engine/EventDispatcher.h"
#include "engine/Menu.h"
#include "engine/Scene.h"

class MyPopUp : public engine::LayerColor {
public:
    static constexpr int kBackgroundTag = 3;
    static constexpr int kLevelNumberTag = 12;
    static constexpr int kGoalCountTag = 40;  // + kind, on the background
    // Booster items, by tag.
    static constexpr int kProp1Tag = 9, kProp5Tag = 10, kProp2Tag = 11;

    static MyPopUp* shareMyPopUp();

    // Builds the content; runs each time the popup is shown.
    void initMyPopUp();
    // The booster row on the background; nothing without a background. A second
    // call adds a new row over the old one.
    void selectBoosterForBuyProp();
    // A booster's item: a booster at 0 opens the purchase panel.
    // A booster tapped: one the player has none of opens its purchase panel; one
    // in hand shows for a moment what it is, what it does and how many there are.
    void buyMyProp(engine::Ref* item);
    void showBoosterTip(int boosterTag, int count);
    static constexpr int kTipTag = 41;
    // Play: the level with at least one heart, else the store's heart page.
    void Loading_MainGameLayer();
    // Close: the background slides out to the left, then the popup goes.
    void backToRight(engine::Ref* item);
    // Takes the popup's listener, all its content and the popup itself away.
    void removePopUpLayerFromParent();

    bool onTouchBegan(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    void onEnter() override;
    void onExit() override;

    engine::Size visibleSize;
    int backgroundTag = kBackgroundTag;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;

private:
    MyPopUp() = default;
    void removeTouchListener();
};
