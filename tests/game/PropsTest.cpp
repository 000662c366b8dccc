// The play scene's prop bar and the five boosters on the board, through real
// taps on the bar and the popup, real touches on the board and the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MainGame.h"
#include "MyScore.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

using test::frameRun;

using Cell = std::pair<int, int>;
using Cells = std::vector<Cell>;

// Every kind is a goal, so every cleared piece is counted; 20 moves, spring.
const char* const kGoals = "[1, 20, 10, 10, 10, 10, 10, 1, 0]";
// Differs from kGoals in the eighth number alone, 4 instead of 1, so a test can change the season
// and keep the same 20 moves and goals.
const char* const kWinterGoals = "[1, 20, 10, 10, 10, 10, 10, 4, 0]";
const std::vector<std::string> kOpen5 = {".....", ".....", ".....", ".....", "....."};
// One move only: the 4 at (2,1) down onto (2,2) makes 4 4 4 in row 2.
const std::vector<std::string> kOneMove = {"01234", "23401", "44123", "12340", "34012"};

// The prop number sits inside the key: countKey(3) gives "prop3KeyName", the key some tests write
// out as a literal. FirstRunGives... checks both builders against the game's own key buffers.
std::string countKey(int k) { return "prop" + std::to_string(k) + "KeyName"; }
std::string rechargeKey(int k) { return "prop" + std::to_string(k) + "ProgressKey"; }

