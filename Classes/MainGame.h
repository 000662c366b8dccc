#pragma once
// The play scene's layer: fixed decoration, the board, the goal panel, the prop
// bar, touch routing to the board and the one-second tick (hint, idle
// animation, prop save).
#include "engine/EventDispatcher.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class MyTileMap;

class MainGame : public engine::Layer {
public:
    // The play scene of MyLevelNum; the map instead (saying so) when the level's
    // goals cannot be read.
    static engine::Scene* createScene();
    static MainGame* create();
    ~MainGame() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    // Reads the level's moves, goals and season while the play scene is built.
    void initMyGoal();
    // The one-second tick.
    void tick(float dt);
    // The options button.
    void mainGame_RunLeft();
    void use_PropsTurnFalse();

    // ---- the prop bar -----------------------------------------------------------
    // Five booster buttons on the bottom background, each with its count badge and,
    // while the count is 0, a recharge overlay that runs down over 30 minutes of
    // play and then gives one for free. Counts and recharges live in the store
    // under the names in prop1Key.. / prop1Progress.. (filled by propMenu).
    //
    // Node tags of prop k (1..5), b = propMenuTag(k): b the menu (child of the
    // bottom background), b + 1 the use button, b + 2 the buy button (same place),
    // b + 3 the count badge, b + 4 its label, b + 5 the recharge overlay (child of
    // the buy button).
    static int propMenuTag(int k) { return 100 + 6 * (k - 1); }
    // The purchase panel's prop tag (102, 108, 114, 120, 126) for a buy button or
    // badge tag; 0 for any other tag.
    static int propBuyPanelTag(int senderTag);
    // Builds the bar (nothing without a board); a fresh player gets one of each.
    void propMenu();
    // Store the five recharges and flush (when the scene is left, before a result).
    void savePropInf();
    // Bring prop k's buttons, badge, label and overlay in step with its count.
    void displayProp1Num();
    void displayProp2Num();
    void displayProp3Num();
    void displayProp4Num();
    void displayProp5Num();
    // Take one prop k when there is one, then show it again.
    void reduceProp1Num();
    void reduceProp2Num();
    void reduceProp3Num();
    void reduceProp4Num();
    void reduceProp5Num();
    // Starts one prop's recharge overlay from its stored per cent (100 when
    // absent, below 1 or out of range); one overlay per prop.
    void displayPropProgress(char* countKey, char* rechargeKey, int b, int b1, int b2, int b3, int b4, int b5);
    // The end of a recharge: stored recharge back to 100, an empty prop becomes 1.
    void propProgressOver(char* rechargeKey, char* countKey, int b, int b1, int b2, int b3, int b4);
    // Button handlers: offer a prop (ignored while one is offered; prop 5 is used
    // at once), use or drop the offered prop. While a prop is offered, touches on
    // the board only pick its target.
    void propPopUpMenu(engine::Ref* sender);
    void usePropFrame(engine::Ref* sender);
    void notUsePropFrame(engine::Ref* sender);
    // Whether a prop is offered and its question still waits for Use or No.
    bool propQuestionOpen() const;
    // The buy button and badge of an empty prop: the purchase panel for that prop,
    // over the play layer; it shows the prop again after a purchase.
    void buyProp(engine::Ref* sender);

    engine::Sprite* topBackground = nullptr;
    engine::Sprite* bottomBackground = nullptr;
    engine::Vec2 touchStartLocation;
    float idleTime = 0, playTime = 0, animationTime = 0;
    engine::Node* usePropPopup = nullptr;
    bool isUsingProp = false;
    int usePropTag = 0;
    bool isOptionsOpen = false;
    bool isOptionsShown = false;
    MyTileMap* board = nullptr;
    engine::Size visibleSize;
    // The season picture's file, for tools and tests.
    const char* seasonImage = "spring.png";

protected:
    MainGame() = default;
    bool init() override;
    void deleteBoard();
    void displayPropNum(int k);
    void reducePropNum(int k);
    // The tick's save every few seconds: the recharges that changed are written,
    // and flushed once 18 s of recharge (a per cent) have gone unflushed; until
    // then they go with the next flush. A crash takes back about a per cent.
    void savePropInfEveryFewSeconds(float secondsSinceLastSave);
    // Writes the recharges that changed, unflushed; true when it wrote any.
    bool storePropRecharges();
    float propRechargeUnflushedFor = 0;  // seconds
    // The play's randomness from the moment its board is built: whatever another
    // scene draws before this one comes on is not the play's.
    engine::Random::State randomAtEnter;
    bool entered = false;
};
