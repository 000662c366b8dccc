// Every wait of a cascade comes to its end when the picture it waits on changes or
// goes in the middle: the count reaches zero, the stage goes on and the board is handed
// back. Before waits were tokens, each of these left a count above zero for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "MyTileMap.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

class BoardWaitsTest : public test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Rotten pictures, so that a bog conversion can replace a picture.
        writeSheet("MainGame.plist", "MainGame.pvr.ccz",
                   {"MySp0Rot.png", "MySp1Rot.png", "MySp2Rot.png", "MySp3Rot.png", "MySp4Rot.png"});
    }
    // A 5 × 5 board without a line, with bog in its bottom-right cell unless told otherwise.
    void board5x5(bool bog = true) {
        play({".....", ".....", ".....", ".....", "....."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
             bog ? test::tileObjects(4, {{4, 4, 10}}, 5) : "");
        host.advance(1.0);  // the board's own conversions are over
        setPieces(kPieces);
        ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
        board()->beforeFirstTouch = 0;
    }
    // Frames until `count` is zero; their time in seconds, or -1 after `limit`.
    double untilZero(const WaitCount& count, double limit = 2.0) {
        const double t0 = host.virtualTime();
        while (count > 0 && host.virtualTime() - t0 < limit) host.step();
        return count == 0 ? host.virtualTime() - t0 : -1;
    }
    static const std::vector<std::string> kPieces;
};

const std::vector<std::string> BoardWaitsTest::kPieces = {"10123", "02341", "23412", "34123", "41234"};

// Per wait: how its stage starts, which pictures it then waits on, the count, and how
// soon the count must come down once those pictures are lost (they never end).
TEST_F(BoardWaitsTest, EachWaitComesToItsEndWhenItsPicturesAreReplacedOrRemoved) {
    struct Case {
        const char* wait;
        std::function<void()> start;
        std::vector<std::array<int, 2>> pictures;
        std::function<const WaitCount&()> count;
        double within;           // seconds after the loss; the stage itself would take longer
        bool restartsOnReplace;  // a replaced picture starts the awaited animation again
        std::function<void()> then = nullptr;  // what else the stage's end did
        // How a picture goes: by default its piece leaves the board with it, as a creature's
        // pieces do; a queued piece cannot leave, so its picture alone goes.
        bool pictureAlone = false;
    };
    std::vector<std::array<int, 2>> ordinary;  // every cell but the bog one
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (i != 4 || j != 4) ordinary.push_back({i, j});
    const Case cases[] = {
        {"mergeWaitCount: the pass's 0.1 s delays",
         [this] { board()->doMergeSameMySp_RowOrLine(); }, ordinary,
         [this]() -> const WaitCount& { return board()->mergeWaitCount; }, 0.09, false},
        {"landformWaitCount: the bog piece's 0.15 s hop",
         [this] {
             board()->cellAt(4, 4)->piece->rot = kMySpRotNormal;
             board()->doMergeSameMySp_RowOrLine();
             host.advance(0.05);
         },
         {{4, 4}}, [this]() -> const WaitCount& { return board()->landformWaitCount; }, 0.09, false},
        {"fallWaitCount: a new piece falling into the top row (0.35 s)",
         [this] {
             board()->addMySpriteToRemoveSpArrAfterIceRupture(2, 0);
             runUntil([this] { return board()->fallWaitCount > 0; });
             host.advance(0.1);
         },
         {{2, 0}}, [this]() -> const WaitCount& { return board()->fallWaitCount; }, 0.15, false},
        {"clearingWaitCount: a removal animation (0.6 s)",
         [this] {
             board()->addMySpriteToRemoveSpArrAfterIceRupture(2, 2);
             host.advance(0.2);
         },
         {{2, 2}}, [this]() -> const WaitCount& { return board()->clearingWaitCount; }, 0.09, true, nullptr, true},
        {"moveWaitCount: the dragged piece's 0.3 s",
         [this] {
             setPieces({"10023", "02341", "23412", "34123", "41234"});
             swap(0, 1, 0, 0);  // lines up three 0s in the top row
             host.advance(0.1);
         },
         {{0, 0}}, [this]() -> const WaitCount& { return board()->moveWaitCount; }, 0.15, false,
         [this] {
             EXPECT_EQ(MovesNum, 19) << "the move was spent";
             EXPECT_FALSE(board()->judgeRowOrLine_canMerge()) << "and its pass ran";
         }},
    };
    for (const Case& c : cases) {
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(std::string(c.wait) + (replace ? ", pictures replaced" : ", pictures removed"));
            board5x5();
            c.start();
            const WaitCount& count = c.count();
            ASSERT_EQ(count, static_cast<int>(c.pictures.size())) << "a token per awaited picture";
            for (const auto& at : c.pictures) {
                MySpTileBox* cell = board()->cellAt(at[0], at[1]);
                if (replace) {
                    board()->changeMySpGreenToRot(at[0], at[1]);  // a new picture; the old one goes
                } else if (c.pictureAlone) {
                    cell->piece->node()->removeFromParentAndCleanup(true);
                } else {
                    MySprite* gone = cell->piece;
                    cell->piece = nullptr;
                    board()->spriteFactory->freeMySprite(gone);
                }
            }
            const double t = untilZero(count);
            ASSERT_GE(t, 0) << "the stage waited for ever";
            if (!(replace && c.restartsOnReplace)) {
                EXPECT_LT(t, c.within) << "the lost pictures were counted, not waited for";
            }
            EXPECT_GE(untilInput(), 0) << "the stage went on and the board settled\n" << board()->drawBoard();
            EXPECT_EQ(count, 0);
            if (c.then) c.then();
            game = nullptr;
        }
    }
}

