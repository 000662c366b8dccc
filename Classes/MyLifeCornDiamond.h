#pragma once
// The wallet bar at the top of the level map: hearts with the full icon or the
// countdown to the next heart, coins and diamonds, each with a plus button for
// the store. Its first build creates the three wallet keys (5 hearts, 500
// coins, 30 diamonds).
//
// One process-wide layer, never freed. Each map build adds it to the new map
// and builds a fresh bar; the globals heartLable, cornLable and diamondLable
// then point at that bar's labels, which stay alive with the layer between map
// visits so that the play scene's dialogs may update them.
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class MyLifeCornDiamond : public engine::Layer {
public:
    // Children of the bar, by tag.
    static constexpr int kHeartLabelTag = 9, kCornLabelTag = 10, kDiamondLabelTag = 11;
    static constexpr int kCornMenuTag = 5, kDiamondMenuTag = 7;
    static constexpr int kFullIconTag = 22, kCountDownTag = 23;
    // Menu items, by tag.
    static constexpr int kHeartItemTag = 3, kHeartAddTag = 4, kCornItemTag = 5, kCornAddTag = 6;
    static constexpr int kDiamondItemTag = 7, kDiamondAddTag = 8;
    // The store's drawing order on this layer.
    static constexpr int kStoreZ = 32;

    // The process-wide bar, never freed.
    static MyLifeCornDiamond* sharedMyLifeCornDiamond();

    // Builds a new bar (replacing the one of an earlier build) from the stored
    // counts; creates absent wallet keys and sets the heart timer going or
    // stops it.
    void initMyLifeCornDiamond();
    // The six menu items: the store page of their kind.
    void buyLifeCornDiamond(engine::Ref* item);
    // Takes `price` diamonds when there are enough and answers true; otherwise
    // opens the store's diamond page and answers false. Without a stored
    // diamond count: false, nothing changes.
    bool buyLevelBarUseDiamond(int price);

    // Shows a heart count (up to 5; larger counts leave the label) on the bar.
    void displayHeartNum(int hearts);
    // Shows the countdown "m:tu" while one is on the bar.
    void countDownHeartNum(int minutes, int tens, int units);
    // The full icon and the countdown; safe before any bar exists.
    void addFullIcon();
    void removeFullIcon();
    void removeCountDownIcon();
    // After a heart was bought: the play scene when there are hearts, else the map.
    void reLoadingMainGameLayerWhenBuyHeartDone();

    // An integer key exists when a read with default -10 gives anything else.
    bool isKeyExist(char* key);
    // Writes the integer and flushes.
    void change_SaveKey(char* key, int value);

    // The bar of the latest build (null before the first); everything hangs below it.
    engine::Sprite* getBar() const { return bar.get(); }

    engine::Size visibleSize;

private:
    engine::Menu* pairMenu(engine::MenuItem* icon, engine::MenuItem* plus, float x, float y, int tag);
    engine::RefPtr<engine::Sprite> bar;
};
