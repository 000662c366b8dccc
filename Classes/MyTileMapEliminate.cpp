// One elimination pass: lines of three, four, five and more, crossings, the
// numbers pieces carry, and the removal animations.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "MainGame.h"
#include "MyOptions.h"
#include "MyScore.h"
#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {
// Frames named with a format and an index, left out when the sheet lacks them.
Animation* frameAnimation(const char* format, int first, int last, float delay) {
    // An index whose frame the sheet lacks adds nothing, so the animation gets shorter by one
    // delay instead of failing.
    std::vector<SpriteFrame*> frames;
    char name[40];
    for (int k = first; k <= last; ++k) {
        std::snprintf(name, sizeof name, format, k);
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) frames.push_back(f);
    }
    return Animation::create(frames, delay);
}

// The plain sprite stands in when the frame is missing. Callers set positions and run actions on
// the result without a null check, and in EliEffect1 those actions also take the line, so the
// sprite matters beyond its picture.
Sprite* frameSprite(const char* frame) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    return s ? s : Sprite::create();
}
}  // namespace

// Kinds outside 0 to 4 have no goal and give 0, which couldAddNumberOrNotForMySprite reads the
// same way as a goal already used up: no number is given.
int MyTileMap::goalOfKind(int k) {
    switch (k) {
        case 0: return MySpGoal0;
        case 1: return MySpGoal1;
        case 2: return MySpGoal2;
        case 3: return MySpGoal3;
        case 4: return MySpGoal4;
        default: return 0;
    }
}

