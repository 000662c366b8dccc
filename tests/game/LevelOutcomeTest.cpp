/*
 * Brings small boards to their end and checks what follows: the star progress and reward, the
 * stored best value, the dialog that opens, and the coins or hearts that change. Most tests start
 * a level with one goal, set collectedCount and MovesNum by hand and run the board's end-of-move
 * check, which leads to the completion banner, the bonus moves, the win dialog or the offer of
 * more moves. The dialog is one shared node, so tests that loop over cases empty it between
 * rounds. Waits are in the host's virtual time and must outlast the banner or slide they cover.
 * The last tests reach the dialogs through real swaps.
 */
#include <gtest/gtest.h>

#include "MainGame.h"
#include "MyGoalSchedule.h"
#include "MyLevel.h"
#include "MyLevelDone.h"
#include "MyStoreLayer.h"
#include "MyScore.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ParticleDef.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

// Gives each test a wallet of 500 coins and 5 hearts, so a reward or a loss shows as a difference
// from a known amount.
class LevelOutcomeTest : public test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Registered by name before any dialog is built, so these two pictures are there without
        // art files: strips of 10 and 21 cells, each cell 41 pixels wide.
        TextureCache::getInstance()->addTexture("percent.png", solidTexture(41 * 10, 73));
        TextureCache::getInstance()->addTexture("percent1.png", solidTexture(41 * 21, 73));
        PlayerState::writeInt("cornNumName", 500);
        PlayerState::writeInt("heartNumName", 5);
    }
    // A level with one goal: 10 pieces of kind 1.
    void oneGoalLevel(int moves = 20) {
        // The second number is the moves and the fourth the goal for kind 1. With 0 moves the
        // level starts as if its last move had been played, so the end check can be called
        // directly.
        play({".....", ".....", ".....", ".....", "....."},
             "[1, " + std::to_string(moves) + ", 0, 10, 0, 0, 0, 1, 0]");
    }
    MyLevelDone* dialog() const { return MyLevelDone::sharedMyLevelDone(); }
    // Both parts are needed: a dialog taken off the scene can keep its children, so a panel found
    // by tag does not prove that it is on screen.
    bool shown(int tag) const { return dialog()->getParent() && dialog()->getChildByTag(tag); }
};

TEST_F(LevelOutcomeTest, ANumberedPieceCountsOnePlusItsNumber) {
    oneGoalLevel();
    MySprite* p = board()->spriteFactory->getSprite(2);
    // A plain piece holds 33, so 33 + 3 is a piece numbered 3. It counts 1 + 3 = 4, and the same
    // piece numbered 7 then adds 8, which makes 12.
    p->number = 33 + 3;
    board()->count_MySpNum(p);
    EXPECT_EQ(board()->collectedCount[2], 4);
    p->number = 33 + 7;
    board()->count_MySpNum(p);
    EXPECT_EQ(board()->collectedCount[2], 12);
    // The piece was never put on the board, so the test hands it back to the factory itself.
    board()->spriteFactory->freeMySprite(p);
}

