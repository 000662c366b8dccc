// Hints and reshuffle: the search for a possible move, the pulse that shows an
// idle player a move, and the reshuffle of a board that has none.
#include <cstdio>
#include <utility>
#include <vector>

#include "MyLevelDone.h"
#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {
const char* const kPieceAtlas = "MySpRamAnimate.plist";
const char* const kPieceAtlasTexture = "MySpRamAnimate.pvr.ccz";
const char* const kShuffleSheet = "prop3RandomEffect.plist";
const char* const kShuffleTexture = "prop3RandomEffect.pvr.ccz";
constexpr int kHintFrames = 17;
constexpr float kHintFrameDelay = 1.0f / 68;  // the 17 frames in a quarter second
constexpr double kHintPause = 1.25;
constexpr int kShuffleFrames = 21;
constexpr float kShuffleFrameDelay = 1.0f / 15;
constexpr double kShuffleEffectTime = 1.4;  // the effect's length, also when its art is missing
constexpr int kShufflePasses = 10;

// A piece the reshuffle moves: an ordinary kind with its picture, neither frozen
// nor a hole's barrier. A piece already taken by a running clearing pass keeps
// its cell too: the pass empties that cell when it ends, and the piece must still
// be there.
bool shuffleEligible(const MySprite* p) {
    return p && p->node() && p->type >= 0 && p->type <= 4 && p->cover != kMySpCoverFrozen &&
           p->cover != kMySpCoverBarrier && !p->marked;
}

SpriteFrame* frameIfAny(const char* name, const char* atlas, const char* texture) {
    if (!MyTileMap::checkSpriteFrameIsExistOrNot(name, atlas, texture)) return nullptr;
    return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}
}  // namespace

// ---- the move search ----------------------------------------------------------------

int MyTileMap::checkMergeOrNotInTileMap() {
    const BoardRules::Move move = BoardRules::findMove(rulesGrid());
    if (move.kind == BoardRules::Move::kNone) return 0;
    if (move.kind == BoardRules::Move::kLine) {
        // A line is already there: clear it now rather than hint at it.
        doMergeSameMySp_RowOrLine();
        debug("domerge.......5::...");
    }
    hintSourceBox = cellAt(move.si, move.sj);
    hintTargetBox = cellAt(move.ti, move.tj);
    return 1;
}

bool MyTileMap::hintPairUsable() const {
    for (const MySpTileBox* cell : {hintSourceBox, hintTargetBox}) {
        if (!cell || !cell->piece) return false;
        if (cell->piece->type == kMySpTypeBlocked || cell->piece->cover == kMySpCoverFrozen) return false;
    }
    return true;
}

// ---- the idle hint ----------------------------------------------------------------------

void MyTileMap::reminderAniamtion() {
    if (hintShown || !levelActive) return;
    // Under a result dialog the level is over (or waits for moves to be bought).
    if (myLevelDone && myLevelDone->getParent()) return;
    // A long cascade outlives the idle wait: hinting, clearing or reshuffling now would run a
    // second pass over the first one's pieces. Only an idle board gets a hint.
    if (m_phase != BoardPhase::Idle) return;
    // The tutorial's hand already shows the one move its veil lets through, and
    // an introduction card hides the board: no hint may point elsewhere.
    if (teachOverlay || introCard) return;
    hintShown = 1;
    if (checkMergeOrNotInTileMap()) {
        if (!hintPairUsable()) return;
        const int si = hintSourceBox->column, sj = hintSourceBox->row;
        const int ti = hintTargetBox->column, tj = hintTargetBox->row;
        const BoardRules::MoveLines lines = BoardRules::linesOfMove(rulesGrid(), si, sj, ti, tj);
        if (lines.row) reminderRowAnimation(si, sj, ti, tj);
        if (lines.column) reminderLineAnimation(si, sj, ti, tj);
        return;
    }
    if (MovesNum > 0) {
        prop3_resetMySpOnTile();
        debug("domerge.......6::...");
        ++noMoveCount;
    }
    // Ends the level on the fourth reshuffle in a row, or at once with no moves left.
    noMoveLevelEnd();
}

