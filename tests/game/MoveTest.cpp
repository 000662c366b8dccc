#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "MainGame.h"
#include "MyTileMap.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

// Kinds 0 and 1 are goals on every board here.
const char* const kGoals = "[1, 20, 10, 10, 0, 0, 0, 1, 0]";

class MoveTest : public test::PlayTest {
protected:
    // A 5 × 5 board without a line; swapping (0,1) onto (0,0) lines up three 0s in the top row.
    void topRowBoard() {
        play({".....", ".....", ".....", ".....", "....."}, kGoals);
        setPieces({"10023", "02341", "23412", "34123", "41234"});
        ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
    }
};

TEST_F(MoveTest, ValidSwapSpendsOneMoveAndUnlocksInputOnlyWhenTheBoardHasSettled) {
    topRowBoard();
    EXPECT_EQ(MovesNum, 20);
    swap(0, 1, 0, 0);
    EXPECT_FALSE(inputOn());
    host.advance(0.25);
    EXPECT_EQ(MovesNum, 20) << "the move counts when the dragged piece arrives";
    host.advance(0.1);
    EXPECT_EQ(MovesNum, 19);
    // 0.3 s swap + 0.1 s wait + 0.6 s flight + 0.15 + 0.2 s fall.
    host.advance(1.3 - 0.35);
    EXPECT_FALSE(inputOn());
    const double more = untilInput();
    ASSERT_GE(more, 0) << "input never came back";
    EXPECT_GE(1.3 + more, 1.35 - 1e-3);
    EXPECT_EQ(MovesNum, 19);
    EXPECT_EQ(board()->collectedCount[0], 3) << "three goal pieces of kind 0 were collected";
    EXPECT_FALSE(board()->judgeRowOrLine_canMerge());
    for (const std::string& row : kinds()) EXPECT_EQ(row.find('.'), std::string::npos) << "every cell refilled";
}

TEST_F(MoveTest, NewPiecesForTheTopRowStartAboveTheColumnTop) {
    topRowBoard();
    swap(0, 1, 0, 0);
    MySpTileBox* top = board()->cellAt(1, 0);
    MySprite* before = top->piece;
    ASSERT_TRUE(runUntil([&] { return top->piece && top->piece != before && top->piece->node()->isVisible(); }));
    EXPECT_EQ(top->piece->node()->getPosition(), top->centre + Vec2(0, 72));
    EXPECT_TRUE(runUntil([&] { return top->piece->node()->getPosition() == top->centre; }));
}

// They show only over the board while they come in, never over the sky above
// it; once landed nothing holds them in (a goal piece flies out to its slot).
TEST_F(MoveTest, NewPiecesShowOnlyOverTheBoardUntilTheyLand) {
    topRowBoard();
    swap(0, 1, 0, 0);
    const MySprite* cleared[3] = {board()->cellAt(0, 0)->piece, board()->cellAt(1, 0)->piece,
                                  board()->cellAt(2, 0)->piece};
    const Size map = board()->tileMap->getContentSize();
    std::vector<Sprite*> seen;
    ASSERT_TRUE(runUntil([&] {
        for (int i = 0; i < 3; ++i) {
            MySprite* p = board()->cellAt(i, 0)->piece;
            if (!p || p == cleared[i] || !p->node() || !p->node()->isVisible() ||
                p->node()->getPositionY() <= board()->cellAt(i, 0)->centre.y)
                continue;
            // A new piece above its cell: on its way in.
            EXPECT_TRUE(p->node()->hasClipRect()) << "column " << i;
            EXPECT_EQ(p->node()->getClipRect(), Rect(0, 0, map.width, map.height));
            if (std::find(seen.begin(), seen.end(), p->node()) == seen.end()) seen.push_back(p->node());
        }
        return seen.size() == 3;
    }));
    ASSERT_GE(untilInput(), 0);
    for (Node* n : board()->tileMap->getChildren()) EXPECT_FALSE(n->hasClipRect());
}

