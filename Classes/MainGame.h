#pragma once
// The play scene's layer: hosts the board, the goal panel and the prop bar.
//
// So far only its goal reader exists; the scene itself comes with the board.
#include "engine/Scene.h"

class MainGame : public engine::Layer {
public:
    // Reads the level's moves, goals and season while the play scene is built.
    void initMyGoal();
};