// Drives a built scene and reads results back from three places: the nodes of the bar, the pieces
// of the board and the stored values. The usual order is store the counts, play(), setPieces(),
// offer(), touchCell(), confirm(). Counts have to be stored before play(), because the bar is set
// up from them when the scene is built.
class PropsTest : public test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        Audio::setBackend(nullptr);
        // Stand-in art with sizes that keep the bar's buttons and the popup's apart.
        frames({"MainGameTopBg.png"}, Size(720, 240));
        frames({"MainGameBottomBg.png"}, Size(720, 200));
        frames({"MusicMenu00.png", "MusicMenu01.png"}, Size(80, 80));
        std::vector<std::string> props;
        // The button art is named by prop and then state, so k = 1 gives prop10.png and
        // prop11.png, and k = 5 ends with prop51.png: ten names in all.
        for (int k = 1; k <= 5; ++k)
            for (int s = 0; s <= 1; ++s) props.push_back("prop" + std::to_string(k) + std::to_string(s) + ".png");
        props.push_back("disable.png");
        frames(props, Size(100, 100));
        frames({"buyPropMenu.png", "buyPropMenu1.png", "propNum_Bg.png"}, Size(40, 40));
        frames({"usePropBg.png"}, Size(300, 120));
        frames({"UseProp00.png", "UseProp01.png", "noUseProp00.png", "noUseProp01.png"}, Size(80, 40));
        frames({"seleGoal.png"}, Size(60, 60));
        // These two go into the texture cache under their file names instead of through frames(),
        // which registers sprite frames only.
        TextureCache::getInstance()->addTexture("propNumLable.png", solidTexture(180, 26));
        TextureCache::getInstance()->addTexture("moves.png", solidTexture(270, 48));
        writeSheet("shovel.plist", "shovel.pvr.ccz", frameRun("shovel_000%d.png", 0, 35));
        writeSheet("clearOneRowAni.plist", "clearOneRowAni.pvr.ccz", frameRun("feng_000%d.png", 0, 53));
        writeSheet("clearOneRowAni2.plist", "clearOneRowAni2.pvr.ccz", frameRun("fengtexiao_000%d.png", 1, 15));
    }

    // All names in one call share a single 8 by 8 texture. The size passed last to create() is
    // what the node reports as its content size, and that is what tapNode() and the popup's left
    // and right test measure, so the layout is real although the pixels are not.
    static void frames(const std::vector<std::string>& names, Size size) {
        Texture2D* t = solidTexture(8, 8);
        for (const std::string& n : names)
            SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(t, Rect(0, 0, 8, 8), false, {}, size),
                                                            n);
    }

    // ---- the bar -----------------------------------------------------------------
    Node* bar(int k) const { return game->bottomBackground->getChildByTag(MainGame::propMenuTag(k)); }
    // A prop's nodes are numbered from its menu tag: +1 use button, +2 buy button, +3 badge. Prop
    // 2's menu has tag 106, so its use button is 107. Returns null when the menu or the child is
    // absent or is no MenuItem, and callers check for that.
    MenuItem* item(int k, int offset) const {
        Node* m = bar(k);
        return m ? dynamic_cast<MenuItem*>(m->getChildByTag(MainGame::propMenuTag(k) + offset)) : nullptr;
    }
    MenuItem* useButton(int k) const { return item(k, 1); }
    MenuItem* buyButton(int k) const { return item(k, 2); }
    MenuItem* badge(int k) const { return item(k, 3); }
    // The number hangs under the badge, not under the menu, so it is looked up there with offset
    // 4.
    LabelAtlas* countLabel(int k) const {
        MenuItem* b = badge(k);
        return b ? dynamic_cast<LabelAtlas*>(b->getChildByTag(MainGame::propMenuTag(k) + 4)) : nullptr;
    }
    // The recharge hangs under the buy button with offset 5. It exists only while the prop is
    // empty, so null is the expected answer for an owned prop.
    ProgressTimer* overlay(int k) const {
        MenuItem* b = buyButton(k);
        return b ? dynamic_cast<ProgressTimer*>(b->getChildByTag(MainGame::propMenuTag(k) + 5)) : nullptr;
    }
    // The recharge overlay's per cent, -1 without one.
    float rechargeShown(int k) const {
        const ProgressTimer* o = overlay(k);
        return o ? o->getPercentage() : -1.f;
    }
    // The fallback -10 is a value no prop can have, so a key that was never written cannot pass
    // for a stored 0.
    static int storedCount(int k) { return PlayerState::readInt(countKey(k).c_str(), -10); }
    static float storedRecharge(int k) { return PlayerState::readFloat(rechargeKey(k).c_str(), -10.f); }

    // The prop shows as owned with this count: use button live, badge with the number.
    void expectOwned(int k, int count) const {
        // The trace puts the prop number on each failure below, which matters because many tests
        // call this in a loop over props.
        SCOPED_TRACE("prop " + std::to_string(k));
        // A failed ASSERT leaves this helper only and the calling test goes on. It is here to keep
        // the lines below from following a null pointer.
        ASSERT_NE(useButton(k), nullptr);
        EXPECT_TRUE(useButton(k)->isEnabled());
        EXPECT_FALSE(buyButton(k)->isEnabled());
        EXPECT_FALSE(badge(k)->isEnabled());
        ASSERT_NE(countLabel(k), nullptr);
        EXPECT_TRUE(countLabel(k)->isVisible());
        EXPECT_EQ(countLabel(k)->getString(), std::to_string(count));
        EXPECT_EQ(overlay(k), nullptr);
        EXPECT_EQ(storedCount(k), count);
    }
    // The prop shows as empty: buy button and badge live, no number, the recharge running.
    void expectEmpty(int k) const {
        SCOPED_TRACE("prop " + std::to_string(k));
        ASSERT_NE(useButton(k), nullptr);
        EXPECT_FALSE(useButton(k)->isEnabled());
        EXPECT_TRUE(buyButton(k)->isEnabled());
        EXPECT_TRUE(badge(k)->isEnabled());
        ASSERT_NE(countLabel(k), nullptr);
        EXPECT_FALSE(countLabel(k)->isVisible());
        // The overlay has to be there as soon as the prop is empty; how far it has run is left to
        // the tests that compare percentages.
        EXPECT_NE(overlay(k), nullptr);
        EXPECT_EQ(storedCount(k), 0);
    }

    // ---- touches -------------------------------------------------------------------
    void tapNode(Node* n) {
        // popupButton() returns null when no popup is up, so confirm() or decline() without an
        // offer fails here instead of crashing.
        ASSERT_NE(n, nullptr);
        const Size s = n->getContentSize();
        // Half the content size is the node's middle in its own space. It is taken to the scene
        // and then to view coordinates, because the host takes touches in view coordinates.
        host.tap(host.sceneToView(n->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f))));
        host.step();
    }
    // Began and ended fall on the same spot, so this picks a cell and never drags. A drag needs
    // swap().
    void touchCell(int i, int j) {
        host.touchBegan(cellInView(i, j));
        host.touchEnded(cellInView(i, j));
        host.step();
    }
    // The popup's use (right) or do-not-use (left) button.
    MenuItem* popupButton(bool use) const {
        // The popup's menus carry no tag that is used here, so they are told apart by place: a
        // menu right of the popup's middle holds the use button, one left of it the refusal. Menus
        // without children are passed over.
        Node* popup = game->usePropPopup;
        if (!popup) return nullptr;
        const float middle = popup->getContentSize().width * 0.5f;
        for (Node* c : popup->getChildren())
            if (auto* m = dynamic_cast<Menu*>(c); m && (m->getPositionX() > middle) == use && !m->getChildren().empty())
                return dynamic_cast<MenuItem*>(m->getChildren().front());
        return nullptr;
    }
    // Taps prop k and waits for its popup to arrive.
    void offer(int k) {
        tapNode(useButton(k));
        // By half a second the popup stands in the middle of the bar, as the offering test checks.
        // Tapping its buttons earlier would aim at a moving target.
        host.advance(0.5);
    }
    void confirm() { tapNode(popupButton(true)); }
    void decline() { tapNode(popupButton(false)); }
    // Counts by z-order 12 instead of reading usePropPopup, because that pointer can name one
    // popup only and would hide a second one stacked on top.
    int popupsShown() const {
        int n = 0;
        for (Node* c : game->bottomBackground->getChildren())
            if (c->getLocalZOrder() == 12) ++n;
        return n;
    }

    // ---- the board -------------------------------------------------------------------
    Node* arrow() const { return board()->tileMap->getChildByTag(MyTileMap::kDirectArrowTag); }
    Node* marker() const { return board()->tileMap->getChildByTag(MyTileMap::kSelectMarkerTag); }
    MySprite* piece(int i, int j) const { return board()->cellAt(i, j)->piece; }
    // The cells whose pieces are on their way out.
    Cells queued() const {
        // Only pieces that a cell still holds are reported, since each queued pointer is matched
        // against the cells. A piece queued twice is listed twice, so comparing with an expected
        // list also catches double removal. Sorting gives column order, then row order, whatever
        // order the game queued them in.
        Cells out;
        for (const auto& list : board()->removeSpArr)
            for (const MySprite* p : list)
                for (int i = 0; i < tileWidthNum; ++i)
                    for (int j = 0; j < tileHeightNum; ++j)
                        if (board()->cellAt(i, j)->piece == p) out.emplace_back(i, j);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Cells without a piece are skipped before the predicate runs, so it never gets null. The
    // loops give the same column-then-row order as queued().
    Cells cellsWhere(const std::function<bool(const MySprite*)>& pred) const {
        Cells out;
        for (int i = 0; i < tileWidthNum; ++i)
            for (int j = 0; j < tileHeightNum; ++j)
                if (const MySprite* p = piece(i, j); p && pred(p)) out.emplace_back(i, j);
        return out;
    }
    int collected() const {
        int n = 0;
        for (int c : board()->collectedCount) n += c;
        return n;
    }
    // Pieces running the hint's pulse (under the tag of their cell: nothing moves them here).
    int hintPulses() const {
        // A piece may have no node, so both pointers are tested first. Each comparison then adds 0
        // or 1 to the count.
        int n = 0;
        for (int i = 0; i < tileWidthNum; ++i)
            for (int j = 0; j < tileHeightNum; ++j)
                if (const MySprite* p = piece(i, j); p && p->node())
                    n += p->node()->getActionByTag(MyTileMap::hintActionTag(i, j)) != nullptr;
        return n;
    }
    int frozenPieces() const {
        return static_cast<int>(cellsWhere([](const MySprite* p) { return p->cover == kMySpCoverFrozen; }).size());
    }
    // Frames until something is queued for clearing (or the limit); whether it was.
    bool untilQueued(double limit) {
        // The queue is looked at before each step, so a piece already queued returns true with no
        // time passing. The limit is virtual time, so a slow machine cannot change the result.
        const double t0 = host.virtualTime();
        while (queued().empty() && host.virtualTime() - t0 < limit) host.step();
        return !queued().empty();
    }
    const std::string& movesShown() const {
        // Static because a reference is returned: the empty text for an absent panel or label has
        // to outlive the call.
        static const std::string none;
        Node* panel = game->topBackground->getChildByTag(MyScore::kMovesPanelTag);
        auto* label = panel ? dynamic_cast<LabelAtlas*>(panel->getChildByTag(MyScore::kMovesLabelTag)) : nullptr;
        return label ? label->getString() : none;
    }
    // Type and counter are set together, after setPieces(), which is given kinds only.
    void makeTrapped(int i, int j) {
        piece(i, j)->type = kMySpTypeTrapped;
        piece(i, j)->trapped = 1;
    }
};