namespace {
// Pulses the source's kind on both sides of the target, along a row or a column, then the
// source itself. The current board is read, so a source beside the target is walked over too.
void pulseRunThroughTarget(MyTileMap& b, int si, int sj, int ti, int tj, bool row) {
    const MySpTileBox* source = b.cellAt(si, sj);
    if (!source || !source->piece) return;
    const kMySpType k = source->piece->type;
    auto sameKind = [&b, k](int i, int j) {
        const MySpTileBox* cell = b.cellAt(i, j);
        return cell && cell->piece && cell->piece->type != kMySpTypeBlocked && cell->piece->type == k;
    };
    const int di = row ? 1 : 0, dj = row ? 0 : 1;
    for (int i = ti - di, j = tj - dj; b.onBoard(i, j) && sameKind(i, j); i -= di, j -= dj)
        b.MySpReminderAniamtion(i, j);
    for (int i = ti + di, j = tj + dj; b.onBoard(i, j) && sameKind(i, j); i += di, j += dj)
        b.MySpReminderAniamtion(i, j);
    b.MySpReminderAniamtion(si, sj);
}
}  // namespace

void MyTileMap::reminderRowAnimation(int si, int sj, int ti, int tj) {
    pulseRunThroughTarget(*this, si, sj, ti, tj, true);
}

void MyTileMap::reminderLineAnimation(int si, int sj, int ti, int tj) {
    pulseRunThroughTarget(*this, si, sj, ti, tj, false);
}

void MyTileMap::MySpReminderAniamtion(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node()) return;
    MySprite* piece = cell->piece;
    if (piece->type == kMySpTypeBlocked || piece->hinting) return;
    piece->hinting = 1;
    setRestoreOriginalFrameIfStopAniamtionInMidAniamte(i, j);

    const int k = piece->type >= 1 && piece->type <= 4 ? piece->type : 0;
    std::vector<SpriteFrame*> frames;
    char name[32];
    for (int f = 0; f < kHintFrames; ++f) {
        std::snprintf(name, sizeof name, "prompt%d_%d.png", k, f);
        if (SpriteFrame* frame = frameIfAny(name, kPieceAtlas, kPieceAtlasTexture)) frames.push_back(frame);
    }
    Animation* animation = Animation::create(frames, kHintFrameDelay);
    animation->setRestoreOriginalFrame(true);
    Action* pulse =
        RepeatForever::create(Sequence::create({Animate::create(animation), DelayTime::create(kHintPause)}));
    const int tag = hintActionTag(i, j);
    pulse->setTag(tag);
    piece->node()->runAction(pulse);
    hintBoxes.push_back(cell);
    hintPieces.emplace_back(RefPtr<MySprite>(piece), tag);
}

void MyTileMap::stopMySpReminderAnimation() {
    hintShown = 0;
    for (MySpTileBox* cell : hintBoxes) {
        if (!cell || !cell->piece || !cell->piece->node()) continue;
        cell->piece->node()->stopAllActionsByTag(hintActionTag(cell->column, cell->row));
        cell->piece->hinting = 0;
    }
    hintBoxes.clear();
    // A swap or a reshuffle may have carried a pulsing piece to another cell, where the
    // cell's tag no longer finds it: stop it by the tag it was given.
    for (auto& entry : hintPieces) {
        MySprite* piece = entry.first.get();
        if (piece->node()) piece->node()->stopAllActionsByTag(entry.second);
        piece->hinting = 0;
    }
    hintPieces.clear();
}

// ---- the check when the board comes to rest -------------------------------------------

int MyTileMap::judgeCouldRandomRankOrNot() {
    const int found = checkMergeOrNotInTileMap();
    if (!found) return 1;
    if (!hintPairUsable()) return found;
    const BoardRules::MoveLines lines = BoardRules::linesOfMove(rulesGrid(), hintSourceBox->column,
                                                                hintSourceBox->row, hintTargetBox->column,
                                                                hintTargetBox->row);
    return lines.any() ? 0 : found;
}

// ---- the reshuffle ------------------------------------------------------------------------

Vec2 MyTileMap::reshuffleCentre() const {
    const int i = tileWidthNum / 2, j = tileHeightNum / 2;
    const MySpTileBox* cell = cellAt(i, j);
    const Vec2 centre = cell ? cell->centre : cellCentre(i, j);
    return centre + Vec2(-tileSizeWidth * 0.5f * scale_Tile, tileSizeHeight * 0.5f * scale_Tile);
}

