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

// The ice over (2,1) is still breaking when the cell under it is refilled: the
// thawing piece keeps its cell until its ice is gone, and the ice-break never
// takes whatever piece stands in that cell for clearing.
TEST_F(LandformAndIceTest, APieceWhoseIceIsBreakingKeepsItsCellThroughARefill) {
    play({".....", ".....", ".....", ".....", "....."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
         test::tileObjects(2, {{2, 1, 8}}, 5));
    setPieces({"10123", "02341", "23412", "34123", "41234"});
    MySprite* thawing = board()->cellAt(2, 1)->piece;
    MySprite* above = board()->cellAt(2, 0)->piece;
    thawing->cover = kMySpCoverFrozen;  // the new piece sits under the level's ice
    writeSheet("Season.plist", "Season.pvr.ccz",
               {"rupture00.png", "rupture01.png", "rupture02.png", "rupture03.png", "rupture04.png", "rupture05.png",
                "rupture06.png"});
    ASSERT_NE(board()->iceSprites[2][1], nullptr);
    board()->beforeFirstTouch = 0;                           // as in play, after the first move
    board()->addMySpriteToRemoveSpArrAfterIceRupture(2, 2);  // cleared 0.6 s from now
    host.advance(0.4);
    board()->addMySpriteToRemoveSpArr(2, 1);  // its ice breaks for 0.5 s, past that refill
    ASSERT_GE(untilInput(), 0);
    host.advance(2.0);
    EXPECT_EQ(board()->cellAt(2, 1)->piece, thawing) << "the thawing piece fell out from under its ice";
    EXPECT_EQ(thawing->cover, kMySpCoverFree);
    EXPECT_EQ(thawing->marked, 0);
    EXPECT_EQ(board()->iceSprites[2][1], nullptr);
    EXPECT_EQ(board()->cellAt(2, 0)->piece, above) << "the ice-break took a piece that had fallen in";
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j)
            EXPECT_NE(board()->cellAt(i, j)->piece, nullptr) << i << "," << j;
}

// A clearing that no swap started (an effect, a creature, the idle move search)
// still keeps the player's hands off the board until it has settled.
TEST_F(LandformAndIceTest, AClearingStartedOutsideAMoveLocksTheBoardUntilItSettles) {
    play({".....", ".....", ".....", ".....", "....."});
    setPieces({"10123", "02341", "23412", "34123", "41234"});
    board()->beforeFirstTouch = 0;
    ASSERT_TRUE(inputOn());
    board()->addMySpriteToRemoveSpArrAfterIceRupture(2, 2);
    EXPECT_FALSE(inputOn());
    EXPECT_GE(untilInput(), 0.6) << "the removal takes 0.6 s and the refill falls after it";
    EXPECT_FALSE(board()->cascadeRunning());
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j) EXPECT_NE(board()->cellAt(i, j)->piece, nullptr) << i << "," << j;
}

// Bog turns a piece's picture while the piece is still falling into its cell: the
// board still hears it land and gives the player the board back.
TEST_F(LandformAndIceTest, APieceThatRotsWhileFallingStillLands) {
    play({".....", ".....", ".....", ".....", "....."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
         test::tileObjects(4, {{0, 4, 10}}, 5));
    setPieces({"10123", "02341", "23412", "34123", "41234"});
    board()->beforeFirstTouch = 0;
    board()->addMySpriteToRemoveSpArrAfterIceRupture(0, 4);
    host.advance(0.7);  // cleared at 0.6 s; the piece from above is on its way down
    ASSERT_GT(board()->fallWaitCount, 0);
    MySprite* falling = board()->cellAt(0, 4)->piece;
    ASSERT_NE(falling, nullptr);
    ASSERT_TRUE(falling->landingPending);
    board()->changeMySpGreenToRot(0, 4);
    EXPECT_GE(untilInput(), 0);
    EXPECT_EQ(board()->fallWaitCount, 0);
    EXPECT_EQ(falling->rot, kMySpRotRotten);
    EXPECT_EQ(falling->node()->getPosition(), board()->cellAt(0, 4)->centre);
}

// A piece's picture goes while a pass waits its 0.1 s: the pass still looks for
// lines and ends, so the idle hint (and the end of a level without moves) still come.
TEST_F(LandformAndIceTest, APassStillEndsWhenAPictureGoesDuringItsDelay) {
    play({".....", ".....", ".....", ".....", "....."});
    setPieces({"10123", "02341", "23412", "34123", "41234"});
    board()->beforeFirstTouch = 0;
    board()->doMergeSameMySp_RowOrLine();
    board()->putPiece(1, 1, 2);  // the old piece and its picture are gone
    host.advance(0.2);
    EXPECT_EQ(board()->mergeWaitCount, 0);
    EXPECT_FALSE(board()->cascadeRunning());
}

// The settle turns the bog pieces again; the board is handed back only when that is
// over, so a swap cannot run into it (it lost its animation and its move).
TEST_F(LandformAndIceTest, InputComesBackAfterTheSettlesLandformChanges) {
    play({".....", ".....", ".....", ".....", "....."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
         test::tileObjects(4, {{4, 4, 10}}, 5));
    setPieces({"10023", "02341", "23412", "34123", "41234"});
    swap(0, 1, 0, 0);
    ASSERT_GE(untilInput(), 0);
    EXPECT_EQ(board()->landformWaitCount, 0);
    EXPECT_FALSE(board()->cascadeRunning());
    EXPECT_EQ(board()->cellAt(4, 4)->piece->rot, kMySpRotRotten);
}