// Returns true when the cell lies in a line, even if nothing is taken on this call: four-lines and
// five-lines may only be counted here and taken on a later call or by an effect. Three-lines and
// lines of other lengths are taken at once.
bool MyTileMap::doMergeRowOrLineAfterGreenOrRot(int i, int j) {
    const bool row = couldRow_MergeOrnot(i, j);
    const bool column = couldLine_MergeOrnot(i, j);
    if (!row && !column) return false;
    boardSettled = 0;
    MySpTileBox* cell = cellAt(i, j);
    // Both touch pointers must be set. fourLine clears them after using them, so one swap starts
    // at most one four-line effect this way; later calls go by the count.
    auto swapped = [&] { return touchBeganBox && touchMovedBox && (cell == touchBeganBox || cell == touchMovedBox); };

    // The four-line rule, for a row (horizontal) or a column.
    auto fourLine = [&](bool horizontal) {
        // Each call that meets a four-line adds one. With no swapped cell among them, four calls
        // count 1, 2, 3, 4 and the fourth one acts for the line.
        int& count = horizontal ? row4Count : line4Count;
        ++count;
        if (swapped()) {
            EliEffect1(i, j);
            fourSourceBox = cell;
            count = 0;
            touchBeganBox = touchMovedBox = nullptr;
        } else if (count == 4) {
            count = 0;
            bool placed = false;
            // fourSourceBox stays set until the last step of EliEffect1, so a null here means no
            // earlier effect still holds it.
            if (!fourSourceBox) {
                struct Candidate {
                    int i, j;
                    bool ok;
                };
                // The neighbours come before the cell itself. For a row on columns 2 to 5 whose
                // fourth call is at column 5, column 4 is tried first, its run is 4, and the
                // effect starts there. The ok flag keeps the run check from being asked about a
                // cell off the board.
                const Candidate candidates[3] = {
                    horizontal ? Candidate{i - 1, j, i > 0} : Candidate{i, j - 1, j > 0},
                    horizontal ? Candidate{i + 1, j, i + 1 < tileWidthNum} : Candidate{i, j + 1, j + 1 < tileHeightNum},
                    Candidate{i, j, true},
                };
                for (const Candidate& c : candidates) {
                    if (!c.ok) continue;
                    const int run = horizontal ? check_row(c.i, c.j) : check_line(c.i, c.j);
                    if (run == 4) {
                        EliEffect1(c.i, c.j);
                        fourSourceBox = cellAt(c.i, c.j);
                        placed = true;
                        break;
                    }
                }
            }
            // Another four-line effect is still running (or none fits): the line goes as a
            // plain one, else the pass would take nothing and the move would never end.
            if (!placed) horizontal ? addMySpToRemoveArrInRow(i, j) : addMySpToRemoveArrInLine(i, j);
        }
    };
    // The effect takes pieces by type over the whole board, so it doesn't matter which cell of the
    // line starts it, and no candidates are tried as in fourLine.
    auto fiveLine = [&](bool horizontal) {
        int& count = horizontal ? row5Count : line5Count;
        ++count;
        if (swapped()) {
            prop4_EffectForFiveEli(i, j);
        } else if (count == 5) {
            count = 0;
            prop4_EffectForFiveEli(i, j);
        }
    };
    auto single = [&](bool horizontal) {
        // Until the first touch, lines of whatever length go as plain ones: no counters, no
        // effects and no numbers.
        if (beforeFirstTouch) {
            horizontal ? addMySpToRemoveArrInRow(i, j) : addMySpToRemoveArrInLine(i, j);
            return;
        }
        const int n = horizontal ? check_row(i, j) : check_line(i, j);
        // The line is handed over before the numbers are given, because a marked piece is refused
        // a number. Each cell of the line gives to its own neighbours once as part of a row and
        // once as part of a column, however often it is visited.
        if (n == 3) {
            horizontal ? addMySpToRemoveArrInRow(i, j) : addMySpToRemoveArrInLine(i, j);
            reduceMySpNum();
            if (firstNumbersOfThisPass(i, j, horizontal ? kNumberedRow : kNumberedColumn))
                EliThreeAddOneForAround(i, j);
        } else if (n == 4) {
            fourLine(horizontal);
        } else if (n == 5) {
            // Only a run of exactly five gets the effect; longer runs fall through to the plain
            // removal below.
            fiveLine(horizontal);
        } else {
            horizontal ? addMySpToRemoveArrInRow(i, j) : addMySpToRemoveArrInLine(i, j);
        }
    };

    // A cell in both a row and a column is handled as a crossing whatever the two lengths are, so
    // the counters for four and five are not touched here.
    if (row && column) {
        if (beforeFirstTouch) {
            addMySpToRemoveArrInLine(i, j);
            addMySpToRemoveArrInRow(i, j);
        } else {
            EliEffect6(i, j);
            crossSourceBox = cell;
        }
    } else {
        // Exactly one of the two flags is true at this point, so row being false means the line is
        // a column.
        single(row);
    }
    MyOptions::playMusic("ThreeEli.mp3");
    return true;
}

// Takes the unbroken run of one type through the cell. With matching pieces on columns 2 to 6 and
// i = 4, the first leg takes 4, 3, 2 and stops at 1, and the second takes 5 and 6. Starting the
// second leg at i + 1 hands the centre over only once. A frozen piece of the same type doesn't end
// the run.
void MyTileMap::takeRunThrough(int i, int j, bool horizontal) {
    MySpTileBox* centre = cellAt(i, j);
    if (!centre || !centre->piece) return;
    const kMySpType t = centre->piece->type;
    // From (i, j) back to the edge, then on from the next cell; each leg stops at an empty cell or another type.
    auto take = [&](int c, int r) {
        MySpTileBox* cell = cellAt(c, r);
        if (!cell || !cell->piece || cell->piece->type != t) return false;
        addMySpriteToRemoveSpArr(c, r);
        return true;
    };
    if (horizontal) {
        for (int c = i; c >= 0 && take(c, j); --c) {}
        for (int c = i + 1; c < tileWidthNum && take(c, j); ++c) {}
    } else {
        for (int r = j; r >= 0 && take(i, r); --r) {}
        for (int r = j + 1; r < tileHeightNum && take(i, r); ++r) {}
    }
}

void MyTileMap::addMySpToRemoveArrInRow(int i, int j) { takeRunThrough(i, j, true); }

void MyTileMap::addMySpToRemoveArrInLine(int i, int j) { takeRunThrough(i, j, false); }