TEST_F(LevelOutcomeTest, StarProgressScoreAndRewardInSinglePrecision) {
    struct Case {
        int collected;  // of a goal of 10
        float progress;
        int score, reward;
    };
    // Progress is the collected share in percent over 3.3, so 33 of 10, or 330 %, fills the bar.
    // The score goes back the other way and cuts: 23 of 10 gives 69.69697, times 3.3 is 229.99999,
    // cut to 229 and so 22900. The counts rise from case to case, so keeping the best value cannot
    // hide a later result.
    const Case cases[] = {
        {10, 30.30303f, 9900, 75},
        {11, 33.333332f, 10900, 7},
        {23, 69.69697f, 22900, 15},  // 229.99999 truncates
        {33, 100.0f, 33000, 25},
    };
    oneGoalLevel();
    for (const Case& c : cases) {
        board()->collectedCount[1] = c.collected;
        board()->calculateStarAndSave();
        EXPECT_FLOAT_EQ(board()->starProgress, c.progress) << c.collected;
        // Stricter than the check above, which lets the last bits differ. The score cuts the
        // product to a whole number, so a tiny change upward could turn 229 into 230 and 22900
        // into 23000.
        EXPECT_EQ(board()->starProgress, c.progress) << "exactly the single-precision value";
        EXPECT_EQ(MyTileMap::scoreForProgress(board()->starProgress), c.score) << c.collected;
        EXPECT_EQ(MyTileMap::rewardForProgress(board()->starProgress), c.reward) << c.collected;
    }
    // Above 330 % the bar is full, also when one move jumps there from nothing.
    for (int collected : {34, 44}) {
        // Put back to zero so that the bar has to jump. 34 of 10 would give about 103 and 44 of 10
        // about 133; both must stop at 100.
        board()->starProgress = 0;
        board()->collectedCount[1] = collected;
        board()->calculateStarAndSave();
        EXPECT_EQ(board()->starProgress, 100.0f) << collected;
        EXPECT_EQ(MyTileMap::rewardForProgress(board()->starProgress), 25) << collected;
    }
}

// Goals and counts near the integer range (globals set by hand: the goals file
// cannot bring them in) still give a star progress, without an overflow in
// the sums on the way.
TEST_F(LevelOutcomeTest, TheGoalSumCannotOverflow) {
    oneGoalLevel();
    // Five goals of this size add up to over ten thousand million, far beyond an int. Each is met
    // exactly, so the result is the one for 100 %: 100 / 3.3, about 30.3.
    MySpGoal0 = MySpGoal1 = MySpGoal2 = MySpGoal3 = MySpGoal4 = 2147483647;
    for (int& c : board()->collectedCount) c = 2147483647;
    board()->calculateStarAndSave();
    EXPECT_FLOAT_EQ(board()->starProgress, 100.f / 3.3f);
}

TEST_F(LevelOutcomeTest, TheBestStarProgressIsKept) {
    oneGoalLevel(0);
    // Ten of ten is worth about 30.3, less than the stored 50. The check must leave the stored
    // value alone and also raise the board's own value to it.
    PlayerState::writeFloat("MyLevel1Star", 50.0f);
    board()->collectedCount[1] = 10;
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    EXPECT_FLOAT_EQ(PlayerState::readFloat("MyLevel1Star"), 50.0f);
    EXPECT_FLOAT_EQ(board()->starProgress, 50.0f) << "from then on the best value";
}

TEST_F(LevelOutcomeTest, GoalsMetOnTheLastMoveGoStraightToTheWinDialogWithTheRewardCredited) {
    oneGoalLevel(0);
    // One more than the goal: 11 of 10 gives 33.333332 and a reward of 7, so the wallet goes from
    // 500 to 507.
    board()->collectedCount[1] = 11;
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    EXPECT_FALSE(dialog()->getParent()) << "the completion banner comes first";
    // The dialog comes only when the banner has run, and 2.6 seconds is long enough for that.
    host.advance(2.6);
    ASSERT_TRUE(shown(MyLevelDone::kWinTag));
    EXPECT_EQ(PlayerState::readInt("cornNumName"), 507) << "a reward of 7, before any button";
    EXPECT_FALSE(board()->levelActive);
    // With no moves left there is nothing to turn into bonus numbers, so every piece must still
    // hold the plain value 33.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(board()->cellAt(i, j)->piece->number, 33) << "no bonus numbers";
    EXPECT_FLOAT_EQ(PlayerState::readFloat("MyLevel1Star"), 33.333332f);
}

