#pragma once
// The level's result dialogs over the play scene, and the rules that go with
// the player's choice: the win dialog (score, coin reward, star count-up; replay,
// next, close), the out-of-moves dialog (goal rows; give up, or buy moves for
// 600 coins) and the retry dialog after giving up.
//
// One process-wide layer, never freed; it counts as shown while it has a parent.
#include "engine/Scene.h"
#include "engine/EventDispatcher.h"
#include "engine/Sprite.h"

class MyTileMap;

class MyLevelDone : public engine::LayerColor {
public:
    static MyLevelDone* sharedMyLevelDone();

    void initMyLevelDone(int score, int reward, float progress);
    void levelFailedSinceNoMoreMoves(int c0, int c1, int c2, int c3, int c4, MyTileMap* board);
    void lifeNumReduceOne();

    // Win dialog buttons.
    void moveBack_reset();
    void moveBack_intoNext();
    void closePopLevelBg();
    // Out-of-moves dialog buttons.
    void buyMovesNum();
    // The give-up button and Back on the out-of-moves dialog: asks first, since it costs a heart.
    void askToGiveUpLevel(int c0, int c1, int c2, int c3, int c4);
    void giveUpLevel(int c0, int c1, int c2, int c3, int c4);
    // Retry dialog button.
    void levelFail_Replay();

    void levelFailedForRetry(int c0, int c1, int c2, int c3, int c4);
    void initMyLevelFailed(engine::Sprite* dialog, float rowHeight, int c0, int c1, int c2, int c3, int c4);
    void displayMySp_Num(const char* frame, engine::Sprite* dialog, engine::Vec2 position, int collected, int goal);
    void displayPercentStar(float dt);
    void displayPercent(float dt);
    void resetPlayThisLevel();
    void intoNextLevel();
    void removeLevelFail();
    void removeLevelDoneBg();
    void removeGiveUpLevel(engine::Sprite* dialog);
    void removeBuyMovesNumAndThisLayer(engine::Sprite* dialog);
    void removeMylevelResourceFromTextureCache();
    // Takes every dialog down and the layer off its play: a replay starts and
    // ends with none (the dialogs are found again by their tags).
    void forgetDialogs();

    void onEnter() override;
    void onExit() override;

    static constexpr int kWinTag = 9, kBarTag = 10, kPercentTag = 11, kPercentSignTag = 12;
    // The win's celebration: three star places under the bar (tags 13..15), the
    // stars earned popping into them one by one (tags 16..18), then a burst.
    static constexpr int kStarPlaceTag = 13, kWonStarTag = 16;
    static constexpr float kFirstStarDelay = 0.6f, kStarInterval = 0.35f;
    // Stars earned at star progress p: one per third of the bar's marks (at
    // 100 / 3.3 % each), at least the one that meeting the goals earns.
    static int starsForProgress(float p);
    static constexpr int kBuyMovesTag = 8, kRetryTag = 7;
    // The retry dialog's words above the goals.
    static constexpr int kRetryWordsTag = 22;
    // Heights on the out-of-moves dialog: buying moves above giving up.
    static constexpr float kBuyMovesRow = 0.34f, kGiveUpRow = 0.14f;
    static constexpr int kMovesPrice = 600;

    MyTileMap* board = nullptr;
    engine::Size visibleSize;
    float targetProgress = 0, shownProgress = 0;
    // Held, so that removing one after its node has gone is safe.
    engine::RefPtr<engine::EventListenerTouchOneByOne> dialogListener;
    engine::RefPtr<engine::EventListenerTouchOneByOne> buyMovesListener;

private:
    MyLevelDone() = default;
    engine::Sprite* makeDialog(const char* frame, engine::Vec2 start, int z, int tag);
    // A button in a menu of its own at `centre` inside `parent`; tripled touch area when `wide`.
    engine::Node* addButton(engine::Node* parent, const char* normal, const char* selected, engine::Vec2 centre,
                            int z, bool wide, std::function<void()> onPress);
    void showMap();
    void removeDialog(int tag);
    void celebrate(engine::Sprite* dialog, float progress);
    // The store over this layer at drawing order z, at its heart page (closing
    // it reloads the scene by the heart count) or its coin page; nothing while
    // the store is up somewhere already.
    void openStoreHeartPage(int z);
    void openStoreCoinPage(int z);
};