// A picture that turns while its piece falls puts the piece in its cell: it no longer
// waits to land, although its lost fall is counted only at the end of the frame's actions.
TEST_F(BoardWaitsTest, AFallingPieceWhosePictureTurnsIsInItsCellAtOnce) {
    board5x5();
    board()->addMySpriteToRemoveSpArrAfterIceRupture(2, 0);
    ASSERT_TRUE(runUntil([&] { return board()->fallWaitCount > 0; }, 1.0));
    host.advance(0.1);
    MySprite* falling = board()->cellAt(2, 0)->piece;
    ASSERT_TRUE(falling->landingPending);
    board()->changeMySpGreenToRot(2, 0);
    EXPECT_FALSE(falling->landingPending);
    EXPECT_EQ(falling->node()->getPosition(), board()->cellAt(2, 0)->centre);
    EXPECT_EQ(board()->invariantProblems(), std::vector<std::string>());
}

// A pass that starts while a refill falls (a reshuffle's end does that) may still be
// waiting when the last piece lands: that settle does not hand the board back under it.
TEST_F(BoardWaitsTest, ASettleWaitsForAPassThatStartedDuringItsRefill) {
    board5x5(/*bog=*/false);
    board()->addMySpriteToRemoveSpArrAfterIceRupture(2, 0);
    ASSERT_TRUE(runUntil([&] { return board()->fallWaitCount > 0; }, 1.0));
    host.advance(0.28);  // the new piece lands at 0.35 s
    board()->doMergeSameMySp_RowOrLine();
    ASSERT_GT(board()->mergeWaitCount, 0);
    bool landedDuringThePass = false;
    while (board()->mergeWaitCount > 0) {
        host.step();
        landedDuringThePass = landedDuringThePass || board()->fallWaitCount == 0;
        if (board()->mergeWaitCount > 0) {
            EXPECT_FALSE(inputOn()) << "handed back while the pass waits";
        }
    }
    EXPECT_TRUE(landedDuringThePass);
    EXPECT_GE(untilInput(), 0);
}

// ---- the invariants a validating build checks ---------------------------------------

class BoardInvariantsTest : public test::GameTest {};

TEST_F(BoardInvariantsTest, BrokenStatesAreFoundAndTheBoardIsDrawn) {
    struct Case {
        const char* expected;
        std::function<void(MyTileMap&)> breakIt;
    };
    const Case cases[] = {
        {"", [](MyTileMap&) {}},
        {"the piece of (1, 0) is marked but neither queued nor breaking its ice",
         [](MyTileMap& b) { b.cellAt(1, 0)->piece->marked = 1; }},
        {"the piece of (2, 1) waits to land, but no refill is falling",
         [](MyTileMap& b) { b.cellAt(2, 1)->piece->landingPending = 1; }},
        {"the piece of (2, 1) waits to land without a running fall",
         [](MyTileMap& b) { b.cellAt(2, 1)->piece->landingPending = 1; }},
        {"a queued piece of kind 0 has left its cell (0, 0)",
         [](MyTileMap& b) {
             MySprite* p = b.cellAt(0, 0)->piece;
             p->marked = 1;
             b.removeSpArr[0].push_back(p);
             b.removeBoxArr[0].push_back(b.cellAt(0, 0));
             std::swap(b.cellAt(0, 0)->piece, b.cellAt(0, 1)->piece);
         }},
        {"the queued piece of (0, 0) has no removal animation",
         [](MyTileMap& b) {
             MySprite* p = b.cellAt(0, 0)->piece;
             p->marked = 1;
             b.removeSpArr[0].push_back(p);
             b.removeBoxArr[0].push_back(b.cellAt(0, 0));
         }},
        {"the piece of (2, 0) is in another cell too",
         [](MyTileMap& b) {
             b.cellAt(2, 2)->piece = b.cellAt(2, 0)->piece;  // kept aside, to be put back
             b.cellAt(2, 0)->piece = b.cellAt(1, 0)->piece;
         }},
        {"input is off while the board is idle",
         [](MyTileMap&) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        test::TextBoard t({"012", "a#T", "..."});
        MyTileMap& b = t.board;
        c.breakIt(b);
        const std::vector<std::string> problems = b.invariantProblems();
        if (!*c.expected) {
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            EXPECT_NE(std::find(problems.begin(), problems.end(), c.expected), problems.end())
                << (problems.empty() ? "no problem found" : problems.front());
        }
        // Let the board go in a state it can free.
        for (auto& list : b.removeSpArr) list.clear();
        for (auto& list : b.removeBoxArr) list.clear();
        if (b.cellAt(2, 2)->piece) std::swap(b.cellAt(2, 0)->piece, b.cellAt(2, 2)->piece);
        b.cellAt(2, 2)->piece = nullptr;
        Director::getInstance()->getEventDispatcher()->setEnabled(true);
    }
}

TEST_F(BoardInvariantsTest, TheReportDrawsTheBoardAsText) {
    test::TextBoard t({"0a.", "0#T"});
    MyTileMap& b = t.board;
    b.cellAt(0, 1)->piece->marked = 1;  // breaking its ice, say
    b.cellAt(0, 0)->piece->rot = kMySpRotRotten;
    b.cellAt(0, 0)->landform = kLandformBog;
    const std::string text = b.drawBoard();
    EXPECT_NE(text.find("phase idle, input on; waits: merge 0, landform 0"), std::string::npos) << text;
    EXPECT_NE(text.find("\n 0  0br a   .   \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n 1  A   #   T   \n"), std::string::npos) << text;
}

}  // namespace
