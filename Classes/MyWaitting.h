#pragma once
// The wait sign: one picture that can spin, shown while the store's diamond
// page waits for the platform's prices. Its anchor is its centre and counts for
// its position, so it sits where it is placed.
#include <string>

#include "engine/Scene.h"
#include "engine/Sprite.h"

class MyWaitting : public engine::Layer {
public:
    // Null for an empty name. A missing image gives a blank picture (the texture
    // cache has logged why), so the store still shows and closes.
    static MyWaitting* createWithBgImage(const std::string& name);

    // One full turn every 2.5 s, for ever (restarts the turn when already spinning).
    void startAnimation();
    void stopAnimation();

    // The picture, a child of this layer.
    engine::Sprite* picture = nullptr;

    static constexpr float kSecondsPerTurn = 2.5f;

private:
    MyWaitting() = default;
};