// The removal paths for lines, five-lines and crossings all come through here, so this is where
// ice is told apart from a real removal. Empty cells are ignored.
void MyTileMap::addMySpriteToRemoveSpArr(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece) return;
    MySprite* piece = cell->piece;
    if (piece->cover == kMySpCoverFrozen) {
        // Only the ice breaks; the piece stays and is free from then on.
        if (piece->marked) return;
        // The cover is free from the next line on, so the mark is what still keeps a number off
        // this piece while it is set.
        piece->marked = 1;
        piece->cover = kMySpCoverFree;
        iceRupture(i, j);
        return;
    }
    addMySpriteToRemoveSpArrAfterIceRupture(i, j);
}

// ---- four-line, five-line and cross effects ----------------------------------

void MyTileMap::EliEffect1(int i, int j) {
    // The line is not taken here but halfway through the animation: up to 8 frames of 0.0625 s,
    // about half a second, pass first. The callbacks keep only the coordinates and look the board
    // up again when they run.
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || cell->piece->type == kMySpTypeBlocked || !tileMap) return;
    checkSpriteFrameIsExistOrNot("effect1_0001.png", "Effect10.plist", "Effect10.pvr.ccz");
    Sprite* effect = frameSprite("effect1_0001.png");
    effect->setPosition(cell->centre);
    effect->setScale(2.0f);
    tileMap->addChild(effect, 30);
    Animation* a = frameAnimation("effect1_000%d.png", 0, 7, 0.0625f);
    Animation* b = frameAnimation("effect1_000%d.png", 8, 15, 0.0625f);
    // Until it has taken its line the move is still running.
    WaitToken pending = fourEffectsRunning.take();
    // The order matters: the line is taken and the token completed, then the numbers are given
    // while the second half plays. fourSourceBox must last until then, since addNumberForMySprite
    // starts its sparks from it.
    effect->runAction(Sequence::create({
        Animate::create(a),
        CallFunc::create([this, i, j, pending]() mutable {
            fourElimMethonInRowAndLine(i, j);
            pending.complete();
        }),
        CallFunc::create([this] { reduceMySpNum(); }),
        Spawn::create({Animate::create(b), CallFunc::create([this, i, j] { EliFourAddOneForAround(i, j); })}),
        CallFuncN::create([this](Node* self) {
            // The sheet goes with the effect; the check at the top of EliEffect1 asks for it again
            // the next time.
            SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Effect10.plist");
            TextureCache::getInstance()->removeTextureForKey("Effect10.pvr.ccz");
            self->removeFromParentAndCleanup(true);
            // Clearing this lets fourLine place an effect by count again.
            fourSourceBox = nullptr;
        }),
    }));
}

// Called from the middle of the animation, so both directions are tested afresh; a direction that
// no longer forms a line is left alone.
void MyTileMap::fourElimMethonInRowAndLine(int i, int j) {
    if (couldRow_MergeOrnot(i, j)) addMySpToRemoveArrInRow(i, j);
    if (couldLine_MergeOrnot(i, j)) addMySpToRemoveArrInLine(i, j);
}

// Only shows particles and plays the sound; the pieces are taken by prop4_EffectForFiveEli.
void MyTileMap::prop4_ClearSame(Vec2 p) {
    particle_EffectEliSameMySp(p);
    MyOptions::playMusic("prop4Music.mp3");
}

// The particles start from the middle of the board, not from the line: on a board 7 cells wide
// that is column 3, since 7 / 2 rounds down. They are shown even if the source cell turns out to
// be empty.
void MyTileMap::prop4_EffectForFiveEli(int i, int j) {
    if (MySpTileBox* middle = cellAt(tileWidthNum / 2, tileHeightNum / 2)) prop4_ClearSame(middle->centre);
    MySpTileBox* source = cellAt(i, j);
    if (!source || !source->piece) return;
    const kMySpType t = source->piece->type;
    // The whole board is scanned, source cell included. Frozen pieces of the type lose their ice
    // but stay, as addMySpriteToRemoveSpArr decides.
    for (int c = 0; c < tileWidthNum; ++c)
        for (int r = 0; r < tileHeightNum; ++r)
            if (MySpTileBox* cell = cellAt(c, r); cell && cell->piece && cell->piece->type == t)
                addMySpriteToRemoveSpArr(c, r);
}

