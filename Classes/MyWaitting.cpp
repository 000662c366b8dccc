/*
 * Builds a layer as large as its one picture, with the picture in the middle, and turns or stops
 * that picture on request. The layer itself never rotates.
 */
#include "MyWaitting.h"

#include "engine/Action.h"
#include "engine/Log.h"

using namespace engine;

MyWaitting* MyWaitting::createWithBgImage(const std::string& name) {
    if (name.empty()) {
        log("wait sign: no image named");
        return nullptr;
    }
    auto* sign = new MyWaitting();
    if (!sign->init()) {
        delete sign;
        return nullptr;
    }
    sign->autorelease();
    Sprite* picture = Sprite::create(name);
    if (!picture) picture = Sprite::create();
    const Size s = picture->getContentSize();
    picture->setPosition(s.width * 0.5f, s.height * 0.5f);
    sign->addChild(picture);
    sign->picture = picture;
    sign->setContentSize(s);
    sign->setAnchorPoint(Vec2(0.5f, 0.5f));
    sign->setIgnoreAnchorPointForPosition(false);
    return sign;
}

void MyWaitting::startAnimation() {
    if (!picture) return;
    // Without this a second start would add another endless rotation beside the first.
    picture->stopAllActions();
    picture->runAction(RepeatForever::create(RotateBy::create(kSecondsPerTurn, 360.f)));
}

void MyWaitting::stopAnimation() {
    if (picture) picture->stopAllActions();
}