TEST_F(MoveTest, SwapWithoutALineSpendsNothingAndRestoresBothPiecesAfterSixTenths) {
    topRowBoard();
    MySprite* a = board()->cellAt(2, 2)->piece;
    MySprite* b = board()->cellAt(3, 2)->piece;
    swap(2, 2, 3, 2);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(board()->cellAt(2, 2)->piece, a) << "the data is swapped back at once";
    host.advance(0.3);
    EXPECT_EQ(a->node()->getPosition(), board()->cellAt(3, 2)->centre);
    host.advance(0.25);
    EXPECT_FALSE(inputOn());
    host.advance(0.05);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(a->node()->getPosition(), board()->cellAt(2, 2)->centre);
    EXPECT_EQ(b->node()->getPosition(), board()->cellAt(3, 2)->centre);
    EXPECT_EQ(MovesNum, 20);
}

TEST_F(MoveTest, DraggingOutAndBackMakesTheCellJustLeftTheNewFirstCell) {
    topRowBoard();
    // Each move event places the finger where the previous event had it.
    host.touchBegan(cellInView(2, 2));
    host.touchMoved(cellInView(3, 3));  // places (2, 2)
    host.touchMoved(cellInView(2, 2));  // places (3, 3): diagonal, no swap
    host.touchMoved(cellInView(2, 2));  // places (2, 2): back at the start
    EXPECT_EQ(board()->firstBox, board()->cellAt(3, 3));
    MySprite* from = board()->cellAt(3, 3)->piece;
    MySprite* to = board()->cellAt(3, 4)->piece;
    host.touchMoved(cellInView(3, 4));  // places (2, 2) again
    host.touchMoved(cellInView(3, 4));  // places (3, 4): a neighbour of (3, 3), not of (2, 2)
    host.touchEnded(cellInView(3, 4));
    EXPECT_FALSE(inputOn()) << "a swap of (3, 3) and (3, 4) started";
    host.advance(0.7);
    EXPECT_EQ(board()->cellAt(3, 3)->piece, from) << "no line: swapped back";
    EXPECT_EQ(board()->cellAt(3, 4)->piece, to);
    EXPECT_TRUE(inputOn());
}

TEST_F(MoveTest, ALineOfTrappedPiecesDoesNotKeepTheCascadeGoing) {
    play({".....", ".....", ".....", ".....", "....."}, kGoals);
    setPieces({"10023", "02341", "23412", "34123", "41234"});
    for (int i = 2; i <= 4; ++i) {  // three pieces held by sand traps in the bottom row
        MySprite* p = board()->cellAt(i, 4)->piece;
        p->type = kMySpTypeTrapped;
        p->trapped = 1;
    }
    swap(0, 1, 0, 0);
    const double t = untilInput(5.0);
    EXPECT_GE(t, 0) << "the move settles";
    EXPECT_LT(t, 3.0);
    EXPECT_EQ(MovesNum, 19);
}

TEST_F(MoveTest, ArrivingWithNoMovesLeftTakesNoMoveButStillCascades) {
    topRowBoard();
    MovesNum = 0;
    swap(0, 1, 0, 0);
    host.advance(0.4);
    EXPECT_EQ(MovesNum, 0);
    EXPECT_EQ(queued(), 3u);
}

TEST_F(MoveTest, LineOfFourMadeBySwapGetsItsEffectOnTheSwappedCell) {
    play({".....", ".....", ".....", ".....", "....."}, kGoals);
    // Swapping (2,1) up onto (2,0) makes 0 0 0 0 in the top row.
    setPieces({"00301", "12034", "23412", "34123", "41234"});
    ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
    swap(2, 1, 2, 0);
    ASSERT_TRUE(runUntil([&] { return board()->fourSourceBox != nullptr; }, 1.0));
    EXPECT_EQ(board()->fourSourceBox, board()->cellAt(2, 0));
    EXPECT_EQ(queued(), 0u) << "the four are taken by the effect, not at their visits";
    // The effect takes its line half a second later; until then the move is still running,
    // and the idle tick (a long cascade can outlast its six seconds) must not hand the board back.
    EXPECT_TRUE(board()->cascadeRunning());
    game->idleTime = 6.5f;
    game->tick(0.f);
    EXPECT_FALSE(inputOn());
    host.advance(0.55);
    EXPECT_EQ(queued(), 4u);
}