// ---- the bar ---------------------------------------------------------------------

TEST_F(PropsTest, FirstRunGivesOneOfEachWithFullRechargesAndKeepsStoredCounts) {
    // Written before the scene exists. Prop 3 must keep its 4 while the others, with no stored
    // count, are given 1.
    PlayerState::writeInt("prop3KeyName", 4);
    play(kOpen5, kGoals);
    const float xs[5] = {0.16f, 0.33f, 0.5f, 0.67f, 0.84f};
    const Size bg = game->bottomBackground->getContentSize();
    const char* keyBuffers[5] = {prop1Key, prop2Key, prop3Key, prop4Key, prop5Key};
    const char* rechargeBuffers[5] = {prop1Progress, prop2Progress, prop3Progress, prop4Progress, prop5Progress};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("prop " + std::to_string(k));
        expectOwned(k, k == 3 ? 4 : 1);
        EXPECT_FLOAT_EQ(storedRecharge(k), 100.f);
        // One side is a std::string, so this compares the text of the key and not two addresses.
        // The same holds for the next line.
        EXPECT_EQ(keyBuffers[k - 1], countKey(k));
        EXPECT_EQ(rechargeBuffers[k - 1], rechargeKey(k));
        ASSERT_NE(bar(k), nullptr);
        EXPECT_EQ(bar(k)->getLocalZOrder(), 3);
        EXPECT_FLOAT_EQ(bar(k)->getPositionX(), bg.width * xs[k - 1]);
        EXPECT_FLOAT_EQ(bar(k)->getPositionY(), bg.height * 0.45f);
        // The badge sits in the button's bottom-right corner.
        const Rect button = useButton(k)->getBoundingBox();
        const Rect b = badge(k)->getBoundingBox();
        EXPECT_FLOAT_EQ(b.maxX(), button.maxX());
        EXPECT_FLOAT_EQ(b.minY(), button.minY());
        // The two buttons lie on top of each other and take turns being enabled, which is how one
        // spot on the bar serves both owned and empty props.
        EXPECT_EQ(buyButton(k)->getPosition(), useButton(k)->getPosition());
    }
}

TEST_F(PropsTest, EmptyPropsRechargeOverPlayTimeFromWhereTheyStopped) {
    // Count 0 everywhere but prop 5; prop 4's stored recharge is one no bar can have.
    const float stored[5] = {10.f, 0.0f, 0.5f, 250.f, 30.f};
    for (int k = 1; k <= 5; ++k) {
        // Prop 5 is owned although 30 is stored for it, to show later that owning a prop leaves
        // its stored recharge alone.
        PlayerState::writeInt(countKey(k).c_str(), k == 5 ? 2 : 0);
        PlayerState::writeFloat(rechargeKey(k).c_str(), stored[k - 1]);
    }
    // Taken before play(), since play() itself lets virtual time pass and the recharge is already
    // running then.
    const double t0 = host.virtualTime();
    play(kOpen5, kGoals);
    const float starts[4] = {10.f, 100.f, 100.f, 100.f};  // below 1 % or out of range: a full recharge
    auto elapsed = [&] { return static_cast<float>(host.virtualTime() - t0); };
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE("prop " + std::to_string(k));
        expectEmpty(k);
        ProgressTimer* o = overlay(k);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getType(), ProgressTimer::Type::Radial);
        EXPECT_EQ(o->getMidpoint(), Vec2(0, 1));
        EXPECT_EQ(o->getLocalZOrder(), 9);
        // 18 s a per cent, counted from when the scene was built (within a frame or two).
        EXPECT_NEAR(o->getPercentage(), starts[k - 1] - elapsed() / 18.f, 0.01f);
    }
    expectOwned(5, 2);

    // Each advance goes to a fixed moment since t0, so small overruns do not add up. At 90 s five
    // per cent have gone: prop 1 shows 5 and props 2 to 4 show 95.
    host.advance(90.0 - elapsed());
    for (int k = 1; k <= 4; ++k) {
        // Stored every few seconds while the scene runs.
        SCOPED_TRACE("prop " + std::to_string(k));
        const float shown = rechargeShown(k);
        EXPECT_NEAR(shown, starts[k - 1] - 90.f / 18.f, 0.01f);
        // The recharge counts down, so a value saved earlier can only be higher than the one
        // shown. The upper bound allows for a save up to 5 s old, about 0.28 per cent.
        EXPECT_GE(storedRecharge(k), shown);
        EXPECT_LE(storedRecharge(k), shown + 5.f / 18.f);
    }
    // Prop 1 started at 10 per cent, which lasts 180 s. At 175 s there are 5 s left, so it must
    // still be empty; at 190 s it must have been granted.
    host.advance(175.0 - elapsed());
    EXPECT_EQ(storedCount(1), 0) << "not yet";
    EXPECT_NEAR(rechargeShown(1), 5.f / 18.f, 0.01f);
    EXPECT_FLOAT_EQ(storedRecharge(1), 100.f) << "below 1 % is stored as a full recharge";
    host.advance(190.0 - elapsed());
    expectOwned(1, 1);
    EXPECT_FLOAT_EQ(storedRecharge(1), 100.f);
    for (int k = 2; k <= 4; ++k) expectEmpty(k);
    EXPECT_FLOAT_EQ(storedRecharge(5), 30.f) << "an owned prop keeps its stored recharge";

    // Spent again, it starts a fresh recharge, and only one.
    setPieces(kOneMove);
    offer(1);
    touchCell(2, 2);
    confirm();
    ASSERT_GE(untilInput(), 0);
    expectEmpty(1);
    // overlay() would return just the first child with the tag, so the children are counted to
    // notice a second recharge laid over the first.
    int overlays = 0;
    for (Node* n : buyButton(1)->getChildren()) overlays += n->getTag() == MainGame::propMenuTag(1) + 5;
    EXPECT_EQ(overlays, 1);
    // The tolerance of 0.2 per cent is 3.6 s of recharge, room for the time that passes between
    // the spending and the return of input.
    EXPECT_NEAR(rechargeShown(1), 100.f, 0.2f);
}

