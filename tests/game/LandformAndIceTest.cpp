#include <gtest/gtest.h>

#include "MyTileMap.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

class LandformAndIceTest : public test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Rotten pictures for the five kinds.
        writeSheet("MainGame.plist", "MainGame.pvr.ccz",
                   {"MySp0Rot.png", "MySp1Rot.png", "MySp2Rot.png", "MySp3Rot.png", "MySp4Rot.png", "ice.png"});
    }
    int frozenCount() const {
        int n = 0;
        for (int i = 0; i < tileWidthNum; ++i)
            for (int j = 0; j < tileHeightNum; ++j) {
                const MySpTileBox* c = board()->cellAt(i, j);
                n += c->piece && c->piece->cover == kMySpCoverFrozen;
            }
        return n;
    }
};

TEST_F(LandformAndIceTest, BogRotsAtOnceAndLawnLeavesNormalPiecesNormal) {
    play({".....", ".....", "....."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
         test::tileObjects(4, {{0, 0, 10}, {1, 0, 9}}, 3));
    EXPECT_EQ(board()->cellAt(0, 0)->piece->rot, kMySpRotRotten);
    EXPECT_EQ(board()->cellAt(1, 0)->piece->rot, kMySpRotNormal);
    EXPECT_EQ(board()->cellAt(0, 0)->piece->node()->getDisplayName(),
              "MySp" + std::to_string(board()->cellAt(0, 0)->piece->type) + "Rot.png");
    EXPECT_TRUE(inputOn());
}

TEST_F(LandformAndIceTest, RotSpreadsAlongALineAndRottenPiecesCountForNothing) {
    play({".....", ".....", ".....", ".....", "....."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
         test::tileObjects(4, {{2, 0, 10}}, 5));
    // Moving (0,1) up makes 0 0 0 in the top row; the 0 at (2,0) stands on bog.
    setPieces({"10023", "02341", "23412", "34123", "41234"});
    board()->changeMySpGreenToRot(2, 0);  // as the next pass start would
    host.advance(0.5);
    ASSERT_EQ(board()->cellAt(2, 0)->piece->rot, kMySpRotRotten);
    swap(0, 1, 0, 0);
    ASSERT_GE(untilInput(), 0);
    EXPECT_EQ(board()->collectedCount[0], 0) << "the whole line rotted before it was cleared";
}

TEST_F(LandformAndIceTest, WinterFreezesOneMorePiecePerSpentMove) {
    play({".....", ".....", ".....", ".....", "....."}, "[1, 20, 10, 10, 0, 0, 0, 4, 0]");
    setPieces({"10023", "02341", "23412", "34123", "41234"});
    EXPECT_EQ(frozenCount(), 0);
    swap(0, 1, 0, 0);
    ASSERT_GE(untilInput(), 0);
    EXPECT_EQ(frozenCount(), 1);
}

TEST_F(LandformAndIceTest, OtherSeasonsNeverFreeze) {
    play({".....", ".....", ".....", ".....", "....."}, "[1, 20, 10, 10, 0, 0, 0, 3, 0]");
    setPieces({"10023", "02341", "23412", "34123", "41234"});
    swap(0, 1, 0, 0);
    ASSERT_GE(untilInput(), 0);
    EXPECT_EQ(frozenCount(), 0);
}

TEST_F(LandformAndIceTest, AFrozenMemberOfALineOnlyLosesItsIce) {
    play({".....", ".....", ".....", ".....", "....."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
         test::tileObjects(2, {{2, 0, 8}}, 5));
    setPieces({"10023", "02341", "23412", "34123", "41234"});
    MySprite* frozen = board()->cellAt(2, 0)->piece;
    frozen->cover = kMySpCoverFrozen;
    swap(0, 1, 0, 0);
    ASSERT_GE(untilInput(), 0);
    EXPECT_EQ(frozen->cover, kMySpCoverFree);
    EXPECT_EQ(board()->collectedCount[0], 2) << "the two free pieces count; the thawed one stays";
}

}  // namespace