TEST_F(MoveTest, ALineOfFourWhileAnotherFourEffectRunsIsTakenAsAPlainLine) {
    play({".....", ".....", ".....", ".....", "....."}, kGoals);
    setPieces({"00001", "12034", "23412", "34123", "41234"});
    board()->beforeFirstTouch = 0;
    board()->fourSourceBox = board()->cellAt(4, 4);  // an effect of an earlier pass is still on
    board()->doMergeSameMySp_RowOrLine();
    host.advance(0.2);
    EXPECT_EQ(queued(), 4u) << "a line left on the board would keep the move from ever ending";
    ASSERT_GE(untilInput(), 0);
    EXPECT_FALSE(board()->judgeRowOrLine_canMerge());
}

TEST_F(MoveTest, LineOfFourMadeByAFallGetsItsEffectOnItsThirdCell) {
    bool checked = false;
    for (uint64_t seed = 1; seed < 60 && !checked; ++seed) {
        Random::instance().seed(seed);
        play({"......", "......", "......", "......", "......"}, kGoals);
        setPieces({"231423", "342134", "423042", "110123", "230412"});
        ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
        swap(3, 2, 2, 2);  // a column of three 0s; the 1 above falls into row 3
        // Wait for the refill to land, then see whether new pieces made lines of their own.
        ASSERT_TRUE(runUntil([&] { return kinds()[3].substr(0, 4) == "1111" && board()->fallWaitCount == 0; }));
        int lines = 0;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 5; ++j) lines += board()->could_MergeOrnot(i, j);
        if (lines != 4) continue;  // the new pieces lined up too: try another seed
        ASSERT_TRUE(runUntil([&] { return board()->fourSourceBox != nullptr; }, 1.0));
        EXPECT_EQ(board()->fourSourceBox, board()->cellAt(2, 3));
        checked = true;
    }
    EXPECT_TRUE(checked);
}

TEST_F(MoveTest, LineOfFiveTakesEveryPieceOfItsKindAndOnlyThawsFrozenOnes) {
    play({".....", ".....", ".....", ".....", "....."}, kGoals, test::tileObjects(2, {{4, 4, 8}}, 5));
    setPieces({"00100", "12034", "23402", "34123", "41230"});
    ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
    board()->cellAt(4, 4)->piece->cover = kMySpCoverFrozen;  // (4, 4) holds a 0 under its ice
    swap(2, 1, 2, 0);
    host.advance(0.45);
    int zeros = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            MySprite* p = board()->cellAt(i, j)->piece;
            if (p->type != 0 || (i == 4 && j == 4)) continue;
            ++zeros;
            EXPECT_TRUE(p->marked) << i << "," << j;
        }
    EXPECT_EQ(zeros, 6);
    EXPECT_EQ(board()->removeSpArr[0].size(), 6u);
    MySprite* frozen = board()->cellAt(4, 4)->piece;
    EXPECT_EQ(frozen->cover, kMySpCoverFree);
    host.advance(3.0);
    EXPECT_EQ(board()->cellAt(4, 4)->piece, frozen) << "the frozen piece stays";
    EXPECT_EQ(frozen->marked, 0);
    EXPECT_EQ(board()->iceSprites[4][4], nullptr);
}

TEST_F(MoveTest, AnLShapeTriggersTheCrossEffect) {
    play({".....", ".....", ".....", ".....", "....."}, kGoals);
    // Moving the 1 at (0,3) up onto (0,2) makes row 2: 1 1 1 and column 0: 1 1 1.
    setPieces({"14302", "13420", "21134", "14012", "40243"});
    ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
    swap(0, 3, 0, 2);
    ASSERT_TRUE(runUntil([&] { return board()->crossSourceBox != nullptr; }, 1.0));
    EXPECT_EQ(board()->crossSourceBox, board()->cellAt(0, 2));
    EXPECT_EQ(board()->removeSpArr[1].size(), 5u);
}

TEST_F(MoveTest, ThreeLineNumbersGoToGoalPiecesAroundTheLine) {
    topRowBoard();
    swap(0, 1, 0, 0);
    host.advance(0.45);
    // Below the 0 0 0 of the top row: (0,1) is the 1 that came up, (1,1) a 2 and (2,1) a 3 (no goals);
    // (3,0) beyond the end is a 2.
    EXPECT_EQ(board()->cellAt(0, 1)->piece->number, 34) << "a goal piece next to the line gains 1";
    EXPECT_EQ(board()->cellAt(1, 1)->piece->number, 33);
    EXPECT_EQ(board()->cellAt(3, 0)->piece->number, 33);
}