// A blocked or frozen piece at the crossing stops the whole effect, arms included. On repeated
// calls for the same cell only the numbers are held back by the pass record; particles, removal
// and sound are not.
void MyTileMap::EliEffect6(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || cell->piece->type == kMySpTypeBlocked || cell->piece->cover == kMySpCoverFrozen)
        return;
    particle_EffectEliRowAndLine(cell->centre);
    fiveElimMethonInRowAndLine(i, j);
    reduceMySpNum();
    if (firstNumbersOfThisPass(i, j, kNumberedCross)) EliLineAndRowFive(i, j);
    MyOptions::playMusic("Effect6.mp3");
}

// Unlike takeRunThrough, this reaches across gaps. For a row A, A, empty, A, B started at column 0
// it takes columns 0, 1 and 3 and stops at 4.
void MyTileMap::fiveElimMethonInRowAndLine(int i, int j) {
    MySpTileBox* centre = cellAt(i, j);
    if (!centre || !centre->piece) return;
    const kMySpType t = centre->piece->type;
    // Missing and empty cells are passed over; a piece of another type ends the direction.
    auto walk = [&](int c, int r, int dc, int dr) {
        for (; onBoard(c, r); c += dc, r += dr) {
            MySpTileBox* cell = cellAt(c, r);
            if (!cell || !cell->piece) continue;
            if (cell->piece->type != t) break;
            addMySpriteToRemoveSpArr(c, r);
        }
    };
    // Only the first walk includes the centre; the others begin one cell away. If that cell is off
    // the board, the walk ends before its first step.
    walk(i, j, 1, 0);
    walk(i - 1, j, -1, 0);
    walk(i, j + 1, 0, 1);
    walk(i, j - 1, 0, -1);
}

void MyTileMap::particle_EffectEliSameMySp(Vec2 p) {
    if (!tileMap) return;
    ParticleSystem* ps = ParticleSystem::create("eliSameColorSp.plist");
    if (!ps) return;
    ps->setBlendMode(BlendMode::Additive);
    ps->setScale(2.0f);
    ps->setDuration(1.0f);
    // The node removes itself when the particles end, so no pointer to it is kept.
    ps->setAutoRemoveOnFinish(true);
    ps->setPosition(p);
    tileMap->addChild(ps, 16);
}

void MyTileMap::particle_EffectEliRowAndLine(Vec2 p) {
    if (!tileMap) return;
    for (const char* file : {"heng.plist", "shu.plist"}) {
        ParticleSystem* ps = ParticleSystem::create(file);
        if (!ps) continue;
        ps->setBlendMode(BlendMode::Additive);
        // Only this one has its running time set here; the other keeps the duration from its own
        // file.
        if (std::string(file) == "heng.plist") ps->setDuration(1.0f);
        ps->setAutoRemoveOnFinish(true);
        ps->setPosition(p);
        tileMap->addChild(ps, 16);
    }
}

// ---- numbers --------------------------------------------------------------------

bool MyTileMap::firstNumbersOfThisPass(int i, int j, NumberedVisit what) {
    // Asking also claims: a true answer sets the bit, so call this only when the numbers will
    // really be given. Each kind of visit has its own bit, so a cell used for a row can still be
    // used for a column or a crossing.
    if (!onBoard(i, j)) return false;
    // Cells are stored column by column: with 9 rows, cell (2, 3) has index 2 * 9 + 3 = 21.
    const size_t at = static_cast<size_t>(i) * static_cast<size_t>(tileHeightNum) + static_cast<size_t>(j);
    // A record of the wrong size, including an empty one, is replaced with zeros, so all cells
    // count as not yet visited.
    if (numberedThisPass.size() != static_cast<size_t>(tileWidthNum) * static_cast<size_t>(tileHeightNum))
        numberedThisPass.assign(static_cast<size_t>(tileWidthNum) * static_cast<size_t>(tileHeightNum), 0);
    if (numberedThisPass[at] & what) return false;
    numberedThisPass[at] |= what;
    return true;
}