void MyTileMap::prop3_resetMySpOnTile() {
    ++reshuffleCount;
    anewArrangeAllValidMySpTileBoxInTileMap();
    prop3_RandomEffect(reshuffleCentre());
    // No touch while the pieces fly (a swap would move them under the flight), and no level
    // end before the pass that follows has looked for lines. A busy board hands over to the
    // reshuffle when its own stage ends.
    if (m_phase == BoardPhase::Idle || m_phase == BoardPhase::GoalBanner) stageOver();
}

void MyTileMap::reshuffleOver() {
    placeMySpriteToRightPosition();
    doMergeSameMySp_RowOrLine();
}

void MyTileMap::anewArrangeAllValidMySpTileBoxInTileMap() {
    std::vector<MySpTileBox*> list;
    for (int j = tileHeightNum - 1; j >= 0; --j)
        for (int i = 0; i < tileWidthNum; ++i)
            if (MySpTileBox* cell = cellAt(i, j); cell && shuffleEligible(cell->piece)) list.push_back(cell);
    if (list.empty()) return;
    Random& random = Random::instance();
    const int n = static_cast<int>(list.size());
    // Only the cells' piece references move; every piece keeps its kind, flags and picture.
    for (int pass = 0; pass < kShufflePasses; ++pass) {
        for (int k = 0; k < n; ++k) {
            const int r = random.next48bitNonNegative() % n;
            std::swap(list[static_cast<size_t>(k)]->piece, list[static_cast<size_t>(r)]->piece);
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        const MySpTileBox* cell = list[static_cast<size_t>(k)];
        if (shuffleEligible(cell->piece)) allValidMySpMoveToCenterAndMoveBack(cell->column, cell->row);
    }
}

void MyTileMap::allValidMySpMoveToCenterAndMoveBack(int i, int j) {
    const MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node()) return;
    const Vec2 home = cell->centre;
    cell->piece->node()->runAction(Sequence::create({
        MoveTo::create(0.5, reshuffleCentre()),
        DelayTime::create(0.3),
        MoveTo::create(0.5, home),
        Place::create(home),
    }));
}

void MyTileMap::prop3_RandomEffect(Vec2 point) {
    // Its end (reshuffleOver) comes with the token: at the end of the effect, or when the
    // effect is lost with its picture.
    WaitToken over = reshuffleWaitCount.take();
    if (!tileMap) {
        // No tile-map node to play the effect on: finish at once.
        over.complete();
        return;
    }
    Sprite* effect = nullptr;
    if (checkSpriteFrameIsExistOrNot("random2_0000.png", kShuffleSheet, kShuffleTexture))
        effect = Sprite::createWithSpriteFrameName("random2_0000.png");
    if (!effect) {
        tileMap->runAction(Sequence::create({
            DelayTime::create(kShuffleEffectTime),
            CallFunc::create([over]() mutable { over.complete(); }),
        }));
        return;
    }
    effect->setScale(2.0f);
    effect->setPosition(point);
    tileMap->addChild(effect, 32);
    std::vector<SpriteFrame*> frames;
    char name[32];
    for (int f = 0; f < kShuffleFrames; ++f) {
        // No leading zeros: 10 to 20 give five digits after the underscore.
        std::snprintf(name, sizeof name, "random2_000%d.png", f);
        if (SpriteFrame* frame = frameIfAny(name, kShuffleSheet, kShuffleTexture)) frames.push_back(frame);
    }
    RefPtr<Sprite> keep(effect);
    effect->runAction(Sequence::create({
        Animate::create(Animation::create(frames, kShuffleFrameDelay)),
        // One step: removing the effect ends its own actions (and lets this step go).
        CallFunc::create([this, keep, over] {
            WaitToken done = over;
            prop3_removeSp(keep.get());
            done.complete();
        }),
    }));
}

void MyTileMap::prop3_removeSp(Sprite* sprite) {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kShuffleSheet);
    TextureCache::getInstance()->removeTextureForKey(kShuffleTexture);
    if (sprite) sprite->removeFromParentAndCleanup(true);
}
