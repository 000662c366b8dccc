// The gallery's screens, each set up from a fresh installation the way a
// player reaches it: through the buttons where there are buttons, and through
// the game's own level-end calls where a level would have to be played out.
#include <cstdio>

#include "BoardRules.h"
#include "Gallery.h"
#include "GameGlobals.h"
#include "MainGame.h"
#include "MyIntroCard.h"
#include "MyLevel.h"
#include "MyScore.h"
#include "MyTileMap.h"
#include "MyLevelDone.h"
#include "MyReplayWatch.h"
#include "PlayerState.h"
#include "ReplayShelf.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"

namespace gallery {
namespace {

// Several popup recipes write the level as a literal 2 and do not follow a change made here. The
// win recipes count pieces against MySpGoal1, so a replacement level needs its goal in slot 1.
constexpr int kPlainLevel = 2;  // one goal, no tutorial, nothing new

// Every introduction card counts as seen but `except`.
void seeAllIntroductions(Stage& s, MyIntroCard::Topic except) {
    // The topics are listed by hand. One missing here would stay unseen, and its card could open
    // over any play screen that expects a clear board. With `except` as Numbers, seven keys are
    // written and the Numbers key is left as it was.
    for (MyIntroCard::Topic t : {MyIntroCard::Topic::Ice, MyIntroCard::Topic::Lawn, MyIntroCard::Topic::Bog,
                                 MyIntroCard::Topic::Mouse, MyIntroCard::Topic::SandTrap, MyIntroCard::Topic::Winter,
                                 MyIntroCard::Topic::Flower, MyIntroCard::Topic::Numbers})
        if (t != except) s.setInt(MyIntroCard::seenKey(t), 1);
}
void seeAllIntroductions(Stage& s) {
    // The call with an exception always leaves one topic out, so Ice is passed as the exception
    // and then marked on its own. Together the two lines cover all eight.
    seeAllIntroductions(s, MyIntroCard::Topic::Ice);
    s.setInt(MyIntroCard::seenKey(MyIntroCard::Topic::Ice), 1);
}

// Gives every level up to `last` the same star value and records the last one reached.
// passLevels(s, 19) writes MyLevel1Star to MyLevel19Star, then 19 as the latest number. The
// recipes call it before the map is opened, so the map is built from this progress.
void passLevels(Stage& s, int last) {
    for (int n = 1; n <= last; ++n) s.setFloat(PlayerState::KeyName<32>("MyLevel%dStar", n), 40.f);
    s.setInt("MyLevelLatestNum", last);
}

// The pre-level popup of a level, opened from the map.
bool popup(Stage& s, int level) {
    MyLevel* map = s.map();
    if (!map) return false;
    // initMyLevelGoal takes no argument: the chosen level reaches it through this global, which
    // has to be set first.
    MyLevelNum = level;
    map->initMyLevelGoal();
    s.wait(1.2);
    return true;
}

// A play scene past its banner, with the tutorial and the introductions already seen.
MainGame* playReplay(Stage& s, int level) {
    seeAllIntroductions(s);
    // The stored star entry, even at 0, makes this a replay of a level already met. The tutorial
    // recipes leave it out and expect the teaching overlay. It has to be written before the scene
    // opens.
    s.setFloat(PlayerState::KeyName<32>("MyLevel%dStar", level), 0.f);
    return s.play(level);
}

bool booster(Stage& s, const char* picture) {
    // The press is tried only once the play scene is up. A booster that is in hand goes straight
    // to its own state; with none in hand the same button leads to the prop panel, as propPanel
    // shows.
    if (!playReplay(s, kPlainLevel) || !s.press(picture)) return false;
    s.wait(0.7);
    return true;
}

// The prop panel of the play scene for prop 4, with the given coins.
bool propPanel(Stage& s, int coins) {
    s.setInt("cornNumName", coins);
    // Having none of prop 4 is what makes the press on prop40.png open the panel. The
    // play-booster-same-kind recipe presses the same picture without this line and gets the
    // booster.
    s.setInt("prop4KeyName", 0);
    if (!playReplay(s, kPlainLevel) || !s.press("prop40.png")) return false;
    s.wait(0.4);
    return true;
}

bool storePage(Stage& s, int plus, double wait) {
    // Several buttons share the picture add00.png, so `plus` says which one is pressed: the
    // recipes use 1 for hearts, 2 for coins and 3 for diamonds.
    if (!s.map() || !s.press("add00.png", plus)) return false;
    s.wait(wait);
    return true;
}

// Out of moves on a plain level, without the goal.
MyTileMap* outOfMoves(Stage& s) {
    MainGame* game = playReplay(s, kPlainLevel);
    if (!game || !game->board) return nullptr;
    // No merge has run, so the check that normally follows one is called by hand. The count has to
    // be 0 before that call, and nothing has been collected, so the check finds the level lost.
    MovesNum = 0;
    game->board->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    s.wait(0.8);
    return game->board;
}

// A play of a level kept on the shelf: the level with a goal of three pieces of
// its last kind, played by the moves the hint would show, through real
// touches until it is won (or `moves` moves are made), then left for the map.
bool recordPlay(Stage& s, int level, int moves, Replay& out) {
    const int goals[5] = {0, 0, 0, 0, 3};
    // The goals are replaced before the scene opens so that the play starts with them. Only the
    // fifth slot is non-zero, which makes the level short enough to win in a dozen moves.
    s.goalsFile(level, 4, goals, 1);
    MainGame* game = playReplay(s, level);
    if (!game || !game->board) return false;
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    const float h = engine::Director::getInstance()->getVisibleSize().height;
    for (int k = 0; k < moves && !MyLevelDone::sharedMyLevelDone()->getChildByTag(MyLevelDone::kWinTag); ++k) {
        // The search alone: the hint's own would clear a ready-made line, which no touch of the play did.
        MyTileMap* b = game->board;
        // The search runs afresh on each round, because the last swap and the pieces that fell
        // after it have changed the grid.
        const BoardRules::Move m = BoardRules::findMove(b->rulesGrid());
        // Anything but a swap ends the play early, since only a swap can be made by dragging one
        // piece onto another.
        if (m.kind != BoardRules::Move::kSwap) break;
        const engine::Vec2 from = b->cellAt(m.si, m.sj)->centre + b->mapPosition,
                           to = b->cellAt(m.ti, m.tj)->centre + b->mapPosition;
        // Touches are measured from the top of the view and the board from the bottom, so y is
        // turned over: in a view 960 high, a piece at y 200 is touched at 760. Began, moved and
        // ended must come in this order with the same finger number to make one drag.
        events->touchBegan(0, engine::Vec2(from.x, h - from.y));
        events->touchMoved(0, engine::Vec2(to.x, h - to.y));
        events->touchEnded(0, engine::Vec2(to.x, h - to.y));
        // The swap, its merges and the falling pieces need time to finish. A shorter wait would
        // let the next search read a board still in motion.
        s.wait(2.5);
    }
    // The moves left turn into a bonus before the win shows.
    for (int k = 0; k < 30 && !MyLevelDone::sharedMyLevelDone()->getChildByTag(MyLevelDone::kWinTag); ++k) s.wait(1.0);
    // A play that was not won also gets here, after the thirty waits above have run out. It is
    // left and read back all the same; replay-level-changed makes two moves and does not ask for a
    // win.
    s.wait(1.0);
    // Going to the map ends the play, and only then is it looked for on the shelf, so the load
    // must stay after this line.
    if (!s.map()) return false;
    std::string why;
    if (!ReplayShelf::load(ReplayShelf::recentPath(1), out, why)) {
        engine::log("gallery: the play of level %d was not kept: %s", level, why.c_str());
        return false;
    }
    engine::log("gallery: the play of level %d %s after %zu moves", level, Replay::outcomeName(out.outcome),
                out.settles.size());
    // True means that a play was kept and read, not that it was won. A caller that needs a win has
    // to look at the outcome itself.
    return true;
}

// The replay of a won play of level 2, being watched `seconds` in.
bool watching(Stage& s, double seconds) {
    Replay r;
    // The board may not be won within twelve moves, so the outcome is checked here and the recipe
    // fails instead of showing a lost play.
    if (!recordPlay(s, kPlainLevel, 12, r) || r.outcome != Replay::Outcome::Won) return false;
    if (!MyReplayWatch::watch(r, MyReplayWatch::From::Map)) return false;
    s.wait(seconds);
    // A replay that no longer matches its record is stopped, so being current is not enough: it
    // must still be running after the wait.
    return MyReplayWatch::current() && !MyReplayWatch::current()->stopped();
}

bool retry(Stage& s) {
    // Giving up takes two presses: the first opens a question and the second confirms it. The
    // short wait between them lets the confirming button appear before it is looked for.
    if (!outOfMoves(s) || !s.press("giveup00.png")) return false;
    s.wait(0.2);
    if (!s.press("askGiveUp00.png")) return false;
    s.wait(1.2);
    return true;
}

// Builds the list of named recipes without running any. Each one receives a Stage, writes the
// stored values it needs, opens the map or a level, presses or calls its way on, and waits for the
// animation. It returns false when a step fails or, where it checks, when the expected state is
// absent. Stored values are written before the scene that reads them opens.
std::vector<Screen> makeScreens() {
    std::vector<Screen> list;
    auto add = [&](const char* name, std::function<bool(Stage&)> show) { list.push_back({name, std::move(show)}); };

    add("title", [](Stage& s) {
        s.wait(1.0);
        return true;
    });
    add("map", [](Stage& s) { return s.map() != nullptr; });
    add("map-wallet", [](Stage& s) {
        s.hearts(3);
        s.setInt("minitStrKey", 12);
        s.setInt("second1StrKey", 3);
        s.setInt("second2StrKey", 4);
        s.setInt("cornNumName", 98765);
        s.setInt("diamondNumName", 1234);
        return s.map() != nullptr;
    });
    // What the map says when a level's goals cannot be read, and while progress cannot be saved.
    add("map-level-cannot-open", [](Stage& s) {
        MyLevel* map = s.map();
        if (!map) return false;
        map->sayLevelCannotOpen(12);
        return true;
    });
    add("map-progress-not-saved", [](Stage& s) {
        s.storeCannotWrite();
        return s.map() != nullptr;
    });
    add("map-locked-bar", [](Stage& s) {
        passLevels(s, 19);
        if (!s.map() || !s.press("mapGateLocked.png")) return false;
        s.wait(0.4);
        return true;
    });
    add("map-locked-bar-short-of-diamonds", [](Stage& s) {
        passLevels(s, 19);
        s.setInt("diamondNumName", 5);
        if (!s.map() || !s.press("mapGateLocked.png")) return false;
        s.wait(0.4);
        if (!s.press("buyHeaPri00.png")) return false;
        // The refused purchase is given the same 4.5 seconds as the store-diamonds recipe, far
        // longer than the 0.4 that a plain panel gets.
        s.wait(4.5);
        return true;
    });
    add("popup", [](Stage& s) { return popup(s, 16); });
    add("map-hard-levels", [](Stage& s) {
        passLevels(s, 17);
        return s.map() != nullptr;
    });
    add("popup-hard", [](Stage& s) {
        passLevels(s, 17);
        return popup(s, 18);
    });
    add("popup-5-goals", [](Stage& s) {
        // The third goal has four digits, the widest number the popup has to fit in these recipes.
        const int goals[5] = {150, 120, 1350, 25, 9};
        s.goalsFile(16, 45, goals, 2);
        return popup(s, 16);
    });
    add("popup-boosters", [](Stage& s) {
        s.setInt("prop5KeyName", 0);
        s.setInt("prop1KeyName", 2);
        s.setInt("prop2KeyName", 0);
        return popup(s, 12);
    });
    add("popup-prop-panel", [](Stage& s) {
        // With none of prop 1 in hand the press opens the prop panel. The popup-booster-tip recipe
        // holds two, presses the same picture and gets the tip.
        s.setInt("prop1KeyName", 0);
        if (!popup(s, 2) || !s.press("prop1.png")) return false;
        s.wait(0.4);
        return true;
    });
    add("popup-no-hearts", [](Stage& s) {
        s.hearts(0);
        if (!popup(s, 2) || !s.press("play00.png")) return false;
        s.wait(0.4);
        return true;
    });
    add("popup-best-win", [](Stage& s) {
        Replay r;
        if (!recordPlay(s, kPlainLevel, 12, r)) return false;
        // recordPlay also succeeds for a lost play, so the stored best win is what proves that
        // this one was won.
        return ReplayShelf::hasBestWin(kPlainLevel) && popup(s, kPlainLevel);
    });
    // Past the goals' banner, as the play screens are.
    add("replay-watching", [](Stage& s) { return watching(s, 3.5); });
    add("replay-watching-4x", [](Stage& s) {
        // The 3.3 seconds here and the 0.2 after the press add up to the 3.5 of replay-watching,
        // so both pictures are taken at about the same age.
        if (!watching(s, 3.3) || !s.press("speed4x00.png")) return false;
        s.wait(0.2);
        return MyReplayWatch::current()->speed() == 4;
    });
    add("replay-over", [](Stage& s) {
        if (!watching(s, 0.5)) return false;
        // Frames are counted at 60 a second: an endFrame of 1800 gives 30 seconds and a wait of
        // 31.5. The margin covers the time before the first move.
        s.wait(MyReplayWatch::current()->replay().endFrame / 60.0 + 1.5);
        return MyReplayWatch::current() && MyReplayWatch::current()->over() && !MyReplayWatch::current()->stopped();
    });
    add("replay-level-changed", [](Stage& s) {
        Replay r;
        if (!recordPlay(s, kPlainLevel, 2, r)) return false;
        // The value no longer matches the one recorded with the play, so watch is expected to
        // refuse. That refusal is the success of this recipe, hence the negated result.
        r.files = "0123456789abcdef";
        s.wait(0.5);
        return !MyReplayWatch::watch(r, MyReplayWatch::From::Map);
    });
    add("replay-not-a-replay", [](Stage& s) {
        if (!s.map()) return false;
        return !MyReplayWatch::watchText("<html>a page, not a replay</html>\n");
    });
    add("replay-stops-where-it-differs", [](Stage& s) {
        Replay r;
        // The third settle is altered below, so a play with fewer than three cannot be used.
        if (!recordPlay(s, kPlainLevel, 12, r) || r.settles.size() < 3) return false;
        // Flipping the lowest bit changes the print whatever its value: 6 becomes 7 and 7 becomes
        // 6. The first two settles still match, so playback runs until the third and stops there.
        r.settles[2].print ^= 1u;
        if (!MyReplayWatch::watch(r, MyReplayWatch::From::Map)) return false;
        s.wait(r.settles[2].frame / 60.0 + 1.0);
        return MyReplayWatch::current() && MyReplayWatch::current()->stopped();
    });
    add("play-1-goal", [](Stage& s) { return playReplay(s, kPlainLevel) != nullptr; });
    add("play-3-goals", [](Stage& s) { return playReplay(s, 16) != nullptr; });
    add("play-5-goals-past-100", [](Stage& s) {
        const int goals[5] = {150, 120, 135, 110, 105};
        s.goalsFile(16, 45, goals, 2);
        MainGame* game = playReplay(s, 16);
        if (!game || !game->board || !game->board->myScore) return false;
        MyTileMap* board = game->board;
        // Set against the goals above, the slots show different cases: 123 of 150 is under way,
        // 120 of 120 is exactly met, 9 of 135 has barely begun, 140 of 110 is past its goal and
        // 100 of 105 is nearly there.
        const int collected[5] = {123, 120, 9, 140, 100};
        // Writing the counts does not redraw the strip, so each slot is also told its number
        // below.
        for (int k = 0; k < 5; ++k) board->collectedCount[k] = collected[k];
        MyScore* score = board->myScore;
        score->displayMyScore0(collected[0]);
        score->displayMyScore1(collected[1]);
        score->displayMyScore2(collected[2]);
        score->displayMyScore3(collected[3]);
        score->displayMyScore4(collected[4]);
        s.wait(0.1);
        return true;
    });
    // Pieces carrying numbers, as lines of four and the bonus moves leave them.
    add("play-numbered-pieces", [](Stage& s) {
        MainGame* game = playReplay(s, kPlainLevel);
        if (!game || !game->board) return false;
        int numbered = 0;
        // The pattern spreads the numbers out: row 0 takes columns 0 and 5, row 1 column 3, row 2
        // columns 1 and 6, as far as the board is wide. Values run from 1 to 7; column 3 of row 1
        // gets 1 + 4 % 7 = 5. A cell may refuse, so only accepted ones are counted.
        for (int j = 0; j < tileHeightNum; ++j)
            for (int i = 0; i < tileWidthNum; ++i)
                if ((i + 2 * j) % 5 == 0 && game->board->couldAddNumberOrNotForMySprite(i, j, 1 + (i + j) % 7))
                    ++numbered;
        s.wait(0.5);
        return numbered > 0;
    });
    // The first numbered piece on the board: its card says what the number does.
    add("intro-numbers", [](Stage& s) {
        seeAllIntroductions(s, MyIntroCard::Topic::Numbers);
        s.setFloat(PlayerState::KeyName<32>("MyLevel%dStar", kPlainLevel), 0.f);
        // Played directly, because playReplay would mark the Numbers card as seen too and it would
        // never open.
        MainGame* game = s.play(kPlainLevel);
        if (!game || !game->board) return false;
        game->board->couldAddNumberOrNotForMySprite(3, 3, 3);
        s.wait(1.5);
        auto* card = dynamic_cast<MyIntroCard*>(game->board->introCard.get());
        return card && card->topic == MyIntroCard::Topic::Numbers;
    });
    // A booster in hand tapped in the pre-level popup: what it is and does.
    add("popup-booster-tip", [](Stage& s) {
        s.setInt("prop1KeyName", 2);
        if (!popup(s, 2) || !s.press("prop1.png")) return false;
        s.wait(0.2);
        return true;
    });
    // A long cascade praised, and a word when few moves are left.
    add("play-cascade-praise", [](Stage& s) {
        MainGame* game = playReplay(s, kPlainLevel);
        if (!game || !game->board) return false;
        game->board->praiseCascade(4);
        s.wait(0.4);
        return game->getChildByTag(MyTileMap::kCheerTag) != nullptr;
    });
    add("play-few-moves-left", [](Stage& s) {
        MainGame* game = playReplay(s, kPlainLevel);
        if (!game || !game->board) return false;
        MovesNum = MyTileMap::kFewMovesLeft + 1;
        game->board->displayMyMovesNum();
        s.wait(0.4);
        return game->getChildByTag(MyTileMap::kCheerTag) != nullptr;
    });
    // Goals met with moves left: the bonus moves and their offer.
    add("play-bonus-moves", [](Stage& s) {
        MainGame* game = playReplay(s, kPlainLevel);
        if (!game || !game->board) return false;
        MyTileMap* board = game->board;
        // Both goals are met while MovesNum is left alone, so the check below finds a win with
        // moves to spare. With MovesNum at 0 it would have none to turn into a bonus.
        board->collectedCount[1] = MySpGoal1;
        board->collectedCount[4] = MySpGoal4;
        // The slots show the goals met, as they would be when the strip comes.
        if (board->myScore) {
            board->myScore->displayMyScore1(MySpGoal1);
            board->myScore->displayMyScore4(MySpGoal4);
        }
        board->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
        s.wait(3.2);
        return board->bonusOffer != nullptr;
    });
    add("play-booster-shovel", [](Stage& s) { return booster(s, "prop10.png"); });
    add("play-booster-wind", [](Stage& s) { return booster(s, "prop20.png"); });
    add("play-booster-reshuffle", [](Stage& s) { return booster(s, "prop30.png"); });
    add("play-booster-same-kind", [](Stage& s) { return booster(s, "prop40.png"); });
    add("play-prop-panel", [](Stage& s) { return propPanel(s, 1000); });
    add("play-prop-bought", [](Stage& s) {
        if (!propPanel(s, 1000) || !s.press("propUseCornBuy0.png")) return false;
        s.wait(0.4);
        return true;
    });
    add("play-prop-short-of-coins", [](Stage& s) {
        if (!propPanel(s, 10) || !s.press("propUseCornBuy0.png")) return false;
        s.wait(0.6);
        return true;
    });
    add("store-hearts", [](Stage& s) {
        s.hearts(2);
        return storePage(s, 1, 0.4);
    });
    add("store-heart-asked", [](Stage& s) {
        s.hearts(2);
        if (!storePage(s, 1, 0.4) || !s.press("buyHeaPri00.png")) return false;
        s.wait(0.3);
        return true;
    });
    add("store-bought", [](Stage& s) {
        s.hearts(2);
        if (!storePage(s, 1, 0.4) || !s.press("buyHeaPri00.png")) return false;
        s.wait(0.3);
        if (!s.press("askBuy00.png")) return false;
        s.wait(0.3);
        return true;
    });
    add("store-coins", [](Stage& s) { return storePage(s, 2, 0.4); });
    add("store-coins-asked", [](Stage& s) {
        if (!storePage(s, 2, 0.4) || !s.press("buy00.png")) return false;
        s.wait(0.3);
        return true;
    });
    add("store-coins-bought", [](Stage& s) {
        if (!storePage(s, 2, 0.4) || !s.press("buy00.png")) return false;
        s.wait(0.3);
        if (!s.press("askBuy00.png")) return false;
        s.wait(0.3);
        return true;
    });
    add("store-coins-short-of-diamonds", [](Stage& s) {
        // The fifth buy button is pressed because its pack costs more diamonds than a fresh
        // installation holds.
        if (!storePage(s, 2, 0.4) || !s.press("buy00.png", 5)) return false;
        s.wait(4.5);
        return true;
    });
    add("store-diamonds-opening", [](Stage& s) { return storePage(s, 3, 0.5); });
    // The page of store-diamonds-opening four seconds later, once its opening state has passed.
    add("store-diamonds", [](Stage& s) { return storePage(s, 3, 4.5); });
    // The desktop's diamond page, and the sheet a pack's Buy opens there.
    add("store-diamonds-sandbox", [](Stage& s) {
        s.sandbox();
        return storePage(s, 3, 4.5);
    });
    add("store-diamonds-not-saved", [](Stage& s) {
        s.sandbox();
        s.storeCannotWrite();
        return storePage(s, 3, 4.5);
    });
    add("store-sandbox-purchase", [](Stage& s) {
        s.sandbox();
        if (!storePage(s, 3, 4.5) || !s.press("buy00.png", 3)) return false;
        s.wait(0.3);
        return true;
    });
    add("win", [](Stage& s) {
        MainGame* game = playReplay(s, kPlainLevel);
        if (!game || !game->board) return false;
        game->board->collectedCount[1] = MySpGoal1;
        game->board->starProgress = 45.f;
        // The result is asked for directly, which skips the end-of-merge check and the bonus
        // moves. The progress set above decides the stars: 45 here, 95 in the three-star recipe.
        game->board->popUpLevelResult();
        s.wait(2.5);
        return true;
    });
    add("win-three-stars", [](Stage& s) {
        MainGame* game = playReplay(s, kPlainLevel);
        if (!game || !game->board) return false;
        game->board->collectedCount[1] = MySpGoal1 * 3;
        game->board->starProgress = 95.f;
        game->board->popUpLevelResult();
        s.wait(1.7);  // the last star is in and the burst is flying
        return true;
    });
    add("out-of-moves", [](Stage& s) { return outOfMoves(s) != nullptr; });
    add("out-of-moves-one-goal-met", [](Stage& s) {
        MainGame* game = playReplay(s, 16);
        if (!game || !game->board) return false;
        // One goal is passed by two while others stay short, so running out of moves still loses
        // the level.
        game->board->collectedCount[1] = MySpGoal1 + 2;
        game->board->collectedCount[2] = 7;
        MovesNum = 0;
        game->board->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
        s.wait(0.8);
        return true;
    });
    add("out-of-moves-give-up-asked", [](Stage& s) {
        if (!outOfMoves(s) || !s.press("giveup00.png")) return false;
        s.wait(0.3);
        return true;
    });
    add("retry", [](Stage& s) { return retry(s); });
    add("retry-no-hearts", [](Stage& s) {
        s.hearts(1);
        if (!retry(s) || !s.press("retry00.png")) return false;
        s.wait(2.0);
        return true;
    });
    add("options-map", [](Stage& s) {
        if (!s.map() || !s.press("MusicMenu00.png")) return false;
        s.wait(0.7);
        return true;
    });
    add("options-languages", [](Stage& s) {
        if (!s.map() || !s.press("MusicMenu00.png")) return false;
        s.wait(0.7);
        if (!s.press("language00.png")) return false;
        s.wait(0.2);
        return true;
    });
    add("options-play", [](Stage& s) {
        if (!playReplay(s, kPlainLevel) || !s.press("MusicMenu00.png")) return false;
        s.wait(0.7);
        return true;
    });
    add("options-quit", [](Stage& s) {
        if (!playReplay(s, kPlainLevel) || !s.press("MusicMenu00.png")) return false;
        s.wait(0.7);
        if (!s.press("quitlevel00.png")) return false;
        s.wait(1.7);
        return true;
    });
    add("tutorial-skipped", [](Stage& s) {
        seeAllIntroductions(s);
        s.play(1);
        s.wait(1.0);
        if (!s.press("skip00.png")) return false;
        s.wait(0.5);
        // The overlay must be gone while the play scene is still there: without the first two
        // checks, a scene that never opened could pass for a skipped tutorial.
        return mainGameLayerGoal != nullptr && mainGameLayerGoal->board && !mainGameLayerGoal->board->teachOverlay;
    });
    for (int level : {1, 3, 5, 6, 9}) {
        // The buffer ends with each pass of the loop, so a Screen has to keep its own copy of the
        // name, not the pointer.
        char name[32];
        std::snprintf(name, sizeof name, "tutorial-level-%d", level);
        // The level is captured by value, since the recipe runs long after this loop is over.
        add(name, [level](Stage& s) {
            seeAllIntroductions(s);
            s.play(level);
            s.wait(1.0);
            return mainGameLayerGoal != nullptr && mainGameLayerGoal->board && mainGameLayerGoal->board->teachOverlay;
        });
    }
    // Each introduction on the first level that brings it, the others already met.
    const struct {
        const char* name;
        MyIntroCard::Topic topic;
        int level;
    } intros[] = {{"intro-ice", MyIntroCard::Topic::Ice, 6},        {"intro-lawn", MyIntroCard::Topic::Lawn, 12},
                  {"intro-bog", MyIntroCard::Topic::Bog, 12},       {"intro-mouse", MyIntroCard::Topic::Mouse, 20},
                  {"intro-sand-trap", MyIntroCard::Topic::SandTrap, 40},
                  {"intro-winter", MyIntroCard::Topic::Winter, 50}, {"intro-flower", MyIntroCard::Topic::Flower, 60}};
    for (const auto& intro : intros) {
        // Copied out of the table because the table is local to this function and the recipes
        // outlive it.
        const MyIntroCard::Topic topic = intro.topic;
        const int level = intro.level;
        add(intro.name, [topic, level](Stage& s) {
            // Lawn and Bog share level 12. Marking every other topic as seen is what decides which
            // of the two cards opens there.
            seeAllIntroductions(s, topic);
            s.setFloat(PlayerState::KeyName<32>("MyLevel%dStar", level), 0.f);
            MainGame* game = s.play(level);
            s.wait(0.3);
            auto* card = game && game->board ? dynamic_cast<MyIntroCard*>(game->board->introCard.get()) : nullptr;
            return card && card->topic == topic;
        });
    }
    return list;
}

}  // namespace

const std::vector<Screen>& screens() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<Screen> list = makeScreens();
    return list;
}

}  // namespace gallery
