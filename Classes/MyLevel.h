#pragma once
// The level map: a scrolling picture with a button per level.
//
// So far only its goal reader and an empty scene exist; the map itself (layout,
// level buttons, level bars, wallet, options) comes with its own work.
#include "engine/Scene.h"

class MyLevel : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MyLevel* create();

    // Reads the chosen level's moves and goals (not its season) before the
    // pre-level popup shows them.
    void initMyLevelGoal();

protected:
    bool init() override;
};