TEST_F(LevelOutcomeTest, GoalsMetWithMovesLeftRunTheBonusPhaseThenTheWinDialog) {
    oneGoalLevel(4);
    // A whole row of kind 1, so there are at least five goal pieces for the bonus numbers to land
    // on.
    for (int i = 0; i < 5; ++i) board()->putPiece(i, 0, 1);  // goal pieces to number
    board()->collectedCount[1] = 10;
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    EXPECT_FALSE(board()->bonusPhase);
    host.advance(2.6);
    EXPECT_TRUE(board()->bonusPhase);
    EXPECT_FALSE(dialog()->getParent());
    int numbered = 0;
    for (int i = 0; i < 5; ++i) {
        // Taking off the plain value 33 leaves the bonus number, which must be 1 or 2 on each of
        // the five pieces.
        const int n = board()->cellAt(i, 0)->piece->number - 33;
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 2);
        numbered += n > 0;
    }
    EXPECT_EQ(numbered, 5);
    // The remaining moves are played; the last one's check opens the dialog.
    MovesNum = 0;
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    EXPECT_TRUE(shown(MyLevelDone::kWinTag));
}

// The bonus moves say what they are and offer to play themselves; played so,
// every move left is a real move (the hint's), the level ends with its win
// dialog, and the reward is the rules' one for the progress reached.
TEST_F(LevelOutcomeTest, TheBonusMovesPlayThemselvesOnRequestToTheRulesReward) {
    oneGoalLevel(6);
    host.tap(cellInView(2, 2));  // the player has played: what is cleared counts
    board()->collectedCount[1] = 10;
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    host.advance(2.6);
    ASSERT_TRUE(board()->bonusPhase);
    ASSERT_NE(board()->bonusOffer, nullptr) << "the strip tells of the bonus moves";
    Node* strip = board()->bonusOffer;
    // The button sits two levels down: the strip holds a menu and the menu holds the item.
    MenuItemSprite* button = nullptr;
    for (Node* menu : strip->getChildren())
        for (Node* item : menu->getChildren())
            if (auto* b = dynamic_cast<MenuItemSprite*>(item)) button = b;
    ASSERT_NE(button, nullptr);
    host.advance(0.4);  // slid in
    const Size bs = button->getContentSize();
    // Turns the button's own rectangle into scene coordinates, so the touch lands on its middle
    // wherever the strip has come to rest.
    const Rect box = button->getNodeToWorldTransform().applyToRect(Rect(0, 0, bs.width, bs.height));
    host.tap(host.sceneToView(Vec2(box.midX(), box.midY())));
    host.step();
    EXPECT_TRUE(board()->bonusAutoPlay);
    EXPECT_EQ(board()->bonusOffer, nullptr) << "the offer is taken";
    // Only the game's speed changes for the bonus moves. It has to be back at 1 before the win
    // dialog, which is checked further down.
    EXPECT_EQ(Director::getInstance()->getSpeed(), MyTileMap::kBonusSpeed);
    // The player's own swap waits while the moves play themselves.
    const int before = MovesNum;
    swap(0, 0, 1, 0);
    EXPECT_EQ(MovesNum, before) << "a touch on the board does nothing meanwhile";
    // The 60 seconds are an upper bound for the wait, so a level that never ends fails here
    // instead of running on.
    ASSERT_TRUE(runUntil([&] { return shown(MyLevelDone::kWinTag); }, 60.0)) << "the moves left were played out";
    EXPECT_EQ(MovesNum, 0);
    EXPECT_FALSE(board()->bonusAutoPlay);
    EXPECT_EQ(Director::getInstance()->getSpeed(), 1) << "the dialog comes at its own pace";
    EXPECT_GT(board()->collectedCount[1], 10) << "the bonus moves collected more";
    // The rules' reward for the progress the moves reached, credited once.
    const float best = PlayerState::readFloat("MyLevel1Star");
    EXPECT_FLOAT_EQ(best, board()->starProgress);
    // Worked out from the progress reached and added to the 500 coins at the start. A reward paid
    // a second time would break the sum.
    EXPECT_EQ(PlayerState::readInt("cornNumName"), 500 + MyTileMap::rewardForProgress(board()->starProgress));
}