// Five recharges running reach the disk together once 18 s of recharge (a per
// cent) have gone unflushed, not five commits at every save; a crash in between
// takes back about a per cent.
TEST_F(PropsTest, RunningRechargesReachTheDiskOncePerPerCent) {
    for (int k = 1; k <= 5; ++k) {
        PlayerState::writeInt(countKey(k).c_str(), 0);
        // Starts at 50.3, 50.6 and so on up to 51.5, so no two props share a value and none runs
        // out or falls below 1 per cent during the test.
        PlayerState::writeFloat(rechargeKey(k).c_str(), 50.f + k * 0.3f);
    }
    play(kOpen5, kGoals);
    // Read after play(), so the commits made while the scene was being built do not count.
    const uint64_t commits = KeyValueStore::shared().commitCount();
    host.advance(60.0);
    const uint64_t made = KeyValueStore::shared().commitCount() - commits;
    // 60 s hold three full periods of 18 s. A flush happens at a save, a little after its period
    // is up, so the third may fall just beyond the minute; two or three are both right.
    EXPECT_GE(made, 2u);
    EXPECT_LE(made, 3u);
    // Kept before the store is closed, as the measure for how much the values on disk lag behind.
    float shown[5];
    for (int k = 1; k <= 5; ++k) shown[k - 1] = rechargeShown(k);

    KeyValueStore::shared().close();  // the process dies
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("prop " + std::to_string(k));
        EXPECT_GE(storedRecharge(k), shown[k - 1]);
        // The lag may be one per cent for the flush period plus 4 s of waiting for the next save:
        // 22 s, or about 1.22 per cent.
        EXPECT_LT(storedRecharge(k), shown[k - 1] + 1.f + 4.f / 18.f);
    }
}

TEST_F(PropsTest, LeavingTheSceneStoresTheRechargeAndTheNextSceneResumesIt) {
    struct Case {
        float stored;
        double playFor;  // before leaving
        bool almostRunOut;
    };
    // The first case loses 36 / 18 = 2 per cent and a little more inside play(), so nearly 4 are
    // left. The second loses about 0.8 of its 1.5 and ends below 1, where the save writes 100
    // instead.
    for (Case c : {Case{6.f, 36.0, false}, Case{1.5f, 14.0, true}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        PlayerState::writeInt("prop4KeyName", 0);
        PlayerState::writeFloat("prop4ProgressKey", c.stored);
        play(kOpen5, kGoals);
        host.advance(c.playFor);
        // Holds a reference so the overlay outlives its scene: its last percentage is read after
        // the scene has been replaced.
        RefPtr<ProgressTimer> running(overlay(4));
        ASSERT_TRUE(running);
        if (!c.almostRunOut) {
            // The board asks for the same save before a result dialog.
            board()->SaveDataForeverWhenQuitCurrentScene();
            EXPECT_FLOAT_EQ(storedRecharge(4), running->getPercentage());
        }
        Director::getInstance()->replaceScene(Scene::create());
        // The replacement takes effect in the next frame, and leaving the scene is what triggers
        // the save.
        host.step();
        const float left = running->getPercentage();
        ASSERT_LT(left, c.stored);
        if (c.almostRunOut) {
            ASSERT_LT(left, 1.f);
            EXPECT_FLOAT_EQ(storedRecharge(4), 100.f) << "below 1 % is stored as a full recharge";
            continue;
        }
        EXPECT_FLOAT_EQ(storedRecharge(4), left);
        play(kOpen5, kGoals);
        ASSERT_NE(overlay(4), nullptr);
        // The 3 s are what play() itself uses up in the new scene before it returns.
        EXPECT_NEAR(rechargeShown(4), left - 3.f / 18.f, 0.01f);
        // With about 3.8 per cent left this comes to some 66 s. The prop must still be empty 2 s
        // before that and owned 1 s after it, which shows that the resumed recharge neither
        // restarted nor ran while no scene was up.
        const double remaining = static_cast<double>(left) * 18.0 - 3.0;
        host.advance(remaining - 2.0);
        EXPECT_EQ(storedCount(4), 0);
        host.advance(3.0);
        expectOwned(4, 1);
    }
}

TEST_F(PropsTest, AnEmptyPropOffersNothingAndItsBuyButtonsNameItsPanel) {
    PlayerState::writeInt("prop4KeyName", 0);
    play(kOpen5, kGoals);
    setPieces(kOneMove);
    const std::vector<std::string> before = kinds();
    tapNode(useButton(4));  // covered by the live buy button
    tapNode(badge(4));
    host.advance(1.0);
    EXPECT_FALSE(game->isUsingProp);
    EXPECT_EQ(popupsShown(), 0);
    EXPECT_EQ(storedCount(4), 0);
    EXPECT_EQ(kinds(), before);
    expectEmpty(4);
    // Shown again while still empty (as after a purchase that did not happen): the
    // running recharge goes on, and stays the only one.
    RefPtr<ProgressTimer> running(overlay(4));
    const float shown = running->getPercentage();
    // Called directly, as the bar's own refresh. It must keep the existing overlay object, so the
    // pointer is compared and not only the percentage.
    game->displayProp4Num();
    EXPECT_EQ(overlay(4), running.get());
    EXPECT_FLOAT_EQ(rechargeShown(4), shown);
    int overlays = 0;
    for (Node* n : buyButton(4)->getChildren()) overlays += n->getTag() == MainGame::propMenuTag(4) + 5;
    EXPECT_EQ(overlays, 1);

    struct Case {
        int tag, panel;
    };
    // A prop's buy button and badge both lead to the tag of the buy button: 102 and 103 give 102,
    // 126 and 127 give 126. The remaining rows are use buttons (101, 125), count labels (104, 128)
    // and 0, which name no panel.
    for (Case c : {Case{102, 102}, Case{103, 102}, Case{108, 108}, Case{109, 108}, Case{114, 114}, Case{115, 114},
                   Case{120, 120}, Case{121, 120}, Case{126, 126}, Case{127, 126}, Case{101, 0}, Case{104, 0},
                   Case{125, 0}, Case{128, 0}, Case{0, 0}})
        EXPECT_EQ(MainGame::propBuyPanelTag(c.tag), c.panel) << c.tag;
}

// ---- offering, arming and cancelling -------------------------------------------------

TEST_F(PropsTest, OfferingShowsThePopupAndTheArrowAndIgnoresASecondProp) {
    play(kOpen5, kGoals);
    setPieces(kOneMove);
    tapNode(useButton(2));
    ASSERT_NE(game->usePropPopup, nullptr);
    EXPECT_TRUE(game->isUsingProp);
    // 107 is prop 2's menu tag 106 plus 1, the tag of the use button that was tapped.
    EXPECT_EQ(game->usePropTag, 107);
    host.advance(0.5);
    const Size bg = game->bottomBackground->getContentSize();
    EXPECT_EQ(game->usePropPopup->getPosition(), Vec2(bg.width * 0.5f, bg.height * 0.5f));
    // No touch on the board yet: the middle cell is the target.
    ASSERT_NE(arrow(), nullptr);
    EXPECT_EQ(board()->firstBox, board()->cellAt(2, 2));
    EXPECT_EQ(arrow()->getPosition(), MyTileMap::directArrowPlace(board()->cellAt(2, 2)));
    EXPECT_EQ(arrow()->getLocalZOrder(), 16);

    tapNode(useButton(4));
    EXPECT_EQ(game->usePropTag, 107) << "a second prop is ignored while one is offered";
    EXPECT_EQ(popupsShown(), 1);
    EXPECT_EQ(storedCount(4), 1);
}

// The arrow stands 1.8 cells left of its target and its tip stops just short
// of the target's left edge, over no other cell's middle; where that place lies
// off the screen (the first column of a wide board) it points from the right.
TEST_F(PropsTest, TheArrowsTipPointsAtItsTarget) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int i, j;
        bool fromTheRight;
    };
    const Case cases[] = {
        {"the middle of a small board", {".....", ".....", ".....", ".....", "....."}, 2, 2, false},
        {"its first column", {".....", ".....", ".....", ".....", "....."}, 0, 4, false},
        {"the first column of a full-width board", {".........", ".........", "........."}, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.rows, kGoals);
        offer(1);
        touchCell(c.i, c.j);
        // The arrow travels to a new target, so its place is measured only once it has had time to
        // arrive.
        host.advance(0.6);
        ASSERT_NE(arrow(), nullptr);
        const Size s = arrow()->getContentSize();
        // The transformed box is an upright rectangle even when the arrow is mirrored with scale
        // -1, so minX() is the left edge on screen in both cases.
        const Rect box = arrow()->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
        const Rect cell = board()->cellRect(c.i, c.j);
        const float left = board()->tileMap->convertToWorldSpace(Vec2(cell.minX(), 0)).x;
        const float right = board()->tileMap->convertToWorldSpace(Vec2(cell.maxX(), 0)).x;
        if (c.fromTheRight) {
            EXPECT_EQ(arrow()->getScaleX(), -1.f);
            // A mirrored arrow must start at the cell's right edge or up to 8 units beyond it. The
            // other branch asks the same gap on the left side.
            EXPECT_GE(box.minX(), right);
            EXPECT_LE(box.minX(), right + 8);
        } else {
            EXPECT_EQ(arrow()->getPosition(), MyTileMap::directArrowPlace(board()->cellAt(c.i, c.j)));
            EXPECT_LE(box.maxX(), left);
            EXPECT_GE(box.maxX(), left - 8);
        }
        EXPECT_GE(box.minX(), 0.f) << "on the screen";
        // Answers No directly, then waits for the popup to go, so the next round starts with no
        // prop offered.
        game->notUsePropFrame(nullptr);
        host.advance(0.6);
    }
}