// Callers pass neighbours without checking the edges, so the board test here is what lets them
// work at the border. The result tells whether the piece passed the checks and was handed on for
// its number.
bool MyTileMap::couldAddNumberOrNotForMySprite(int i, int j, int n) {
    if (!onBoard(i, j)) return false;
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece) return false;
    const MySprite* p = cell->piece;
    if (p->type < 0 || p->type > 4 || p->cover == kMySpCoverFrozen || p->rot == kMySpRotRotten ||
        goalOfKind(p->type) <= 0 || p->marked)
        return false;
    addNumberForMySprite(i, j, n);
    return true;
}

void MyTileMap::showNumberBadge(MySprite* piece, int n) {
    Sprite* node = piece ? piece->node() : nullptr;
    if (!node) return;
    checkSpriteFrameIsExistOrNot("MySpNumBg.png", "MainGame.plist", "MainGame.pvr.ccz");
    Sprite* badge = frameSprite("MySpNumBg.png");
    const Size ps = node->getContentSize();
    // Right of the middle and below it: on a piece of 60 by 60 the badge sits at (42, 18).
    badge->setPosition(ps.width * 0.7f, ps.height * 0.3f);
    // The new badge takes the old one's place: stacking them only piles up nodes to draw.
    while (node->getChildByTag(kNumberBadgeTag)) node->removeChildByTag(kNumberBadgeTag);
    node->addChild(badge, 3, kNumberBadgeTag);
    // Eight characters are ample, as addNumberForMySprite passes at most 7.
    char text[8] = {};
    std::snprintf(text, sizeof text, "%d", n);
    if (LabelAtlas* label = LabelAtlas::create(text, "MySpNumLable.png", 14, 20, '0')) {
        // In the middle of the badge's disc, whatever the size of the piece; its
        // digits are tall enough to read at a glance.
        const Size bs = badge->getContentSize();
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(bs.width * 0.5f, bs.height * 0.5f);
        badge->addChild(label, 6);
    }
}

// The number and badge change at once; the sparks are only decoration and arrive later. With both
// a four-line source and a crossing source set, two sparks fly to the same piece.
void MyTileMap::addNumberForMySprite(int i, int j, int n) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece) return;
    MySprite* piece = cell->piece;
    if (piece->type == kMySpTypeBlocked || piece->marked || piece->cover == kMySpCoverFrozen) return;
    if (fourSourceBox) EliEffect8(fourSourceBox->column, fourSourceBox->row, i, j);
    if (crossSourceBox) EliEffect8(crossSourceBox->column, crossSourceBox->row, i, j);
    if (bonusPhase && tileWidthNum > 0 && tileHeightNum > 0) {
        Random& random = Random::instance();
        // The limit keeps a board with few usable cells from holding the loop up. If all 20 tries
        // miss, no spark flies but the number is still added.
        for (int tries = 0; tries < 20; ++tries) {
            const int c = static_cast<int>(random.random32() % static_cast<uint32_t>(tileWidthNum));
            const int r = static_cast<int>(random.random32() % static_cast<uint32_t>(tileHeightNum));
            MySpTileBox* from = cellAt(c, r);
            if (from && from->piece && from->piece->type != kMySpTypeBlocked) {
                EliEffect8(c, r, i, j);
                break;
            }
        }
    }
    // Numbers are stored as an offset from kMySpNumberNone; a value outside the known range counts
    // as 0.
    const int current = piece->number >= kMySpNumberNone && piece->number <= kMySpNumberLast
                            ? piece->number - kMySpNumberNone
                            : 0;
    // The sum stops at 7: a piece at 1 given 2 shows 3, and a piece at 6 given 2 shows 7.
    const int number = std::min(current + n, 7);
    piece->number = kMySpNumberNone + number;
    showNumberBadge(piece, number);
}

