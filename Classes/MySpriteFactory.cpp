/*
 * Builds pieces from sprite frames, runs their idle and landing animations, and tears them down.
 * The get methods all end in makePiece, which hands out a piece the caller owns until freeMySprite
 * releases it. Both animations run as tagged actions on the piece's own sprite, so they depend on
 * that sprite staying on the board.
 */
#include "MySpriteFactory.h"

#include <cstdio>
#include <string>
#include <vector>

#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Random.h"

using namespace engine;

namespace {
const char* const kAtlas = "MySpRamAnimate.plist";
const char* const kAtlasTexture = "MySpRamAnimate.pvr.ccz";

std::string frameName(const char* format, int a, int b) {
    char name[32] = {};
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}
}  // namespace

MySprite* MySpriteFactory::makePiece(const char* frame, kMySpType type, int cover) {
    MyTileMap::checkSpriteFrameIsExistOrNot(frame, kAtlas, kAtlasTexture);
    Sprite* node = Sprite::createWithSpriteFrameName(frame);
    if (!node) {
        // Without its art the piece still plays by the rules.
        node = Sprite::create();
        node->setContentSize(Size(tileSizeWidth, tileSizeHeight));
    }
    auto* piece = new MySprite();
    piece->setNode(node);
    piece->type = type;
    piece->number = kMySpNumberNone;
    piece->cover = cover;
    piece->rot = kMySpRotNormal;
    return piece;
}

MySprite* MySpriteFactory::getSprite(kMySpType k) {
    if (k < 0 || k > 4) return nullptr;
    return makePiece(frameName("MySprite%d_%d.png", k, 0).c_str(), k, kMySpCoverFree);
}

MySprite* MySpriteFactory::getRandomSprite() {
    Random& random = Random::instance();
    // Reseeds on each call, then draws r in 0..99999. Dividing by 20000 cuts that range into equal
    // fifths, so 45000 gives kind 2.
    random.seed48bit(random.random32() % 99999);
    const int r = random.next48bitNonNegative() % 100000;
    return getSprite(r / 20000);
}

MySprite* MySpriteFactory::getSpriteBarrier() {
    // Borrows kind 0's first frame; only the codes set it apart. Type 5 fails both isFreeType and
    // isMatchable, so rules built on those tests pass it over.
    return makePiece("MySprite0_0.png", kMySpTypeBlocked, kMySpCoverBarrier);
}

void MySpriteFactory::freeMySprite(MySprite* piece) {
    if (!piece) return;
    if (Sprite* node = piece->node()) {
        // Cleanup also stops the sprite's actions, and with them goes the reference that a running
        // idle animation holds on the piece.
        node->removeAllChildrenWithCleanup(true);
        node->removeFromParentAndCleanup(true);
    }
    piece->release();
}

// MySpriteAnimation asks for frames 0 to count - 1, so a count must not exceed the frames drawn
// for its kind.
int MySpriteFactory::idleFrameCount(kMySpType k) {
    switch (k) {
        case 1: return 31;
        case 3: return 29;
        case 4: return 17;
        default: return 15;
    }
}

float MySpriteFactory::idleDuration(kMySpType k) {
    switch (k) {
        case 1: return 1.3f;
        case 3: return 1.1f;
        default: return 0.6f;
    }
}

void MySpriteFactory::MySpriteAnimation(MySprite* piece, float) {
    if (!piece || !piece->node() || piece->type < 0 || piece->type > 4) return;
    Sprite* node = piece->node();
    // A second idle animation over a running one would take a mid-animation
    // frame as the one to restore.
    if (node->getActionByTag(kIdleAnimationTag)) return;
    const int count = idleFrameCount(piece->type);
    std::vector<std::string> names;
    for (int f = 0; f < count; ++f) names.push_back(frameName("MySprite%d_%d.png", piece->type, f));
    // Kind 1 spreads 31 frames over 1.3 s, about 0.042 s each. Three plays with their pauses take
    // 3 x 1.8 = 5.4 s before hinting is cleared.
    Animation* animation = Animation::createWithFrameNames(names, idleDuration(piece->type) / count);
    animation->setRestoreOriginalFrame(true);
    // The callback keeps its own reference, so the piece is still there when the sequence reaches
    // it.
    RefPtr<MySprite> keep(piece);
    Action* idle = Sequence::create(
        {Repeat::create(Sequence::create({Animate::create(animation), DelayTime::create(0.5)}), 3),
         CallFunc::create([this, keep] { MySpriteAnimationIsRun(keep.get()); })});
    idle->setTag(kIdleAnimationTag);
    node->runAction(idle);
}

void MySpriteFactory::MySpriteAnimationIsRun(MySprite* piece) {
    if (piece) piece->hinting = 0;
}

void MySpriteFactory::fallAnimation(MySprite* piece) {
    if (!piece || !piece->node() || piece->type < 0 || piece->type > 4) return;
    std::vector<std::string> names;
    for (int f = 0; f < 15; ++f) names.push_back(frameName("MySpriteFall%d_%d.png", piece->type, f));
    // 15 frames at this delay play for about 0.32 s.
    Animation* animation = Animation::createWithFrameNames(names, 0.3f / 14);
    animation->setRestoreOriginalFrame(true);
    Action* fall = Animate::create(animation);
    fall->setTag(kFallAnimationTag);
    piece->node()->runAction(fall);
}