TEST_F(PropsTest, TouchesWhileArmedMoveTheTargetButNeverSwapAndBlockedCellsKeepIt) {
    play({".....", ".....", ".....", ".....", "....#"}, kGoals);
    setPieces(kOneMove);
    offer(1);
    // A corner far from the default middle cell, so the checks below cannot pass merely because
    // the target never moved.
    touchCell(0, 4);
    EXPECT_EQ(board()->firstBox, board()->cellAt(0, 4));
    ASSERT_NE(marker(), nullptr);
    EXPECT_EQ(marker()->getPosition(), board()->cellAt(0, 4)->centre);
    host.advance(0.5);
    EXPECT_EQ(arrow()->getPosition(), MyTileMap::directArrowPlace(board()->cellAt(0, 4)));

    touchCell(4, 4);  // the hole's barrier
    EXPECT_EQ(board()->firstBox, board()->cellAt(0, 4)) << "a blocked piece keeps the previous target";
    host.advance(0.5);
    EXPECT_EQ(arrow()->getPosition(), MyTileMap::directArrowPlace(board()->cellAt(0, 4)));

    // The one move of the board, dragged while armed: nothing swaps, no move is spent.
    const std::vector<std::string> before = kinds();
    // The drag starts on (2,1), so it still counts as a touch there: the target moves to that cell
    // while the pieces stay. Unarmed, the same drag would make 4 4 4.
    swap(2, 1, 2, 2);
    host.advance(1.0);
    EXPECT_EQ(kinds(), before);
    EXPECT_EQ(MovesNum, 20);
    EXPECT_EQ(board()->firstBox, board()->cellAt(2, 1));
}

// The goals met while a booster is asked about: the bonus strip comes over the
// question, which is answered No; the booster waits for the next level.
TEST_F(PropsTest, ABoosterStillAskedAboutWhenTheBonusMovesBeginIsAnsweredNo) {
    play(kOpen5, kGoals);
    setPieces(kOneMove);
    offer(2);
    ASSERT_TRUE(game->propQuestionOpen());
    // Taken by reference to change the board's own counters. 10 is the amount kGoals asks of each
    // kind, so the level counts as won at the next judgement.
    for (int& c : board()->collectedCount) c = 10;
    board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    host.advance(2.6);
    ASSERT_NE(board()->bonusOffer, nullptr);
    // The question is closed at once, while its popup still needs time to slide away. That is why
    // usePropPopup and isUsingProp are checked only after another 0.6 s.
    EXPECT_FALSE(game->propQuestionOpen());
    EXPECT_EQ(arrow(), nullptr);
    host.advance(0.6);
    EXPECT_EQ(game->usePropPopup, nullptr) << "the question has gone";
    EXPECT_FALSE(game->isUsingProp);
    expectOwned(2, 1);
}