// A board with lawn or bog sweeps each pass twice (after its waits and after its landform
// changes); a line's neighbours still get their numbers once. Each board is played with and
// without one lawn cell far from the line, and the numbers must agree with the rules.
TEST_F(MoveTest, NumbersAroundALineAreGivenOncePerPassWithOrWithoutLandforms) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::array<int, 4> swap;
        std::vector<std::string> numbers;  // expected number of every cell, top row first
    };
    const Case cases[] = {
        {"three", {"10023", "02341", "23412", "34123", "41234"}, {0, 1, 0, 0},
         {"00000", "10000", "00000", "00000", "00000"}},
        {"four", {"00301", "12034", "23412", "34123", "41234"}, {2, 1, 2, 0},
         {"00002", "20000", "00000", "00000", "00000"}},
        {"five", {"00100", "12034", "23402", "34123", "41231"}, {2, 1, 2, 0},
         {"00000", "00000", "00000", "00000", "00000"}},
        {"cross", {"14302", "13420", "21134", "14012", "40243"}, {0, 3, 0, 2},
         {"00000", "00000", "00000", "00300", "00000"}},
    };
    for (const Case& c : cases) {
        for (const bool lawn : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lawn ? " with a lawn cell" : " on plain cells"));
            play({".....", ".....", ".....", ".....", "....."}, kGoals,
                 lawn ? test::tileObjects(4, {{4, 4, 9}}, 5) : "");
            setPieces(c.pieces);
            ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
            swap(c.swap[0], c.swap[1], c.swap[2], c.swap[3]);
            // Both sweeps of the pass are done and any four-line effect has taken its line;
            // the removal animations have not ended yet, so every piece is still in its cell.
            ASSERT_TRUE(runUntil([&] { return queued() > 0 && board()->fourEffectsRunning == 0; }, 2.0));
            host.advance(0.12);
            ASSERT_GT(queued(), 0u);
            std::vector<std::string> numbers;
            for (int j = 0; j < tileHeightNum; ++j) {
                std::string row;
                for (int i = 0; i < tileWidthNum; ++i)
                    row += static_cast<char>('0' + board()->countDisplaySpNum(board()->cellAt(i, j)->piece));
                numbers.push_back(row);
            }
            EXPECT_EQ(numbers, c.numbers);
            game = nullptr;
        }
    }
}

TEST_F(MoveTest, RemovalAnimations) {
    topRowBoard();
    swap(0, 1, 0, 0);
    host.advance(0.4 + 0.3);
    // Goal pieces fly towards their slot: away from their cell.
    MySprite* flying = board()->removeSpArr[0].front();
    EXPECT_NE(flying->node()->getPosition(), board()->removeBoxArr[0].front()->centre);
}

// ---- unit-level rules on a text board ------------------------------------------

class MoveRulesTest : public test::GameTest {};

TEST_F(MoveRulesTest, NumbersStopAtSevenAndSkipRottenFrozenMarkedAndNonGoalPieces) {
    MySpGoal0 = 5;
    MySpGoal1 = 5;
    MySpGoal2 = 0;
    test::TextBoard t({"0a21", "1000"});
    MyTileMap& b = t.board;
    b.cellAt(0, 0)->piece->number = 33 + 6;
    EXPECT_TRUE(b.couldAddNumberOrNotForMySprite(0, 0, 2));
    EXPECT_EQ(b.cellAt(0, 0)->piece->number, 40);
    EXPECT_EQ(b.cellAt(0, 0)->piece->node()->getChildrenCount(), 1u) << "the badge";
    EXPECT_TRUE(b.couldAddNumberOrNotForMySprite(0, 0, 1));
    EXPECT_EQ(b.cellAt(0, 0)->piece->node()->getChildrenCount(), 1u) << "a new badge takes the old one's place";
    EXPECT_FALSE(b.couldAddNumberOrNotForMySprite(1, 0, 1)) << "frozen";
    EXPECT_FALSE(b.couldAddNumberOrNotForMySprite(2, 0, 1)) << "no goal for kind 2";
    b.cellAt(3, 0)->piece->rot = kMySpRotRotten;
    EXPECT_FALSE(b.couldAddNumberOrNotForMySprite(3, 0, 1)) << "rotten";
    b.cellAt(0, 1)->piece->marked = 1;
    EXPECT_FALSE(b.couldAddNumberOrNotForMySprite(0, 1, 1)) << "taken";
    EXPECT_FALSE(b.couldAddNumberOrNotForMySprite(4, 0, 1)) << "off the board";
    EXPECT_TRUE(b.couldAddNumberOrNotForMySprite(1, 1, 3));
    EXPECT_EQ(b.cellAt(1, 1)->piece->number, 36);
}

