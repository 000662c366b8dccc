#pragma once
// The goal and moves panel drawn into the play scene's top background: one
// slot per goal kind (icon, goal, collected, done mark), the moves counter and
// the star ring. It only displays what the board tells it.
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class MyScore : public engine::Layer {
public:
    // The goal slots stand from kFirstSlot of the panel's width, kSlotStep apart:
    // the fifth one's box keeps clear of the options button in the corner.
    static constexpr float kFirstSlot = 0.26f, kSlotStep = 0.14f;

    static MyScore* create();

    void initMyScore(engine::Sprite* host);
    void initMyScoreAndProgress(engine::Sprite* host);
    void displayMyScore0(int count);
    void displayMyScore1(int count);
    void displayMyScore2(int count);
    void displayMyScore3(int count);
    void displayMyScore4(int count);
    void displayMyMovesNumChange(int moves);
    void displayMyScore(float progress);

    // Node tags inside the host (k = kind 0..4).
    static constexpr int kSlotIconTag = 60;     // + k
    static constexpr int kGoalBoxTag = 65;      // + k, child of the icon
    static constexpr int kCollectedTag = 70;    // + k, child of the icon
    static constexpr int kMovesLabelTag = 75;   // child of the moves panel
    static constexpr int kMovesPanelTag = 76;
    static constexpr int kGoalDoneTag = 77;     // the met goal's mark, child of its box

    engine::Sprite* hostSprite = nullptr;
    engine::Vec2 slotPosition[5];  // world coordinates of each goal kind's icon
    engine::ProgressTimer* starRing = nullptr;

protected:
    MyScore() = default;
    void displayCollected(int k, int count);
};
