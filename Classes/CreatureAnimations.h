#pragma once
// The creature animations of the board: the robber mouse's idle and stealing
// frames, and the eat-man flower's picture and growth. Made with the board.
//
// Frames are taken from the sprite-frame cache as they are; a frame the cache
// lacks is left out of its animation (the sprite keeps what it shows).
#include "MyEatFlower.h"
#include "engine/Animation.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

class MySpecialSprite : public engine::Ref {
public:
    // Loads the creature sheets into the sprite-frame cache: "MainGame.plist" and
    // "SpecialSpAnimate.plist", each with its own texture.
    MySpecialSprite();

    // The mouse at rest: "stjz_000%d.png" 0..13 in 0.5 s, a 3 s pause, for ever.
    void thiefStaticAnimation(engine::Sprite* sprite);
    // The mouse on the move: "st_000%d.png" 0..18 in 0.8 s, once; the frame shown
    // before comes back at the end.
    void thiefStealMySpriteAnimation(engine::Sprite* sprite);

    // A new closed flower whose picture shows "jd1_0000.png" (a blank sprite when
    // the frame is missing). The caller owns the one reference.
    MyEatFlower* addEatFlowerToTileMapAndInitEatFlower();
    // Closed to stage one: "jd1_000%d.png" 0..49, 0.03 s each; the last frame stays.
    void eatFlowerFromCloseStageChangeToTwoStageAnimation(engine::Sprite* sprite);
    // Stage one to stage two: "jd2_000%d.png" 0..37 in 1.5 s; the last frame stays.
    void eatFlowerFromOneStageChangeToTwoStageAnimation(engine::Sprite* sprite);

    // The cached frames named by `format` with first..last (no leading zeros), each
    // shown `delay` seconds; missing frames are left out.
    static engine::Animation* cachedFrames(const char* format, int first, int last, float delay);

    // Action tags of the animations, so that tests and callers can find them.
    static constexpr int kThiefStaticTag = 7101;
    static constexpr int kThiefStealTag = 7102;
    static constexpr int kFlowerGrowTag = 7103;
};