// After giving up, "So close!" only for a player who collected most of the
// goals; the rows read goal first, as the play screen's slots do.
TEST_F(LevelOutcomeTest, TheRetryDialogSaysSoCloseOnlyWhenThePlayerWasClose) {
    const struct {
        int collected;  // of a goal of 10
        const char* words;
    } cases[] = {{0, "Your goals:"}, {6, "Your goals:"}, {7, "So close! Your goals:"}, {9, "So close! Your goals:"}};
    oneGoalLevel(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collected);
        // The panel of the case before would still be there under the same tag and would be found
        // first, so the shared dialog is emptied.
        dialog()->removeAllChildrenWithCleanup(true);
        // The five counts stand for kinds 0 to 4 in order. Only kind 1 has a goal, so the
        // collected number goes in second place.
        dialog()->levelFailedForRetry(0, c.collected, 0, 0, 0);
        Node* retry = dialog()->getChildByTag(MyLevelDone::kRetryTag);
        ASSERT_NE(retry, nullptr);
        auto* words = dynamic_cast<Label*>(retry->getChildByTag(MyLevelDone::kRetryWordsTag));
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(words->getString(), c.words);
        bool row = false;
        // The row is found by its text and not by a tag. For 7 collected of 10 it must read
        // "10/7".
        for (Node* n : retry->getChildren())
            if (auto* l = dynamic_cast<Label*>(n)) row |= l->getString() == "10/" + std::to_string(c.collected);
        EXPECT_TRUE(row) << "goal, then collected";
    }
}

TEST_F(LevelOutcomeTest, ALastMovePlayedDuringTheCompletionBannerStillWinsTheLevel) {
    // The first check finds the goals met and one move left, which would lead to bonus moves. The
    // second finds no move left while the banner is still up. When the banner ends, the moves must
    // be looked at again: a bonus phase without moves would have no last move to open the dialog.
    oneGoalLevel(1);
    board()->collectedCount[1] = 10;
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();  // goals met, one move left
    host.advance(1.0);
    // The banner leaves input on: the last move is played and settles under it.
    MovesNum = 0;
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    EXPECT_FALSE(dialog()->getParent()) << "the banner is still up";
    host.advance(2.0);
    EXPECT_TRUE(shown(MyLevelDone::kWinTag)) << "no move is left to bring the win dialog later";
}

// A booster used under the last move's completion banner clears pieces as the banner goes:
// the win dialog waits until that cascade has come to rest, and counts what it cleared.
TEST_F(LevelOutcomeTest, ABoosterUnderTheLastMovesBannerIsOverBeforeTheWinDialog) {
    oneGoalLevel(0);
    board()->collectedCount[1] = 10;
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    // Just short of the 2.6 seconds other tests wait for the dialog, so the booster is used while
    // the banner is still up and its piece is cleared as the banner goes.
    host.advance(2.3);
    ASSERT_FALSE(dialog()->getParent());
    // Cleared pieces count only once the player has begun to play. No touch is made here, so the
    // flag is set by hand.
    board()->beforeFirstTouch = 0;
    // The booster takes its target from firstBox, here the middle cell of the board.
    board()->firstBox = board()->cellAt(2, 2);
    board()->prop1_RemoveOneOnTile();
    host.advance(0.3);  // the banner has gone; the cleared piece is still on its way out
    ASSERT_FALSE(board()->atRest());
    EXPECT_FALSE(dialog()->getParent()) << "no dialog over a board that still plays";
    ASSERT_TRUE(runUntil([&] { return shown(MyLevelDone::kWinTag); }, 10.0));
    EXPECT_TRUE(board()->atRest());
    // The kind of the piece in the middle is not fixed, so all kinds are added up. The sum was 10
    // before the booster.
    int collected = 0;
    for (int c : board()->collectedCount) collected += c;
    EXPECT_GT(collected, 10) << "the booster's piece counted";
}

TEST_F(LevelOutcomeTest, OutOfMovesDialogOpensOnceEvenWhenReachedTwice) {
    oneGoalLevel(0);
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    ASSERT_TRUE(shown(MyLevelDone::kBuyMovesTag));
    // A second panel built on top of the first would raise this count, even though shown() would
    // still be true.
    const size_t children = dialog()->getChildrenCount();
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    EXPECT_EQ(dialog()->getChildrenCount(), children);
    EXPECT_EQ(dialog()->getParent(), game);
    EXPECT_EQ(dialog()->getLocalZOrder(), 11);
}