void MyTileMap::EliThreeAddOneForAround(int i, int j) {
    couldAddNumberOrNotForMySprite(i + 1, j, 1);
    couldAddNumberOrNotForMySprite(i, j + 1, 1);
    couldAddNumberOrNotForMySprite(i - 1, j, 1);
    couldAddNumberOrNotForMySprite(i, j - 1, 1);
}

// Each cell of the line gives 2 to its four neighbours. Those include the line's own cells, which
// are kept out only by the marked test, so the line has to be taken first.
void MyTileMap::EliFourAddOneForAround(int i, int j) {
    MySpTileBox* centre = cellAt(i, j);
    if (!centre || !centre->piece) return;
    const kMySpType t = centre->piece->type;
    auto around = [&](int c, int r) {
        couldAddNumberOrNotForMySprite(c - 1, r, 2);
        couldAddNumberOrNotForMySprite(c, r + 1, 2);
        couldAddNumberOrNotForMySprite(c + 1, r, 2);
        couldAddNumberOrNotForMySprite(c, r - 1, 2);
    };
    auto sameType = [&](int c, int r) {
        MySpTileBox* cell = cellAt(c, r);
        return cell && cell->piece && cell->piece->type == t;
    };
    // A line whose numbers were given in this pass (by an effect placed on another of its
    // cells in the other sweep) gets none again; its first cell stands for it.
    if (couldRow_MergeOrnot(i, j)) {
        // For a line on columns 2 to 5, effects at columns 3 and 4 both walk back to 2 and ask for
        // the same bit, so only the first one gives numbers.
        int first = i;
        while (first > 0 && sameType(first - 1, j)) --first;
        if (firstNumbersOfThisPass(first, j, kNumberedFourRow)) {
            for (int c = i; c < tileWidthNum && sameType(c, j); ++c) around(c, j);
            for (int c = i - 1; c >= 0 && sameType(c, j); --c) around(c, j);
        }
    }
    if (couldLine_MergeOrnot(i, j)) {
        int first = j;
        while (first > 0 && sameType(i, first - 1)) --first;
        if (firstNumbersOfThisPass(i, first, kNumberedFourColumn)) {
            for (int r = j; r < tileHeightNum && sameType(i, r); ++r) around(i, r);
            for (int r = j - 1; r >= 0 && sameType(i, r); --r) around(i, r);
        }
    }
}

// Each ray runs to the edge of the board. Cells of the centre's type give 2 to their neighbours
// until another type appears; beyond it each piece, whatever its type, is offered 1. For A, A, B,
// C, A from column 0, B is offered 2 as the neighbour of column 1 and nothing more, while C and
// the last A are offered 1 each. A gap doesn't end the run.
void MyTileMap::EliLineAndRowFive(int i, int j) {
    MySpTileBox* centre = cellAt(i, j);
    if (!centre || !centre->piece) return;
    const kMySpType t = centre->piece->type;
    auto ray = [&](int c, int r, int dc, int dr) {
        bool running = true;
        for (; onBoard(c, r); c += dc, r += dr) {
            MySpTileBox* cell = cellAt(c, r);
            const bool empty = !cell || !cell->piece;
            if (running && !empty && cell->piece->type == t) {
                couldAddNumberOrNotForMySprite(c - 1, r, 2);
                couldAddNumberOrNotForMySprite(c, r + 1, 2);
                couldAddNumberOrNotForMySprite(c + 1, r, 2);
                couldAddNumberOrNotForMySprite(c, r - 1, 2);
            } else if (running && !empty) {
                running = false;  // the first piece of another type gets nothing
            } else {
                couldAddNumberOrNotForMySprite(c, r, 1);
            }
        }
    };
    ray(i, j, 1, 0);
    ray(i - 1, j, -1, 0);
    ray(i, j + 1, 0, 1);
    ray(i, j - 1, 0, -1);
}

