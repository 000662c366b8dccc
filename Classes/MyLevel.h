#pragma once
// The level map: a scrolling picture with a button for each of the 114 levels.
// A level opens once every level before it has a star value above 0; after
// levels 19, 39, 59, 79 and 99 a level bar closes the way until the player pays
// 20 diamonds for it. Touching an open level reads its goals and shows the
// pre-level popup. The map also carries the wallet bar and the options button,
// and starts the heart timer while hearts are missing.
#include <string>

#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/UI.h"

class MyLevel : public engine::Layer {
public:
    static constexpr int kLevelCount = 114;
    static constexpr int kLevelBarPrice = 20;
    // A level bar hangs in the panel under its level's number times this.
    static constexpr int kLevelBarTagFactor = 331;
    // The level numbers after which a level bar closes the way.
    static bool isLevelBarLevel(int level);

    // Lines over the bottom of the map: a level that cannot be opened (it goes
    // after a few seconds), and progress that cannot be saved (it stays).
    static constexpr int kLevelNoticeTag = 41, kSavingNoticeTag = 42;

    static engine::Scene* createScene();
    // The map, saying that `level` cannot be opened: where a level whose goals
    // cannot be read was to be played.
    static engine::Scene* createSceneSayingLevelCannotOpen(int level);
    static MyLevel* create();
    ~MyLevel() override;

    // Reads the chosen level's moves and goals (not its season), then shows the
    // pre-level popup over the map (z 36). A level whose goals cannot be read
    // gets no popup: the map says it cannot be opened.
    void initMyLevelGoal();
    void sayLevelCannotOpen(int level);

    // Loads the map layout, dims every level, places the level bars, advances the
    // latest level past the passed ones and scrolls to it.
    void initVellumFileAndScrollView();
    // Opens every level up to the latest one and shows each level bar's state.
    void useEnableBtnReplaceDisableBtnIfThisLevelIsPass();
    // Turns level n's map button (1..114; others do nothing) into an open-level button.
    // The three stars under a won level's button (earned ones lit), at `at` in its space.
    void showStarsEarned(engine::Node* button, engine::Vec2 at, int stars);
    static constexpr float kMapStarScale = 0.32f;
    static constexpr int kMapStarTag = 30;
    void levelEnableTouchWithReplaceItUseLevelPassResource(int n);

    // Touch handler of an open level's button: on touch end, the popup for its level.
    void touchButton(engine::ui::Widget* button, engine::ui::TouchEventType type);
    // Touch handler of the level bar that waits to be bought: on touch end, its dialog.
    void buyLevelBarrier(engine::ui::Widget* button, engine::ui::TouchEventType type);
    // The dialog's buy button: 20 diamonds open the bar and the level after it at once.
    void buyLevelBar(engine::ui::Widget* barButton, engine::Sprite* dialog);
    void closeBuyLevelBar(engine::Sprite* dialog);
    void removeBuyLevelBar(engine::Sprite* dialog);

    // The options button.
    void PopMusicScene();

    // The vertical scroll percent (0 % the top of the container, 100 % its
    // bottom, as the scroll view counts) that puts the height y of the inner
    // container (from its bottom) in the middle of the view, or as near as the
    // ends allow.
    static float scrollPercentToShow(float y, float viewHeight, float innerHeight);

    void onEnter() override;
    void onExit() override;

    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    engine::ui::ScrollView* scrollView = nullptr;  // "ScrollView_22"; null when the layout is missing
    engine::ui::Widget* panel = nullptr;           // its "Panel_1"
    int latestLevel = 1;                           // highest open level, 1..115 (115 is never stored)
    bool isOptionsOpen = false;
    bool isOptionsShown = false;

protected:
    MyLevel() = default;
    bool init() override;

private:
    engine::ui::Widget* levelButton(int n) const;
    engine::ui::Widget* levelBarButton(int n) const;
    void takeOptionsButtonOffTheWallet();
    // A dark strip with one line of text above the map's bottom edge.
    engine::Node* addNotice(const std::string& text, int tag, float heightFactor);
    // The options button lives on the wallet layer; it leaves with this map.
    engine::RefPtr<engine::Menu> optionsMenu;
};