TEST_F(MoveRulesTest, LineOfSixIsRemovedWithoutEffectsOrNumbers) {
    // One swap can never make six in a row on a board without lines: falls do.
    MySpGoal0 = 5;
    MySpGoal1 = 5;
    test::TextBoard t({"000000", "111211"});
    MyTileMap& b = t.board;
    b.beforeFirstTouch = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 2; ++j) b.doMergeRowOrLineAfterGreenOrRot(i, j);
    EXPECT_EQ(b.removeSpArr[0].size(), 6u);
    EXPECT_EQ(b.fourSourceBox, nullptr);
    EXPECT_EQ(b.crossSourceBox, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.cellAt(i, 1)->piece->number, 33) << "no numbers around a six";
}

TEST_F(MoveRulesTest, NumberDecayOncePerMove) {
    MySpGoal0 = 5;
    test::TextBoard t({"00"});
    MyTileMap& b = t.board;
    b.cellAt(0, 0)->piece->number = 33 + 5;
    b.cellAt(1, 0)->piece->number = 33 + 2;
    b.reduceMySpNum();
    EXPECT_EQ(b.cellAt(0, 0)->piece->number, 38) << "no decay before a move has finished";
    const std::vector<int> expected = {36, 34, 33};
    for (int n : expected) {
        b.numberDecayPending = 1;
        b.reduceMySpNum();
        b.reduceMySpNum();  // at most once per move
        EXPECT_EQ(b.cellAt(0, 0)->piece->number, n);
    }
    EXPECT_EQ(b.cellAt(1, 0)->piece->number, 33);
    EXPECT_EQ(b.cellAt(1, 0)->piece->node()->getChildrenCount(), 0u);
    b.bonusPhase = true;
    b.cellAt(0, 0)->piece->number = 38;
    b.numberDecayPending = 1;
    b.reduceMySpNum();
    EXPECT_EQ(b.cellAt(0, 0)->piece->number, 38) << "no decay in the bonus phase";
}

TEST_F(MoveRulesTest, AFrozenPieceBlocksItsColumnAndTheCellBelowTakesFromUpRightElseUpLeft) {
    {
        test::TextBoard t({"123", "4a0", "..."});
        MyTileMap& b = t.board;
        MySprite* upRight = b.cellAt(2, 1)->piece;
        EXPECT_EQ(b.getNewSpFromRightOrLeftIfUpIsBarrer(1, 2), upRight);
        EXPECT_EQ(b.cellAt(2, 1)->piece, nullptr);
        EXPECT_EQ(b.spawnColumn, 2);
        b.spriteFactory->freeMySprite(upRight);
    }
    {
        test::TextBoard t({"123", "4aa", "..."});
        MyTileMap& b = t.board;
        MySprite* upLeft = b.cellAt(0, 1)->piece;
        EXPECT_EQ(b.getNewSpFromRightOrLeftIfUpIsBarrer(1, 2), upLeft);
        EXPECT_EQ(b.spawnColumn, 0);
        b.spriteFactory->freeMySprite(upLeft);
    }
    {
        // Walled in on both sides: nothing, and no new piece either.
        test::TextBoard t({"123", "aaa", "..."});
        MyTileMap& b = t.board;
        b.spawnNeeded = 0;
        EXPECT_EQ(b.getNewSpFromRightOrLeftIfUpIsBarrer(1, 2), nullptr);
        EXPECT_EQ(b.spawnNeeded, 0);
    }
    {
        // Straight above through empty cells to the top: a new piece for this column.
        test::TextBoard t({".", ".", "."});
        MyTileMap& b = t.board;
        EXPECT_EQ(b.getNewSpFromRightOrLeftIfUpIsBarrer(0, 2), nullptr);
        EXPECT_EQ(b.spawnNeeded, 1);
        EXPECT_EQ(b.spawnColumn, 0);
    }
}

}  // namespace
