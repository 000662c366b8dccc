#pragma once
// Makes, animates and frees pieces.
#include "MySprite.h"
#include "engine/Ref.h"

class MySpriteFactory : public engine::Ref {
public:
    // A new piece of kind 0..4 (type 5 and up: none). Its sprite is not added anywhere.
    MySprite* getSprite(kMySpType k);
    // A piece of a random kind, all five equally likely.
    MySprite* getRandomSprite();
    // The hidden barrier that fills a hole: type 5, cover 14.
    MySprite* getSpriteBarrier();
    // Removes the piece's sprite (and its badges) from the board and destroys the piece.
    void freeMySprite(MySprite* piece);

    // Idle animation (kinds 0..4): three plays with a 0.5 s pause after each,
    // then the piece's hinting flag is cleared.
    void MySpriteAnimation(MySprite* piece, float unused);
    void MySpriteAnimationIsRun(MySprite* piece);
    // Landing squash of a new piece (kinds 0..4).
    void fallAnimation(MySprite* piece);

    // Frames and timing of the idle animation of a kind.
    static int idleFrameCount(kMySpType k);
    static float idleDuration(kMySpType k);

    // Action tags, so a running animation can be found (and not started twice).
    static constexpr int kIdleAnimationTag = 7001;
    static constexpr int kFallAnimationTag = 7002;

private:
    MySprite* makePiece(const char* frame, kMySpType type, int cover);
};
