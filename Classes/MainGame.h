#pragma once
// The play scene's layer: fixed decoration, the board, the goal panel, the prop
// bar, touch routing to the board and the one-second tick (hint, idle
// animation, prop save).
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class MyTileMap;

class MainGame : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MainGame* create();
    ~MainGame() override;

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
    // The prop bar and its stored progress.
    void propMenu();
    void savePropInf();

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
};
