/*
 * Checks the board's model one step at a time: making and freeing pieces, finding the cell under a
 * touch, telling valid cells from others, and running the idle animation. The factory tests build
 * a factory of their own, while the board tests draw a small board as text, top row first, and
 * then read or alter its cells directly. Where time matters, a picture is first put into the scene
 * and the host is advanced by hand, so that a flag can be read just before and just after an
 * animation ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "MySpriteFactory.h"
#include "MyTileMap.h"
#include "engine/Action.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

class BoardModelTest : public test::GameTest {};

TEST_F(BoardModelTest, FactoryMakesFreshPiecesOfTheFiveKindsOnly) {
    RefPtr<MySpriteFactory> factory(new MySpriteFactory());
    // The RefPtr holds a reference besides the one that came with new; giving that one up leaves
    // the RefPtr as sole owner, so the factory goes when the test ends.
    factory->release();
    for (int k = 0; k < 5; ++k) {
        MySprite* p = factory->getSprite(k);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->type, k);
        EXPECT_EQ(p->number, 33);
        EXPECT_EQ(p->cover, 10);
        EXPECT_EQ(p->rot, 120);
        // One sum stands for five flags: it is zero when none of them is set.
        EXPECT_EQ(p->marked + p->hinting + p->stolen + p->eaten + p->trapped, 0);
        EXPECT_EQ(p->node()->getDisplayName(), "MySprite" + std::to_string(k) + "_0.png");
        EXPECT_EQ(p->node()->getParent(), nullptr);
        factory->freeMySprite(p);
    }
    // Kinds run from 0 to 4, so 5 is the first number past the end. A barrier does have type 5,
    // but getSprite does not hand it out; it comes from getSpriteBarrier and borrows the picture
    // of kind 0.
    EXPECT_EQ(factory->getSprite(5), nullptr);
    EXPECT_EQ(factory->getSprite(7), nullptr);
    MySprite* barrier = factory->getSpriteBarrier();
    EXPECT_EQ(barrier->type, 5);
    EXPECT_EQ(barrier->cover, 14);
    EXPECT_EQ(barrier->node()->getDisplayName(), "MySprite0_0.png");
    factory->freeMySprite(barrier);
}

TEST_F(BoardModelTest, RandomPiecesDrawTheFiveKindsEvenly) {
    RefPtr<MySpriteFactory> factory(new MySpriteFactory());
    factory->release();
    // A fixed seed repeats the same draws on each run, so the statistical bound below cannot fail
    // by chance now and then.
    Random::instance().seed(7);
    std::array<int, 5> counts{};
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        MySprite* p = factory->getRandomSprite();
        ++counts[static_cast<size_t>(p->type)];
        factory->freeMySprite(p);
    }
    // Chi-square with 4 degrees of freedom: 13.28 is the 1 % point.
    double chi = 0;
    // Each kind is expected 5000 / 5 = 1000 times. Counts of 1050, 950, 1000, 1000 and 1000 would
    // give 2500/1000 twice, a chi of 5, which is well under the bound.
    for (int c : counts) chi += (c - n / 5.0) * (c - n / 5.0) / (n / 5.0);
    EXPECT_LT(chi, 13.28) << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3] << " "
                          << counts[4];
    for (int c : counts) EXPECT_GT(c, 0);
}

TEST_F(BoardModelTest, FreeingAPieceTakesItsSpriteAndBadgesOffTheBoard) {
    RefPtr<MySpriteFactory> factory(new MySpriteFactory());
    factory->release();
    MySprite* p = factory->getSprite(2);
    // This extra reference keeps the picture alive after its piece is freed, so that its parent
    // and children can still be read.
    RefPtr<Sprite> node(p->node());
    scene->addChild(node.get());
    node->addChild(Node::create());
    factory->freeMySprite(p);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    factory->freeMySprite(nullptr);  // safe
}

TEST_F(BoardModelTest, CellsMapToTheirRectanglesAndBorderTouchesGoToTheBottomRowFirst) {
    test::TextBoard t({"012", "340", "123"});
    MyTileMap& b = t.board;
    // Cells are 72 units wide and high; rows count downward while y grows upward. For (2, 0) on
    // this board of three rows, x = 2 × 72 + 36 = 180 and y = (3 - 1 - 0) × 72 + 36 = 180.
    EXPECT_EQ(b.cellAt(0, 2)->centre, Vec2(36, 36));
    EXPECT_EQ(b.cellAt(2, 0)->centre, Vec2(180, 180));
    EXPECT_EQ(b.cellAt(1, 1)->rect, Rect(72, 72, 72, 72));
    struct Case {
        Vec2 p;
        int i, j;
    };
    const Case cases[] = {
        {{36, 36}, 0, 2},
        {{72, 100}, 0, 1},   // column border: left first
        {{100, 72}, 1, 2},   // row border: bottom row first
        {{72, 72}, 0, 2},    // corner of four cells
        {{216, 216}, 2, 0},  // outer corner is on the board
    };
    for (const Case& c : cases) {
        MySpTileBox* cell = b.get_SpTileBoxBaseOnTouPos(c.p);
        ASSERT_NE(cell, nullptr) << c.p.x << "," << c.p.y;
        EXPECT_EQ(cell->column, c.i);
        EXPECT_EQ(cell->row, c.j);
    }
    EXPECT_EQ(b.get_SpTileBoxBaseOnTouPos(Vec2(217, 10)), nullptr);
    EXPECT_EQ(b.get_SpTileBoxBaseOnTouPos(Vec2(-1, 10)), nullptr);
}

TEST_F(BoardModelTest, ValidityTestCountsHiddenBarriersButNotEmptyOrOffBoardCells) {
    test::TextBoard t({"0#", "1."});
    MyTileMap& b = t.board;
    EXPECT_TRUE(b.checkpTileBox_IJ_MySpriteDef_IsValid(0, 0));
    EXPECT_TRUE(b.checkpTileBox_IJ_MySpriteDef_IsValid(1, 0)) << "a hole holds a barrier piece";
    EXPECT_EQ(b.cellAt(1, 0)->landform, 0);
    EXPECT_FALSE(b.cellAt(1, 0)->piece->node()->isVisible());
    EXPECT_FALSE(b.checkpTileBox_IJ_MySpriteDef_IsValid(1, 1));
    EXPECT_FALSE(b.checkpTileBox_IJ_MySpriteDef_IsValid(2, 0));
    EXPECT_FALSE(b.checkpTileBox_IJ_MySpriteDef_IsValid(0, -1));
}

TEST_F(BoardModelTest, IdleAnimationRunsThreeTimesThenClearsTheHintFlag) {
    struct Case {
        int kind;
        int frames;
        float seconds;
    };
    for (Case c : {Case{0, 15, 0.6f}, Case{1, 31, 1.3f}, Case{2, 15, 0.6f}, Case{3, 29, 1.1f}, Case{4, 17, 0.6f}}) {
        EXPECT_EQ(MySpriteFactory::idleFrameCount(c.kind), c.frames);
        EXPECT_FLOAT_EQ(MySpriteFactory::idleDuration(c.kind), c.seconds);
    }
    test::TextBoard t({"1"});
    MySprite* p = t.board.cellAt(0, 0)->piece;
    scene->addChild(p->node());
    p->hinting = 1;
    t.board.spriteFactory->MySpriteAnimation(p, 0.f);
    t.board.spriteFactory->MySpriteAnimation(p, 0.f);  // not twice at once
    EXPECT_EQ(p->node()->getNumberOfRunningActions(), 1u);
    // Kind 1 takes 1.3 s a round and 0.5 s is added to each, so three rounds last 5.4 s. The flag
    // is read at 5.35 s and again at 5.45 s, on either side of the end.
    const double total = 3 * (1.3 + 0.5);
    host.advance(total - 0.05);
    EXPECT_EQ(p->hinting, 1);
    EXPECT_NE(p->node()->getDisplayName(), "") << "mid-animation";
    host.advance(0.1);
    EXPECT_EQ(p->hinting, 0);
    EXPECT_EQ(p->node()->getDisplayName(), "MySprite1_0.png") << "the frame before the animation is back";
    EXPECT_EQ(p->node()->getNumberOfRunningActions(), 0u);
}

TEST_F(BoardModelTest, RandomIdleAnimationSkipsBogBlockedTrappedAndHintingPieces) {
    // Every cell is ineligible for its own reason, so no animation may ever start.
    test::TextBoard t({"0#", "T1"});
    MyTileMap& b = t.board;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (b.cellAt(i, j)->piece) scene->addChild(b.cellAt(i, j)->piece->node());
    // The four reasons are: bog under (0, 0), a hole's barrier in (1, 0), a trapped piece in (0,
    // 1) and a piece already hinting in (1, 1).
    b.cellAt(0, 0)->landform = kLandformBog;
    b.cellAt(1, 1)->piece->hinting = 1;
    for (int n = 0; n < 200; ++n) b.mySpriteRandomAnimation();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(b.cellAt(i, j)->piece->node()->getNumberOfRunningActions(), 0u) << i << "," << j;
    // Made eligible, the ordinary piece animates sooner or later.
    b.cellAt(0, 0)->landform = kLandformOrdinary;
    // The choice is random, hence the many calls. One running action at the end also shows that
    // later calls did not start a second one on the same piece.
    for (int n = 0; n < 200; ++n) b.mySpriteRandomAnimation();
    EXPECT_EQ(b.cellAt(0, 0)->piece->node()->getNumberOfRunningActions(), 1u);
}

TEST_F(BoardModelTest, RestoreAndPlaceHelpers) {
    test::TextBoard t({"30"});
    MyTileMap& b = t.board;
    Sprite* node = b.cellAt(0, 0)->piece->node();
    // The picture is left on a later frame and far from its cell, so that both helpers have
    // something to undo: the first resets only the frame, the second the position.
    node->setSpriteFrame("MySprite3_12.png");
    node->setPosition(500, 500);
    b.setRestoreOriginalFrameIfStopAniamtionInMidAniamte(0, 0);
    EXPECT_EQ(node->getDisplayName(), "MySprite3_0.png");
    b.placeMySpriteToRightPosition();
    EXPECT_EQ(node->getPosition(), b.cellAt(0, 0)->centre);
}

}  // namespace