void MyTileMap::EliEffect8(int si, int sj, int ti, int tj) {
    if (!onBoard(si, sj) || !onBoard(ti, tj) || !tileMap) return;
    MySpTileBox* from = cellAt(si, sj);
    MySpTileBox* to = cellAt(ti, tj);
    if (!from || !to) return;
    checkSpriteFrameIsExistOrNot("effect8_0000.png", "AddSpNumAnition.plist", "AddSpNumAnition.pvr.ccz");
    Sprite* spark = frameSprite("effect8_0000.png");
    Vec2 start = from->centre;
    if (bonusPhase) {
        const float y = to->piece && to->piece->node() ? to->piece->node()->getPositionY() : to->centre.y;
        // In the bonus phase the given source cell is ignored and the spark enters from beyond the
        // nearer side: on a board 8 wide, columns 0 to 3 from the left and 4 to 7 from the right.
        // The piece's own height is preferred, as its node may not be at the cell's centre.
        start = Vec2(ti < tileWidthNum / 2 ? -0.1f * visibleSize.width : 1.1f * visibleSize.width, y);
    }
    spark->setPosition(start);
    tileMap->addChild(spark, 12);
    // The flight lasts 0.5 s, but three rounds of five frames at 0.04 s take 0.6 s, so with all
    // frames present the spark rests on the target for 0.1 s before the burst.
    spark->runAction(Sequence::create({
        Spawn::create({Repeat::create(Animate::create(frameAnimation("effect8_000%d.png", 0, 4, 0.04f)), 3),
                       MoveTo::create(0.5, to->centre)}),
        CallFuncN::create([this, ti, tj](Node* self) {
            self->removeFromParentAndCleanup(true);
            EliEffect9(ti, tj);
        }),
    }));
}

void MyTileMap::EliEffect9(int i, int j) {
    if (!onBoard(i, j) || !tileMap) return;
    MySpTileBox* cell = cellAt(i, j);
    if (!cell) return;
    Sprite* burst = frameSprite("effect9_0000.png");
    burst->setPosition(cell->centre);
    tileMap->addChild(burst, 12);
    burst->runAction(Sequence::create({
        Animate::create(frameAnimation("effect9_000%d.png", 0, 11, 0.025f)),
        CallFuncN::create([this](Node* self) {
            self->removeFromParentAndCleanup(true);
            // The first burst to end clears the crossing source, so numbers given after that start
            // no spark from it.
            crossSourceBox = nullptr;
        }),
    }));
}

// ---- removal animations ---------------------------------------------------------

// The first removal animation to end clears the whole pass. Each holds a token of the
// clearing's wait, which it never completes: if every one goes unfinished (its picture
// went), the count comes down to zero and the pass is cleared all the same.
void MyTileMap::myAnimationOfBeganDoMerge(int i, int j, Vec2 point) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node()) return;
    // Taken after the checks, so a piece without a node adds nothing to the count. The callback
    // holds a copy, which ties the token to the life of the action.
    WaitToken wait = clearingWaitCount.take();
    cell->piece->node()->runAction(
        Sequence::create({Place::create(point), CallFunc::create([this, wait] { clearMySpriteArrAndPointer(); })}));
}

void MyTileMap::myAnimationOfDoMerge(int i, int j, Vec2 point) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node()) return;
    // The same wait as in myAnimationOfBeganDoMerge, but the clearing comes only after the 0.6 s
    // slide to the point.
    WaitToken wait = clearingWaitCount.take();
    cell->piece->node()->runAction(Sequence::create(
        {MoveTo::create(0.6, point), CallFunc::create([this, wait] { clearMySpriteArrAndPointer(); })}));
}

void MyTileMap::myAnimationOfPlaceMerge(int i, int j, Vec2) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node()) return;
    WaitToken wait = clearingWaitCount.take();
    cell->piece->node()->runAction(Sequence::create({
        // Three pulses of 0.1 s up and 0.1 s down last 0.6 s, as long as the slide in
        // myAnimationOfDoMerge, and end at scale 1. The point is ignored: the piece stays where it
        // is.
        Repeat::create(Sequence::create({ScaleTo::create(0.1, 1.2f), ScaleTo::create(0.1, 1.0f)}), 3),
        CallFunc::create([this, wait] { clearMySpriteArrAndPointer(); }),
    }));
}