TEST_F(PropsTest, DecliningRemovesArrowAndMarkerAtOnceAndTheBoardPlaysOnUnchanged) {
    play(kOpen5, kGoals);
    setPieces(kOneMove);
    offer(2);
    touchCell(3, 1);
    ASSERT_NE(arrow(), nullptr);
    ASSERT_NE(marker(), nullptr);
    decline();
    EXPECT_EQ(arrow(), nullptr);
    EXPECT_EQ(marker(), nullptr);
    EXPECT_TRUE(game->isUsingProp) << "until the popup has gone";
    confirm();  // a second answer while the popup slides away is not taken
    host.advance(0.5);
    EXPECT_FALSE(game->isUsingProp);
    EXPECT_EQ(popupsShown(), 0);
    EXPECT_EQ(game->usePropPopup, nullptr);
    // Together with the half second above this outlasts the wind of prop 2, which takes its pieces
    // after about 0.97 s. Had the late Yes been taken, the row would be gone by now.
    host.advance(1.5);
    expectOwned(2, 1);
    EXPECT_EQ(kinds(), kOneMove);
    swap(2, 1, 2, 2);
    ASSERT_GE(untilInput(), 0);
    EXPECT_EQ(MovesNum, 19) << "touches swap again";
}

// ---- the boosters on the board ----------------------------------------------------------

TEST_F(PropsTest, BoostersClearTheirPiecesWhenTheirAnimationEndsAndSpendNoMove) {
    enum Effect { kOne, kRow, kKind };
    struct Case {
        int prop;
        Effect effect;
        Cell target;
        double animation;  // until the pieces are taken and the count drops
        int count;         // owned before
        bool touch;        // the target is touched; else the middle cell, with no touch on the board yet
        std::vector<std::pair<double, Vec2>> effects;  // at this time, an effect sprite this far from the target
    };
    // The shovel digs half a cell above the piece; the wind blows on it, then its gust
    // rises by half the row count.
    for (const Case& c : {Case{1, kOne, {2, 2}, 1.0, 1, true, {{0.5, Vec2(0, 36)}}},
                          Case{2, kRow, {1, 3}, 0.5 + 15.0 / 32, 2, true, {{0.25, Vec2(0, 0)}, {0.75, Vec2(0, 2.5f)}}},
                          Case{4, kKind, {2, 2}, 0.0, 1, false, {}}}) {
        SCOPED_TRACE("prop " + std::to_string(c.prop));
        PlayerState::writeInt(countKey(c.prop).c_str(), c.count);
        play(kOpen5, kGoals);
        setPieces(kOneMove);
        // For prop 4 the target (2,2) holds a 1 in kOneMove.
        const int kind = piece(c.target.first, c.target.second)->type;
        // Worked out before the booster runs, while the pieces still stand. Prop 1 expects one
        // cell and prop 2 all five of row 3. Prop 4 expects the five 1s: (0,3), (1,0), (2,2),
        // (3,4) and (4,1), already in the order queued() uses.
        Cells expected;
        for (int i = 0; i < tileWidthNum; ++i)
            for (int j = 0; j < tileHeightNum; ++j)
                if ((c.effect == kOne && Cell(i, j) == c.target) || (c.effect == kRow && j == c.target.second) ||
                    (c.effect == kKind && piece(i, j)->type == kind))
                    expected.emplace_back(i, j);
        const int collectedBefore = collected();

        offer(c.prop);
        if (c.touch) touchCell(c.target.first, c.target.second);
        ASSERT_EQ(board()->firstBox, board()->cellAt(c.target.first, c.target.second));
        confirm();
        EXPECT_FALSE(inputOn()) << "nothing may swap what the booster takes";
        EXPECT_EQ(arrow(), nullptr);
        EXPECT_EQ(marker(), nullptr);
        EXPECT_FLOAT_EQ(game->idleTime, 0);
        // The times in the table count from here, one frame after the tap on Yes.
        const double t0 = host.virtualTime();
        const Vec2 centre = board()->cellAt(c.target.first, c.target.second)->centre;
        for (const auto& e : c.effects) {
            host.advance(e.first - (host.virtualTime() - t0));
            std::vector<Vec2> shown;
            for (Node* n : board()->tileMap->getChildren())
                if (n->getLocalZOrder() == 32) shown.push_back(n->getPosition());
            // Comparing whole lists checks the number of effect sprites as well as the place, so a
            // leftover wind sprite beside the gust would fail.
            EXPECT_EQ(shown, std::vector<Vec2>{centre + e.second}) << "at " << e.first << " s";
        }
        if (c.animation > 0) {
            // Stops 0.05 s before the end, where nothing may be taken yet. untilQueued(0.1) then
            // covers the 0.05 s on either side, which pins the moment the pieces go. With an
            // animation of 0 they must be queued already in the frame confirm() stepped.
            host.advance(c.animation - 0.05 - (host.virtualTime() - t0));
            EXPECT_TRUE(queued().empty()) << "the animation is still running";
            EXPECT_EQ(storedCount(c.prop), c.count);
            ASSERT_TRUE(untilQueued(0.1));
        }
        EXPECT_EQ(queued(), expected);
        EXPECT_EQ(storedCount(c.prop), c.count - 1);

        ASSERT_GE(untilInput(), 0);
        EXPECT_FALSE(game->isUsingProp);
        EXPECT_EQ(popupsShown(), 0);
        EXPECT_EQ(MovesNum, 20) << "a booster spends no move";
        EXPECT_EQ(movesShown(), "20");
        // At least, not exactly: pieces falling in may form new matches, and those count too.
        EXPECT_GE(collected(), collectedBefore + static_cast<int>(expected.size())) << "the pieces count as goals";
        for (const std::string& row : kinds()) EXPECT_EQ(row.find('.'), std::string::npos) << "refilled";
        if (c.count > 1) {
            expectOwned(c.prop, c.count - 1);
        } else {
            expectEmpty(c.prop);
            // One per cent is 18 s, wide enough for whatever chain of matches ran before input
            // came back.
            EXPECT_NEAR(rechargeShown(c.prop), 100.f, 1.f) << "the recharge starts full";
        }
    }
}

