// The cards that introduce what a board brings that the player has not met:
// one after another after the goal banner, holding the screen until OK, each
// shown once; and, on the shipped levels, each on the first level that has it.
#include <gtest/gtest.h>

#include "engine/Director.h"

#include <map>
#include <vector>

#include "MainGame.h"
#include "MyIntroCard.h"
#include "MyTeachLayer.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/SpriteFrameCache.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

using Topic = MyIntroCard::Topic;

class IntroductionsTest : public test::PlayTest {
protected:
    void SetUp() override {
        metEverything = false;  // a new player
        PlayTest::SetUp();
    }
    MyIntroCard* card() const { return board() ? dynamic_cast<MyIntroCard*>(board()->introCard.get()) : nullptr; }
    // The card's sentence, as shown.
    std::string sentence() const {
        std::string text;
        if (Node* c = card() ? card()->getChildByTag(MyIntroCard::kCardTag) : nullptr)
            for (Node* n : c->getChildren())
                if (auto* l = dynamic_cast<Label*>(n)) text = l->getString();
        return text;
    }
    // Taps the card's OK button, through the touch dispatch.
    void pressOk() {
        Node* c = card() ? card()->getChildByTag(MyIntroCard::kCardTag) : nullptr;
        ASSERT_NE(c, nullptr);
        MenuItem* ok = nullptr;
        for (Node* n : c->getChildren())
            if (auto* m = dynamic_cast<Menu*>(n); m && !m->getChildren().empty())
                ok = dynamic_cast<MenuItem*>(m->getChildren().front());
        ASSERT_NE(ok, nullptr);
        host.tap(host.sceneToView(ok->convertToWorldSpaceAR(Vec2())));
        host.step();
    }
};

// A 5 x 5 board with ice on one piece, a lawn cell and a bog cell.
const std::vector<std::string> kRows = {".....", ".....", ".....", ".....", "....."};
const std::vector<std::string> kPieces = {"01234", "12340", "00100", "34012", "40123"};
std::string iceLawnAndBog() {
    return test::tileObjects(2, {{2, 0, 8}}, 5) + test::tileObjects(4, {{0, 4, 9}, {4, 4, 10}}, 5);
}

TEST_F(IntroductionsTest, EachNewThingGetsOneCardThatHoldsTheScreenUntilOk) {
    play(kRows, "[1, 20, 10, 10, 0, 0, 0, 1, 0]", iceLawnAndBog());
    ASSERT_NE(card(), nullptr) << "a card once the goal banner has gone";
    EXPECT_EQ(card()->getParent(), game);
    EXPECT_EQ(card()->getLocalZOrder(), 36);

    // While it is up nothing under it takes a touch, and no hint comes:
    // moving (2, 2) down would line up the 0s of row 2.
    setPieces(kPieces);
    swap(2, 2, 2, 3);
    host.advance(8.0);
    EXPECT_EQ(kinds(), kPieces);
    EXPECT_TRUE(board()->hintBoxes.empty()) << "no piece pulses a hint";

    // The three cards come in order, each stored as seen by its OK.
    for (Topic t : {Topic::Ice, Topic::Bog, Topic::Lawn}) {  // bog's rot before the lawn that heals it
        ASSERT_NE(card(), nullptr);
        EXPECT_EQ(card()->topic, t);
        EXPECT_EQ(sentence(), MyIntroCard::sentence(t));
        EXPECT_FALSE(MyIntroCard::seen(t));
        pressOk();
        EXPECT_TRUE(MyIntroCard::seen(t));
    }
    EXPECT_EQ(card(), nullptr);
    for (Topic t : {Topic::Mouse, Topic::SandTrap, Topic::Winter, Topic::Flower}) EXPECT_FALSE(MyIntroCard::seen(t));

    // The board takes touches again; the next visit brings no card.
    swap(2, 2, 2, 3);
    host.advance(3.0);
    EXPECT_NE(kinds(), kPieces) << "the line was played";
    play(kRows, "[1, 20, 10, 10, 0, 0, 0, 1, 0]", iceLawnAndBog());
    EXPECT_EQ(card(), nullptr);
}

