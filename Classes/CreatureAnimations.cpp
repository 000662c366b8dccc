/*
 * Builds the frame animations of the robber mouse and the eat-man flower and runs them on sprites
 * the caller passes in. The constructor loads both sheets into the shared sprite-frame cache, and
 * the animation methods then look their frames up by name through cachedFrames. Each action gets a
 * tag before it runs, so it can be found on its sprite later.
 */
#include "CreatureAnimations.h"

#include <cstdio>
#include <vector>

#include "engine/Action.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

MySpecialSprite::MySpecialSprite() {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("MainGame.plist", "MainGame.pvr.ccz");
    cache->addSpriteFramesWithFile("SpecialSpAnimate.plist", "SpecialSpAnimate.pvr.ccz");
}

// The number goes in unpadded, so "st_000%d.png" gives "st_0009.png" for 9 and "st_00010.png" for
// 10. A missing frame shortens the animation, since the delay belongs to each frame kept.
Animation* MySpecialSprite::cachedFrames(const char* format, int first, int last, float delay) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    std::vector<SpriteFrame*> frames;
    char name[40];
    for (int k = first; k <= last; ++k) {
        std::snprintf(name, sizeof name, format, k);
        if (SpriteFrame* f = cache->getSpriteFrameByName(name)) frames.push_back(f);
    }
    return Animation::create(frames, delay);
}

void MySpecialSprite::thiefStaticAnimation(Sprite* sprite) {
    if (!sprite) return;
    Animation* rest = cachedFrames("stjz_000%d.png", 0, 13, 1.0f / 28);
    // The pause keeps the loop from ever being empty, art or not.
    Action* loop = RepeatForever::create(Sequence::create({Animate::create(rest), DelayTime::create(3.0)}));
    loop->setTag(kThiefStaticTag);
    sprite->runAction(loop);
}

void MySpecialSprite::thiefStealMySpriteAnimation(Sprite* sprite) {
    if (!sprite) return;
    Animation* steal = cachedFrames("st_000%d.png", 0, 18, 0.8f / 19);
    // Without this the mouse would keep the last stealing frame once the action ends.
    steal->setRestoreOriginalFrame(true);
    Action* play = Animate::create(steal);
    play->setTag(kThiefStealTag);
    sprite->runAction(play);
}

MyEatFlower* MySpecialSprite::addEatFlowerToTileMapAndInitEatFlower() {
    auto* flower = new MyEatFlower();
    Sprite* picture = Sprite::createWithSpriteFrameName("jd1_0000.png");
    flower->setNode(picture ? picture : Sprite::create());
    flower->stage = kEatFlowerClosed;
    return flower;
}

// Only the picture changes here; the flower's stage field is left to the caller.
void MySpecialSprite::eatFlowerFromCloseStageChangeToTwoStageAnimation(Sprite* sprite) {
    if (!sprite) return;
    Action* grow = Animate::create(cachedFrames("jd1_000%d.png", 0, 49, 0.03f));
    grow->setTag(kFlowerGrowTag);
    sprite->runAction(grow);
}

void MySpecialSprite::eatFlowerFromOneStageChangeToTwoStageAnimation(Sprite* sprite) {
    if (!sprite) return;
    Action* grow = Animate::create(cachedFrames("jd2_000%d.png", 0, 37, 1.5f / 38));
    grow->setTag(kFlowerGrowTag);
    sprite->runAction(grow);
}