TEST_F(PropsTest, ReshuffleIsOfferedWithoutAnArrowAndCountsAtOnce) {
    play(kOpen5, kGoals);
    setPieces(kOneMove);
    // The kinds are compared as a sorted list, so only how many there are of each matters and not
    // where they lie.
    std::vector<int> kindsBefore;
    for (const std::string& row : kinds())
        for (char ch : row) kindsBefore.push_back(ch);
    std::sort(kindsBefore.begin(), kindsBefore.end());
    offer(3);
    EXPECT_EQ(arrow(), nullptr);
    confirm();
    // Checked right after the confirming frame: this count does not wait for an animation as the
    // shovel's and the wind's do.
    expectEmpty(3);
    // Every piece flies to the board's centre, then to its new cell.
    host.advance(0.55);
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j)
            EXPECT_EQ(piece(i, j)->node()->getPosition(), board()->reshuffleCentre()) << i << "," << j;
    host.advance(0.8);  // landed in their new cells; the effect is not over yet
    std::vector<int> kindsAfter;
    for (const std::string& row : kinds())
        for (char ch : row) kindsAfter.push_back(ch);
    std::sort(kindsAfter.begin(), kindsAfter.end());
    // Moving pieces may neither lose, add nor change one. The check comes before the effect is
    // over, so later matches cannot have altered the kinds.
    EXPECT_EQ(kindsAfter, kindsBefore);
    EXPECT_EQ(MovesNum, 20);
}

TEST_F(PropsTest, FiveMovesAreAddedAtOnceWithoutAPopup) {
    struct Case {
        int movesBefore, count;
    };
    // The second case starts from 0 moves left with the last booster: 0 becomes 5 and the prop
    // turns empty.
    for (Case c : {Case{20, 2}, Case{0, 1}}) {
        SCOPED_TRACE("moves " + std::to_string(c.movesBefore));
        PlayerState::writeInt("prop5KeyName", c.count);
        play(kOpen5, kGoals);
        setPieces(kOneMove);
        host.advance(5.0);  // an idle player is shown the move
        ASSERT_GT(hintPulses(), 0);
        // Set after play(), which starts the level with 20. The label is not touched here, so its
        // new text must come from the booster.
        MovesNum = c.movesBefore;
        tapNode(useButton(5));
        EXPECT_EQ(hintPulses(), 0) << "the hint stops";
        EXPECT_FLOAT_EQ(game->idleTime, 0);
        EXPECT_EQ(popupsShown(), 0);
        EXPECT_FALSE(game->isUsingProp);
        EXPECT_EQ(MovesNum, c.movesBefore + 5);
        EXPECT_EQ(movesShown(), std::to_string(c.movesBefore + 5));
        if (c.count > 1) {
            expectOwned(5, c.count - 1);
        } else {
            expectEmpty(5);
        }
    }
}

TEST_F(PropsTest, BlockedTargetsTakeNoEffectAndCostNothing) {
    // The middle cell is a hole: with no touch, the arrow and the target are there.
    for (int prop : {1, 2, 4}) {
        SCOPED_TRACE("prop " + std::to_string(prop));
        play({".....", ".....", "..#..", ".....", "....."}, kGoals);
        setPieces(kOneMove);
        const std::vector<std::string> before = kinds();
        offer(prop);
        EXPECT_EQ(board()->firstBox, board()->cellAt(2, 2));
        confirm();
        EXPECT_TRUE(inputOn());
        // Longer than the shovel's 1 s and the wind's 0.97 s, so an effect that started in spite
        // of the hole would have taken its pieces by now.
        host.advance(2.0);
        EXPECT_TRUE(queued().empty());
        EXPECT_EQ(kinds(), before);
        expectOwned(prop, 1);
    }
}

TEST_F(PropsTest, ObstaclesUnderTheBoosters) {
    // Row 2: ice at (0,2), a hole at (2,2), a trapped piece at (4,2).
    const std::string ice = test::tileObjects(2, {{0, 2, 8}}, 5);
    const std::vector<std::string> map = {".....", ".....", "..#..", ".....", "....."};
    const std::vector<std::string> pieces = {"01234", "23401", "40.23", "12340", "34012"};
    struct Case {
        int prop;
        Cell target;
        Cells cleared;
        bool iceBreaks;
    };
    for (Case c : {Case{1, {0, 2}, {}, true},                 // frozen: only the ice breaks
                   Case{1, {4, 2}, {}, false},                // trapped: the shovel digs for nothing
                   Case{2, {1, 2}, {{1, 2}, {3, 2}}, true},   // the row: holes and traps stay, ice breaks
                   Case{4, {4, 2}, {}, false}}) {             // trapped: the burst plays for nothing
        SCOPED_TRACE("prop " + std::to_string(c.prop) + " at " + std::to_string(c.target.first));
        // Props 1 appears in two cases and each case spends its booster, so the count is put back
        // to 1 before every scene.
        PlayerState::writeInt(countKey(c.prop).c_str(), 1);
        play(map, kGoals, ice);
        setPieces(pieces);
        piece(0, 2)->cover = kMySpCoverFrozen;
        makeTrapped(4, 2);
        // The pointers are kept to prove at the end that the very same pieces are still there, not
        // new ones of the same look.
        MySprite* frozen = piece(0, 2);
        MySprite* trapped = piece(4, 2);
        AudioRecorder* audio = Audio::recorder();
        ASSERT_NE(audio, nullptr);
        // Drops the calls recorded while the scene was built, so the sound looked for below can
        // only come from this booster.
        audio->clearCalls();

        offer(c.prop);
        touchCell(c.target.first, c.target.second);
        // Unlike a hole's barrier, frozen and trapped pieces are accepted as targets. That is also
        // why the booster is spent here, while a blocked target costs nothing.
        EXPECT_EQ(board()->firstBox, board()->cellAt(c.target.first, c.target.second));
        confirm();
        Cells taken;
        const double t0 = host.virtualTime();
        // Pieces leave the queue once they are cleared, so it is sampled every frame and each cell
        // is noted once. 1.2 s outlasts the longest animation in the table.
        while (host.virtualTime() - t0 < 1.2) {
            for (const Cell& q : queued())
                if (std::find(taken.begin(), taken.end(), q) == taken.end()) taken.push_back(q);
            host.step();
        }
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(taken, c.cleared);
        EXPECT_EQ(storedCount(c.prop), 0) << "the count drops all the same";
        if (c.cleared.empty()) {
            EXPECT_TRUE(inputOn()) << "nothing to clear: input comes back with the effect's end";
        }
        ASSERT_GE(untilInput(), 0);
        host.advance(1.0);
        EXPECT_EQ(piece(0, 2), frozen) << "a frozen piece keeps its cell";
        EXPECT_EQ(piece(0, 2)->cover, c.iceBreaks ? kMySpCoverFree : kMySpCoverFrozen);
        EXPECT_EQ(piece(4, 2), trapped);
        EXPECT_EQ(piece(4, 2)->type, kMySpTypeTrapped);
        EXPECT_EQ(piece(2, 2)->type, kMySpTypeBlocked);
        if (c.prop == 4) {
            bool burst = false;
            // Searched as part of the text, since a recorded call may hold more than the file
            // name.
            for (const std::string& call : audio->calls()) burst |= call.find("prop4Music.mp3") != std::string::npos;
            EXPECT_TRUE(burst);
        }
    }
}