TEST_F(LevelOutcomeTest, BuyingMovesCostsSixHundredCoins) {
    oneGoalLevel(0);
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    // One coin short: no moves are given, no coins taken, and the dialog stays open for another
    // try.
    PlayerState::writeInt("cornNumName", 599);
    dialog()->buyMovesNum();
    EXPECT_EQ(MovesNum, 0);
    EXPECT_EQ(PlayerState::readInt("cornNumName"), 599);
    EXPECT_TRUE(shown(MyLevelDone::kBuyMovesTag));
    // Diamonds are in the wallet so that a price wrongly taken from them would show.
    PlayerState::writeInt("diamondNumName", 30);
    PlayerState::writeInt("cornNumName", 600);
    dialog()->buyMovesNum();
    EXPECT_EQ(PlayerState::readInt("cornNumName"), 0);
    EXPECT_EQ(PlayerState::readInt("diamondNumName"), 30) << "the price is the coins the button shows";
    EXPECT_EQ(MovesNum, 5);
    EXPECT_TRUE(board()->levelActive);
    host.advance(0.6);
    EXPECT_EQ(dialog()->getParent(), nullptr) << "the layer goes and play resumes";
}

TEST_F(LevelOutcomeTest, GivingUpTakesAHeartRestartsTheTimerAndOffersARetry) {
    oneGoalLevel(0);
    // A known number of hearts, so the loss of one reads as 2. The schedule must exist afterwards,
    // since a missing heart has to grow back over time.
    storeHearts(3);
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    dialog()->giveUpLevel(0, 0, 0, 0, 0);
    host.advance(0.6);
    EXPECT_EQ(PlayerState::readInt("heartNumName"), 2);
    EXPECT_NE(MyGoalSchedule::m_pSchedule, nullptr);
    EXPECT_TRUE(shown(MyLevelDone::kRetryTag));
    // Retry takes the place of the offer to buy moves; both must not be open together.
    EXPECT_FALSE(dialog()->getChildByTag(MyLevelDone::kBuyMovesTag));
    // Retry starts a new play scene of the same level.
    dialog()->levelFail_Replay();
    host.advance(1.6);
    host.step();
    // A new play scene puts its own layer into mainGameLayerGoal, so a value other than the old
    // layer proves that the level was started again.
    EXPECT_NE(mainGameLayerGoal, game);
    EXPECT_EQ(MyLevelNum, 1);
}

TEST_F(LevelOutcomeTest, GivingUpWithNoHeartsTakesNothing) {
    oneGoalLevel(0);
    // The count must stop at 0 and not go to -1, yet the player still gets the retry dialog.
    PlayerState::writeInt("heartNumName", 0);
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    dialog()->giveUpLevel(0, 0, 0, 0, 0);
    host.advance(0.6);
    EXPECT_EQ(PlayerState::readInt("heartNumName"), 0);
    EXPECT_TRUE(shown(MyLevelDone::kRetryTag));
    // Retry without a heart keeps the play scene and opens the store's heart page instead.
    dialog()->levelFail_Replay();
    host.advance(1.6);
    host.step();
    EXPECT_EQ(mainGameLayerGoal, game);
    MyStoreLayer* store = MyStoreLayer::sharedMyStoreLayer();
    EXPECT_EQ(store->getParent(), dialog());
    EXPECT_NE(store->getChildByTag(MyStoreLayer::kHeartPageTag), nullptr);
    // The store is shared as well and hangs on the dialog, so the test takes it off before it
    // ends.
    store->removeStore();
}

