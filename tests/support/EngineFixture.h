#pragma once
// A running headless engine for one test: a scene that is already on stage, a
// host to advance the virtual clock and inject touches, and a clean director
// afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Headless.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        host.step();  // the scene enters
        ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        // A launch installs the game's tap sound for every menu; the next test starts without it.
        engine::Menu::setTapObserver(nullptr);
    }

    // A plain texture of w × h opaque pixels.
    static engine::Texture2D* solidTexture(int w = 4, int h = 4) {
        return engine::Texture2D::create(std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255),
                                         engine::PixelFormat::RGBA8888, w, h, false);
    }
    static engine::Sprite* sprite(int w = 4, int h = 4) { return engine::Sprite::createWithTexture(solidTexture(w, h)); }

    engine::HeadlessHost host;
    engine::Scene* scene = nullptr;
};

}  // namespace test
