#include "MyLevel.h"

#include "GameGlobals.h"
#include "LevelGoals.h"

using namespace engine;

Scene* MyLevel::createScene() {
    Scene* scene = Scene::create();
    if (MyLevel* layer = MyLevel::create()) scene->addChild(layer);
    return scene;
}

MyLevel* MyLevel::create() {
    auto* layer = new MyLevel();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool MyLevel::init() { return Layer::init(); }

void MyLevel::initMyLevelGoal() {
    LevelGoals::read(MyLevelNum, /*withSeason=*/false);
    // Not yet: the pre-level popup is added here once it exists.
}
