#pragma once
// The title scene: background, play button, and the level-map pictures
// preloaded in the background while the player looks at it.
#include "engine/Scene.h"
#include "engine/Texture2D.h"

class MyLoading : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MyLoading* create();

    // Play button: goes to the level map, once.
    void loadingMyLevelChooseScene();
    // Preload tick (every 0.1 s, 13 calls): one level-map picture per call.
    void previouslyLoadingTexture(float dt);
    // Completion of each preload; nothing to do.
    void loadingAsync(engine::Texture2D* texture);

    void onExit() override;

    int preloadIndex = 0;
    bool leaving = false;

protected:
    bool init() override;
    engine::Size visibleSize;
};