TEST_F(IntroductionsTest, WinterIsAWinterLevelsNewThingAndAPlainBoardHasNone) {
    play(kRows, "[1, 20, 10, 10, 0, 0, 0, 4, 0]");
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->topic, Topic::Winter);
    pressOk();
    EXPECT_EQ(card(), nullptr);
    play(kRows, "[1, 20, 10, 10, 0, 0, 0, 1, 0]");
    EXPECT_EQ(card(), nullptr);
}

// A player going through the shipped levels in order meets each card once, on
// the first level that brings its obstacle or creature.
class IntroductionsOnShippedLevelsTest : public IntroductionsTest {
protected:
    void SetUp() override {
        IntroductionsTest::SetUp();
        if (!onShippedLevels()) GTEST_SKIP() << "the art or the levels are not generated";
    }
};

TEST_F(IntroductionsOnShippedLevelsTest, TheFirstLevelOfEachNewThingIntroducesIt) {
    std::map<Topic, std::vector<int>> shownOn;
    for (int level = 1; level <= 60; ++level) {
        MyLevelNum = level;
        Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
        game = mainGameLayerGoal;
        host.advance(3.2);
        for (int guard = 0; card() && guard < 8; ++guard) {
            shownOn[card()->topic].push_back(level);
            pressOk();
        }
        // A teaching level's veil comes once the cards are gone.
        if (board()->teachLevel) {
            EXPECT_NE(board()->teachOverlay, nullptr) << "level " << level;
        }
    }
    const std::map<Topic, std::vector<int>> expected = {
        {Topic::Ice, {6}},       {Topic::Lawn, {12}},   {Topic::Bog, {12}},    {Topic::Mouse, {20}},
        {Topic::SandTrap, {40}}, {Topic::Winter, {50}}, {Topic::Flower, {60}},
    };
    EXPECT_EQ(shownOn, expected);
}

// Back on a card reads it as OK does; the next one comes.
TEST_F(IntroductionsTest, BackReadsACardAsOkDoes) {
    play(kRows, "[1, 20, 10, 10, 0, 0, 0, 1, 0]", iceLawnAndBog());
    ASSERT_NE(card(), nullptr);
    const MyIntroCard::Topic first = card()->topic;
    ASSERT_TRUE(Director::getInstance()->getEventDispatcher()->pressBack());
    host.step();
    EXPECT_TRUE(MyIntroCard::seen(first));
    ASSERT_NE(card(), nullptr) << "the next card";
    EXPECT_NE(card()->topic, first);
    EXPECT_FALSE(game->isOptionsOpen) << "Back answered the card, not the scene";
}

// The numbers pieces carry get their card the first time one shows, at rest.
TEST_F(IntroductionsTest, TheFirstNumberedPieceGetsItsCardAtRest) {
    for (MyIntroCard::Topic t : kAllIntroTopics)
        if (t != MyIntroCard::Topic::Numbers) PlayerState::writeInt(MyIntroCard::seenKey(t), 1);
    play(kRows);
    host.advance(2.0);
    EXPECT_EQ(card(), nullptr) << "no number on the board yet";
    ASSERT_TRUE(board()->couldAddNumberOrNotForMySprite(2, 2, 3));
    host.advance(1.1);  // the play layer's next tick
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->topic, MyIntroCard::Topic::Numbers);
    pressOk();
    EXPECT_TRUE(MyIntroCard::seen(MyIntroCard::Topic::Numbers));
    ASSERT_TRUE(board()->couldAddNumberOrNotForMySprite(3, 3, 2));
    host.advance(1.1);
    EXPECT_EQ(card(), nullptr) << "once only";
}

}  // namespace