TEST_F(PropsTest, NoBoosterBringsTheTurnOfTheWeather) {
    // Winter freezes a piece after every spent move, never after a booster.
    for (bool booster : {true, false}) {
        SCOPED_TRACE(booster ? "booster" : "swap");
        play(kOpen5, kWinterGoals);
        setPieces(kOneMove);
        ASSERT_EQ(frozenPieces(), 0);
        if (booster) {
            offer(4);
            touchCell(0, 0);
            confirm();
        } else {
            swap(2, 1, 2, 2);
        }
        ASSERT_GE(untilInput(), 0);
        host.advance(0.5);
        // One comparison for both rounds: frozen pieces must exist after the swap and must not
        // exist after the booster.
        EXPECT_EQ(frozenPieces() > 0, !booster);
    }
}

// ---- the generated art ----------------------------------------------------------------

class PropsArtTest : public test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        const std::string generated = std::string(MEADOW_BINARY_DIR) + "/assets";
        // Skipping leaves SetUp() here and the test body does not run, but TearDown() still does;
        // switching strict mode off when it was never on does no harm.
        if (!FileUtils::instance().isFileExist(generated + "/MainGame.plist")) GTEST_SKIP() << "no generated art";
        // Frames already registered are thrown out, so that none of them can answer for a name the
        // generated art lacks.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        // The test's own map and goals first, then the real art.
        FileUtils::instance().setSearchPaths({assets.path(), generated, std::string(MEADOW_SOURCE_DIR) + "/assets"});
        SpriteFrameCache::getInstance()->setStrict(true);
        TextureCache::getInstance()->setStrict(true);
    }
    // The caches are shared by the whole process. Strict mode left on would reach the tests that
    // run after this one, so it goes off before the base class tears down.
    void TearDown() override {
        SpriteFrameCache::getInstance()->setStrict(false);
        TextureCache::getInstance()->setStrict(false);
        PlayTest::TearDown();
    }
};

// The player takes a moment over the offer: the booster's animation is decoded
// on the loader thread then, not in the frame it starts in.
TEST_F(PropsArtTest, OfferingABoosterLoadsItsAnimationWhileThePlayerDecides) {
    play(kOpen5, kGoals);
    struct Case {
        int k;
        std::vector<const char*> textures;
    };
    const Case cases[] = {{1, {"shovel.pvr.ccz"}},
                          {2, {"clearOneRowAni.pvr.ccz", "clearOneRowAni2.pvr.ccz"}},
                          {3, {"prop3RandomEffect.pvr.ccz"}}};
    TextureCache* cache = TextureCache::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        // If a texture were already cached, finding it at the end would say nothing about the
        // offer having loaded it.
        for (const char* t : c.textures) ASSERT_EQ(cache->getTextureForKey(t), nullptr) << t;
        Node* m = game->bottomBackground->getChildByTag(MainGame::propMenuTag(c.k));
        ASSERT_NE(m, nullptr);
        // Calls the button's handler with the use item as its sender, which skips the tap and
        // leaves no frame between the offer and the next check.
        game->propPopUpMenu(m->getChildByTag(MainGame::propMenuTag(c.k) + 1));
        // Had the handler decoded the sheet itself, nothing would be pending here.
        EXPECT_GT(cache->pendingAsyncLoads(), 0u);
        // Real time, not virtual: the loader thread does not follow the host's clock. The sleep
        // gives it room to work, the step runs a frame on this thread, and 20 s keeps a stuck load
        // from hanging the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cache->pendingAsyncLoads() > 0 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            host.step();
        }
        for (const char* t : c.textures) EXPECT_NE(cache->getTextureForKey(t), nullptr) << t;
        // The offer has to be gone before the next round, because a second prop is ignored while
        // one is being asked about.
        game->notUsePropFrame(nullptr);
        host.advance(1.0);
    }
}

TEST_F(PropsArtTest, TheBarAndEveryBoosterFindAllTheirArt) {
    PlayerState::writeInt("prop4KeyName", 0);  // one empty prop with its recharge overlay
    // Created before play(), so messages logged while the scene is being built are captured as
    // well.
    test::LogCapture logs;
    play(kOpen5, kGoals);
    // Does the work of PropsTest::tapNode(), which this fixture does not inherit.
    auto tap = [&](Node* n) {
        ASSERT_NE(n, nullptr);
        const Size s = n->getContentSize();
        host.tap(host.sceneToView(n->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f))));
        host.step();
    };
    auto use = [&](int k) {
        Node* m = game->bottomBackground->getChildByTag(MainGame::propMenuTag(k));
        ASSERT_NE(m, nullptr);
        game->propPopUpMenu(m->getChildByTag(MainGame::propMenuTag(k) + 1));
        host.advance(0.5);
        // Prop 5 adds its moves at once and asks nothing, so there is no popup to answer.
        if (k != 5) {
            Node* popup = game->usePropPopup;
            ASSERT_NE(popup, nullptr);
            // Found first, tapped once: a tap re-sorts the children being walked.
            Node* useItem = nullptr;
            for (Node* c : popup->getChildren())
                if (auto* menu = dynamic_cast<Menu*>(c); menu && menu->getPositionX() > popup->getContentSize().width / 2)
                    useItem = menu->getChildren().front();
            // If no menu was found on the right side this is null, and tap() reports it.
            tap(useItem);
        }
        ASSERT_GE(untilInput(), 0);
        // Lets the effect run to its end, so that art used only in its last frames is asked for
        // too.
        host.advance(2.0);
    };
    // Prop 4 waits, because it starts empty to bring the recharge overlay and its art on screen.
    for (int k : {1, 2, 3, 5}) use(k);
    // Writing the store does not change a bar that is already built, so displayProp4Num() has to
    // follow before the prop can be used.
    PlayerState::writeInt("prop4KeyName", 1);
    game->displayProp4Num();
    use(4);
    EXPECT_EQ(PlayerState::readInt("prop4KeyName"), 0);
    for (const std::string& line : logs.lines()) EXPECT_EQ(line.find("error: missing"), std::string::npos) << line;
}

}  // namespace