TEST_F(LevelOutcomeTest, NextLevelAfterALockedStretchOrTheLastLevelShowsTheMap) {
    struct Case {
        int level, next;
        bool map;
    };
    // Level 4 has goals to be played with (a level without is not played).
    writeText("tollgate.json", R"({"MyLevel4": [4, 20, 0, 10, 0, 0, 0, 1]})");
    // Levels 19 and 99 stand at a bar, so the number stays and the map is shown. 114 goes to 115,
    // which is no level, so the map is shown too. Only 3 leads straight into play, of level 4.
    for (Case c : {Case{19, 19, true}, Case{114, 115, true}, Case{3, 4, false}, Case{99, 99, true}}) {
        MyLevelNum = c.level;
        dialog()->intoNextLevel();
        EXPECT_EQ(MyLevelNum, c.next);
        Scene* next = Director::getInstance()->getNextScene();
        ASSERT_NE(next, nullptr);
        ASSERT_FALSE(next->getChildren().empty());
        // The first child of the coming scene tells which it is: a MyLevel layer means the map,
        // anything else means play.
        EXPECT_EQ(dynamic_cast<MyLevel*>(next->getChildren()[0]) != nullptr, c.map) << c.level;
        // Lets the waiting scene take over, so the next case looks at its own scene and not at
        // this one.
        host.step();
    }
}

TEST_F(LevelOutcomeTest, CountUpClimbsOnePointPerFrame) {
    oneGoalLevel();
    // The dialog is added and filled by hand, without a finished level, so the numbers shown come
    // from the arguments alone.
    game->addChild(dialog(), 9);
    dialog()->initMyLevelDone(9900, 75, 30.30303f);
    Node* win = dialog()->getChildByTag(MyLevelDone::kWinTag);
    auto* bar = dynamic_cast<ProgressTimer*>(win->getChildByTag(MyLevelDone::kBarTag));
    auto* digits = dynamic_cast<LabelAtlas*>(win->getChildByTag(MyLevelDone::kPercentTag));
    auto* sign = dynamic_cast<LabelAtlas*>(win->getChildByTag(MyLevelDone::kPercentSignTag));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(digits, nullptr);
    ASSERT_NE(sign, nullptr);
    // The bar counts 0, 1, 2 and so on up to 30, the whole part of 30.30303. The text runs one
    // point ahead of it: (30 + 1) * 3.3 is 102.3, cut to 102.
    host.step(31);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 30);
    EXPECT_EQ(digits->getString(), "102%");
    EXPECT_EQ(sign->getString(), "102%");
    host.step(10);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 30) << "the target is reached";
}

TEST_F(LevelOutcomeTest, CountUpToAFullStar) {
    oneGoalLevel();
    game->addChild(dialog(), 9);
    dialog()->initMyLevelDone(33000, 25, 100.0f);
    Node* win = dialog()->getChildByTag(MyLevelDone::kWinTag);
    auto* bar = dynamic_cast<ProgressTimer*>(win->getChildByTag(MyLevelDone::kBarTag));
    auto* digits = dynamic_cast<LabelAtlas*>(win->getChildByTag(MyLevelDone::kPercentTag));
    // More frames than the climb needs. The bar ends at 99 and not at 100, while the text, one
    // point ahead, reaches (99 + 1) * 3.3 = 330.
    host.step(120);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 99);
    EXPECT_EQ(digits->getString(), "330%");
}

// A win celebrates: the stars it earned pop into their places one by one, each
// with its sound, after the win's own sound; a burst follows the last.
TEST_F(LevelOutcomeTest, AWinsStarsPopInOneByOneThenBurst) {
    auto* frames = SpriteFrameCache::getInstance();
    for (const char* name : {"winStar.png", "winStarPlace.png"})
        frames->addSpriteFrame(SpriteFrame::create(solidTexture(8, 8), Rect(0, 0, 8, 8), false, {}, Size(84, 84)), name);
    // A small effect saved where the dialog can load it. It emits for 0.4 seconds and its
    // particles live 0.5, so it is still in the tree when it is counted.
    ParticleDef burst;
    burst.maxParticles = 10;
    burst.duration = 0.4f;
    burst.particleLifespan = 0.5f;
    ASSERT_TRUE(particledef::save(burst, assets.file("winBurst.plist")));
    struct Case {
        float progress;
        int stars;
    };
    for (const Case c : {Case{30.30303f, 1}, Case{61.f, 2}, Case{95.f, 3}, Case{100.f, 3}}) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(MyLevelDone::starsForProgress(c.progress), c.stars);
        oneGoalLevel();
        // Repeated in each round, because the counts below expect a recorder that holds the calls
        // of this round alone.
        Audio::setBackend(nullptr);
        game->addChild(dialog(), 9);
        dialog()->initMyLevelDone(9900, 7, c.progress);
        // The star times are measured from this moment, so it is read right after the dialog is
        // filled.
        const double opened = host.virtualTime();
        Node* win = dialog()->getChildByTag(MyLevelDone::kWinTag);
        ASSERT_NE(win, nullptr);
        // A star counts as popped in once it is past half its size. One that is absent or still
        // tiny does not count, so the check holds during the movement too.
        auto popped = [win] {
            int n = 0;
            for (int k = 0; k < 3; ++k)
                if (Node* s = win->getChildByTag(MyLevelDone::kWonStarTag + k); s && s->getScale() > 0.5f) ++n;
            return n;
        };
        auto sounds = [](const char* file) {
            size_t n = 0;
            for (const std::string& call : Audio::recorder()->calls())
                n += call.rfind(std::string("playEffect ") + file, 0) == 0;
            return n;
        };
        auto bursts = [win] {
            int n = 0;
            for (Node* child : win->getChildren()) n += dynamic_cast<ParticleSystem*>(child) != nullptr;
            return n;
        };
        for (int k = 0; k < 3; ++k) EXPECT_NE(win->getChildByTag(MyLevelDone::kStarPlaceTag + k), nullptr);
        EXPECT_EQ(sounds("LevelWin.mp3"), 1u);
        for (int k = 0; k < c.stars; ++k) {
            // Star k is due after the first delay plus k intervals. The count is read 0.05 seconds
            // before that and again 0.3 seconds after, so a star that comes early fails as well as
            // one that comes late.
            const double at = MyLevelDone::kFirstStarDelay + MyLevelDone::kStarInterval * k;
            while (host.virtualTime() - opened < at - 0.05) host.step();
            EXPECT_EQ(popped(), k) << "star " << k + 1 << " not yet";
            host.advance(0.35);
            EXPECT_EQ(popped(), k + 1) << "star " << k + 1 << " in";
            EXPECT_EQ(sounds("StarPop.mp3"), static_cast<size_t>(k + 1));
        }
        EXPECT_EQ(bursts(), 1) << "the burst after the last star";
        host.advance(1.0);
        // A second later the number must not have grown, so places that were not earned stay
        // empty.
        EXPECT_EQ(popped(), c.stars) << "no star more than earned";
        // Taken off the scene first and emptied second: the shared dialog is added again in the
        // next round and must start without the old panel.
        dialog()->removeFromParentAndCleanup(true);
        dialog()->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(LevelOutcomeTest, RunningOutOfMovesSoundsTheLoss) {
    oneGoalLevel(0);
    Audio::setBackend(nullptr);
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    ASSERT_TRUE(shown(MyLevelDone::kBuyMovesTag));
    size_t n = 0;
    // Compares the beginning of each recorded call. The sound must come exactly once for the one
    // dialog that opens.
    for (const std::string& call : Audio::recorder()->calls()) n += call.rfind("playEffect LevelLose.mp3", 0) == 0;
    EXPECT_EQ(n, 1u);
}

TEST_F(LevelOutcomeTest, NoMoveLevelEndOnTheFourthReshuffle) {
    // After the fourth reshuffle the board it made decides.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool ends;
    };
    // The boards differ in one piece: the third row starts with 44 instead of 40. The 4 at the
    // third place of the second row can then move into the third row and make 444, so that level
    // goes on.
    const Case cases[] = {
        {"no move on the reshuffled board", {"01234", "23401", "40123", "12340", "34012"}, true},
        {"the reshuffle made a move", {"01234", "23401", "44123", "12340", "34012"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oneGoalLevel(5);
        setPieces(c.rows);
        // The counter is set by hand, so no real reshuffles are needed. At 3 the level must go on,
        // even on the board without a move.
        board()->noMoveCount = 3;
        board()->noMoveLevelEnd();
        EXPECT_FALSE(dialog()->getParent()) << "the third reshuffle never ends the level";
        board()->noMoveCount = 4;
        board()->noMoveLevelEnd();
        EXPECT_EQ(shown(MyLevelDone::kBuyMovesTag), c.ends);
        // Ending the level sets the counter back to 0. When a move was found it stays at 4, and
        // the moves left are untouched in both cases.
        EXPECT_EQ(board()->noMoveCount, c.ends ? 0 : 4);
        EXPECT_EQ(board()->levelActive, !c.ends);
        EXPECT_EQ(MovesNum, 5);
        if (dialog()->getParent()) dialog()->removeFromParentAndCleanup(true);
        dialog()->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(LevelOutcomeTest, GoalBannerLocksInputForItsWholeRun) {
    writeText("map1.tmx", test::mapText({"....", "....", "...."}));
    writeText("tollgate.json", R"({"MyLevel1": [1, 20, 3, 0, 4, 0, 5, 1, 0]})");
    MyLevelNum = 1;
    // The scene is started here directly so that input can be checked from its first frame. It
    // must be off until at least 2.7 seconds and on again by 2.9.
    Director::getInstance()->replaceScene(MainGame::createScene());
    host.step();
    EXPECT_FALSE(inputOn());
    host.advance(2.7);
    EXPECT_FALSE(inputOn());
    host.advance(0.2);
    EXPECT_TRUE(inputOn());
}

// ---- whole levels, touch by touch ------------------------------------------------------

class WholeLevelTest : public LevelOutcomeTest {
protected:
    // Swaps (0,1) onto (0,0) on the known board until input is back; true when it took.
    bool playOneMove() {
        // The board is laid out again before every move, so each move does the same. The first row
        // is 1 0 0 2 3 and the second begins with 0; swapping these two first pieces makes the
        // first row 0 0 0 2 3, a run of three.
        setPieces({"10023", "02341", "23412", "34123", "41234"});
        swap(0, 1, 0, 0);
        // A negative result means that input never came back in the time allowed.
        return untilInput() >= 0;
    }
};

TEST_F(WholeLevelTest, PlayedToTheWinDialog) {
    // Three 0s per move, a goal of 6 zeros in 3 moves.
    play({".....", ".....", ".....", ".....", "....."}, "[1, 3, 6, 0, 0, 0, 0, 1, 0]");
    ASSERT_TRUE(playOneMove());
    EXPECT_FALSE(dialog()->getParent());
    ASSERT_TRUE(playOneMove());
    // Two moves bring at least 3 + 3 zeros. Pieces that fall in may match as well, so the count
    // can be higher.
    EXPECT_GE(board()->collectedCount[0], 6);
    // Goals met with one move left: banner, bonus numbers, then the last move and the dialog.
    host.advance(2.6);
    EXPECT_TRUE(board()->bonusPhase);
    // This is the third and last move, played in the bonus phase; its end check opens the win
    // dialog.
    ASSERT_TRUE(playOneMove());
    host.advance(0.1);
    EXPECT_TRUE(shown(MyLevelDone::kWinTag));
    EXPECT_GT(PlayerState::readFloat("MyLevel1Star"), 0.f);
}

TEST_F(WholeLevelTest, PlayedToTheOutOfMovesDialog) {
    // A goal of 50 is far out of reach for two moves of three zeros each, so the level can only
    // end for want of moves.
    play({".....", ".....", ".....", ".....", "....."}, "[1, 2, 50, 0, 0, 0, 0, 1, 0]");
    ASSERT_TRUE(playOneMove());
    EXPECT_FALSE(dialog()->getParent());
    ASSERT_TRUE(playOneMove());
    EXPECT_EQ(MovesNum, 0);
    EXPECT_TRUE(shown(MyLevelDone::kBuyMovesTag));
}

}  // namespace
