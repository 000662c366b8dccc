// The tutorial of a teaching level: the veil after the goal banner, its hole over
// the move to make, the touches it keeps from the board, and its end when the
// taught move has settled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "MainGame.h"
#include "MyTeachLayer.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "support/LogCapture.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

using Cell = std::pair<int, int>;

// Every cell fixed; no line yet. Moving (2, 3) up onto (2, 2) lines up the 3s of
// row 3 (the taught move). (2, 2) onto (3, 2) and (4, 2) onto (3, 2) would make
// lines too, but each leaves the rectangle.
const std::vector<std::string> kBoard = {"42124", "34121", "24302", "32033", "01431"};
const std::vector<Cell> kTaught = {{2, 2}, {2, 3}};
const char* const kGoals = "[1, 20, 10, 10, 0, 0, 0, 1, 0]";  // 20 moves

// The "learn" rectangle over the cells (2, 2) and (2, 3) of the 5 x 5 map, and a
// fixed piece on every cell.
std::string teachingGroups(const std::string& learnType) {
    std::string groups =
        "<objectgroup name=\"learn\"><properties><property name=\"Type\" type=\"int\" value=\"1\"/></properties>"
        "<object id=\"1\" name=\"learn\" type=\"" +
        learnType + "\" x=\"144\" y=\"144\" width=\"72\" height=\"144\"/></objectgroup>\n";
    std::vector<std::array<int, 3>> fixed;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            fixed.push_back({i, j, kBoard[static_cast<size_t>(j)][static_cast<size_t>(i)] - '0' + 3});
    return groups + test::tileObjects(3, fixed, 5);
}

bool taught(int i, int j) { return std::find(kTaught.begin(), kTaught.end(), Cell(i, j)) != kTaught.end(); }

class TutorialTest : public test::PlayTest {
protected:
    // Enters level 1 on the small teaching map; only the first frame has run.
    void enter(const std::string& learnType = "1") {
        writeText("map1.tmx", test::mapText({".....", ".....", ".....", ".....", "....."}, teachingGroups(learnType)));
        writeText("tollgate.json", std::string("{\"MyLevel1\": ") + kGoals + "}");
        MyLevelNum = 1;
        enterLevel();
    }
    void enterLevel() {
        Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
        game = mainGameLayerGoal;
    }
    // ... and waits until the goal banner has gone.
    void enterAndWait() {
        enter();
        host.advance(3.0);
    }

    MyTeachLayer* veil() const {
        const Scene* overlay = board() ? board()->teachOverlay.get() : nullptr;
        if (!overlay || overlay->getChildren().empty()) return nullptr;
        return dynamic_cast<MyTeachLayer*>(overlay->getChildren().front());
    }
    Vec2 cellInScene(int i, int j) const { return board()->cellAt(i, j)->centre + board()->mapPosition; }
    // Whether the veil darkens a point of the screen.
    bool darkened(Vec2 scenePoint) const { return veil()->clipper->isPointVisible(scenePoint); }
    bool markerShown() const { return board()->tileMap->getChildByTag(MyTileMap::kSelectMarkerTag) != nullptr; }
    MenuItem* optionsButton() const {
        for (Node* n : game->getChildren())
            if (dynamic_cast<Menu*>(n) && n->getLocalZOrder() == 21 && !n->getChildren().empty())
                return dynamic_cast<MenuItem*>(n->getChildren().front());
        return nullptr;
    }
    Vec2 optionsInScene() const { return optionsButton()->convertToWorldSpaceAR(Vec2()); }
    // The clipping commands of the last frame drawn.
    std::vector<const DrawCommand*> clips() {
        Director::getInstance()->buildRenderQueue();
        std::vector<const DrawCommand*> out;
        for (const DrawCommand& c : Director::getInstance()->getRenderQueue().commands())
            if (c.kind == DrawCommand::Kind::ClipBegin) out.push_back(&c);
        return out;
    }
    static float starStored() { return PlayerState::readFloat("MyLevel1Star", -1.0f); }
};

TEST_F(TutorialTest, VeilFollowsTheGoalBannerOnAFirstAttemptOnly) {
    struct Case {
        const char* name;
        float stored;  // the star record before entering; -1 = none
        const char* learnType;
        bool veil;
    };
    const Case cases[] = {
        {"first attempt", -1.f, "1", true},
        {"shown before", 0.f, "1", false},
        {"won before", 40.f, "1", false},
        {"a learn object that teaches nothing", -1.f, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore::shared().removeKey("MyLevel1Star");
        if (c.stored >= 0) PlayerState::writeFloat("MyLevel1Star", c.stored);
        enter(c.learnType);
        EXPECT_EQ(board()->teachLevel != 0, c.veil);
        EXPECT_EQ(starStored(), c.veil ? 0.f : c.stored) << "stored as the banner starts";

        host.advance(2.7);  // the banner is on its way out
        EXPECT_EQ(board()->teachOverlay, nullptr);
        EXPECT_EQ(board()->teachShown, 0);
        EXPECT_FALSE(inputOn());

        host.advance(0.2);  // ... and has gone
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(board()->teachShown != 0, c.veil);
        ASSERT_EQ(veil() != nullptr, c.veil);
        if (!c.veil) continue;
        EXPECT_EQ(board()->teachOverlay->getParent(), game);
        EXPECT_EQ(board()->teachOverlay->getLocalZOrder(), 36);
        EXPECT_EQ(starStored(), 0.f);
    }
}

// The veil has a way out: its Skip, which Back presses; the level then plays freely.
TEST_F(TutorialTest, BackSkipsTheTutorial) {
    KeyValueStore::shared().removeKey("MyLevel1Star");
    enter("1");
    host.advance(2.9);
    ASSERT_NE(veil(), nullptr);
    ASSERT_TRUE(Director::getInstance()->getEventDispatcher()->pressBack());
    host.step();
    EXPECT_EQ(board()->teachOverlay, nullptr) << "the veil went";
    EXPECT_EQ(board()->teachLevel, 0) << "no move is held to the taught one";
    EXPECT_EQ(game->isOptionsOpen, false) << "Back answered the tutorial, not the scene";
}

TEST_F(TutorialTest, VeilDarkensTheScreenExceptTheTaughtCells) {
    enterAndWait();
    MyTeachLayer* v = veil();
    ASSERT_NE(v, nullptr);
    const Size visible = Director::getInstance()->getVisibleSize();
    EXPECT_EQ(v->visibleSize, visible);
    const Rect r = teachRect;
    EXPECT_EQ(r, Rect(board()->mapPosition.x + 144, board()->mapPosition.y + 72, 72, 144));

    ASSERT_NE(v->clipper, nullptr);
    EXPECT_TRUE(v->clipper->isInverted());
    ASSERT_EQ(v->clipper->getChildrenCount(), 1u);
    auto* black = dynamic_cast<LayerColor*>(v->clipper->getChildren().front());
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(black->getOpacity(), 100);
    EXPECT_EQ(black->getContentSize(), visible);
    EXPECT_EQ(v->clipper->getStencil()->getPosition(), teachBegPoi);

    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(darkened(cellInScene(i, j)), !taught(i, j)) << i << "," << j;
    // The hole is the rectangle, to the point.
    const std::pair<Vec2, Vec2> edges[] = {
        {Vec2(r.minX() + 1, r.midY()), Vec2(r.minX() - 1, r.midY())},
        {Vec2(r.maxX() - 1, r.midY()), Vec2(r.maxX() + 1, r.midY())},
        {Vec2(r.midX(), r.minY() + 1), Vec2(r.midX(), r.minY() - 1)},
        {Vec2(r.midX(), r.maxY() - 1), Vec2(r.midX(), r.maxY() + 1)},
    };
    for (const auto& [in, out] : edges) {
        EXPECT_FALSE(darkened(in)) << in.x << "," << in.y;
        EXPECT_TRUE(darkened(out)) << out.x << "," << out.y;
    }

    // The last clip of the frame: the black screen, clipped to all but the
    // rectangle (only the tutorial's card and hand come after it).
    Director::getInstance()->buildRenderQueue();
    const RenderQueue& q = Director::getInstance()->getRenderQueue();
    const std::vector<DrawCommand>& cmds = q.commands();
    size_t end = cmds.size();
    while (end > 0 && cmds[end - 1].kind != DrawCommand::Kind::ClipEnd) --end;
    ASSERT_GE(end, 3u);
    const DrawCommand& begin = cmds[end - 3];
    const DrawCommand& fill = cmds[end - 2];
    ASSERT_EQ(begin.kind, DrawCommand::Kind::ClipBegin);
    EXPECT_TRUE(begin.inverted);
    ASSERT_EQ(begin.count % 3, 0u);
    float area = 0, minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (size_t t = begin.first; t < begin.first + begin.count; t += 3) {
        const Vec2 a = q.vertices()[t].pos, b = q.vertices()[t + 1].pos, c = q.vertices()[t + 2].pos;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        for (const Vec2& p : {a, b, c}) {
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
    }
    EXPECT_EQ(Rect(minX, minY, maxX - minX, maxY - minY), r);
    EXPECT_FLOAT_EQ(area, r.size.width * r.size.height);
    ASSERT_EQ(fill.kind, DrawCommand::Kind::Triangles);
    EXPECT_EQ(fill.texture, nullptr);
    ASSERT_EQ(fill.count, 6u);
    for (size_t k = fill.first; k < fill.first + fill.count; ++k) {
        EXPECT_EQ(q.vertices()[k].color, Color4B(0, 0, 0, 100));
        const Vec2 p = q.vertices()[k].pos;
        EXPECT_TRUE((p.x == 0 || p.x == visible.width) && (p.y == 0 || p.y == visible.height));
    }
}

// Over the veil a card says what the move teaches, and a hand presses the piece
// whose arrival makes the line and drags it onto its neighbour, again and again.
TEST_F(TutorialTest, ALineAndAHandShowTheTaughtMove) {
    enterAndWait();
    MyTeachLayer* v = veil();
    ASSERT_NE(v, nullptr);
    MySpTileBox *from = nullptr, *to = nullptr;
    ASSERT_TRUE(board()->taughtSwap(&from, &to));
    EXPECT_EQ(Cell(from->column, from->row), Cell(2, 2)) << "the 3 that lines up row 3";
    EXPECT_EQ(Cell(to->column, to->row), Cell(2, 3));

    Node* tip = v->getChildByTag(MyTeachLayer::kTipTag);
    ASSERT_NE(tip, nullptr);
    Label* line = tip->getChildren().empty() ? nullptr : dynamic_cast<Label*>(tip->getChildren().front());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getString(), "Drag a piece to line up three of a kind!");
    // Clear of the hole, in front of the veil.
    const Rect tipBox = tip->getBoundingBox();
    EXPECT_FALSE(tipBox.intersectsRect(teachRect));
    EXPECT_GT(tip->getLocalZOrder(), v->clipper->getLocalZOrder());

    Node* hand = v->getChildByTag(MyTeachLayer::kHandTag);
    ASSERT_NE(hand, nullptr);
    const Vec2 a = cellInScene(2, 2), b = cellInScene(2, 3);
    std::vector<float> ys;
    for (int f = 0; f < 180; ++f) {  // three seconds: more than one drag
        if (hand->isVisible()) {
            EXPECT_NEAR(hand->getPositionX(), a.x, 0.01f);
            ys.push_back(hand->getPositionY());
        }
        host.step();
    }
    ASSERT_FALSE(ys.empty());
    EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()), a.y, 0.01f) << "it starts on the piece to drag";
    EXPECT_NEAR(*std::min_element(ys.begin(), ys.end()), b.y, 0.01f) << "and lets go on its neighbour";
    EXPECT_LT(ys.size(), 180u) << "it rests, hidden, between drags";
}

// The idle hint may only ever point at the move the veil lets through: while
// the veil is up the hand is the hint; once it has gone the hint comes again.
TEST_F(TutorialTest, NoHintPointsPastTheVeil) {
    enterAndWait();
    ASSERT_NE(veil(), nullptr);
    host.advance(10.0);
    EXPECT_TRUE(board()->hintBoxes.empty()) << "no piece pulses a hint";
    swap(2, 3, 2, 2);
    ASSERT_GT(untilInput(), 0);
    ASSERT_EQ(veil(), nullptr);
    host.advance(10.0);
    EXPECT_FALSE(board()->hintBoxes.empty()) << "an ordinary board is hinted after a while";
}

TEST_F(TutorialTest, TouchesBeginningOutsideTheRectangleReachNothing) {
    enterAndWait();
    ASSERT_NE(veil(), nullptr);
    ASSERT_NE(optionsButton(), nullptr);
    struct Case {
        const char* name;
        Vec2 from, to;  // scene coordinates
    };
    const Case cases[] = {
        {"a move that would make a line", cellInScene(4, 2), cellInScene(3, 2)},
        {"a drag into the rectangle", cellInScene(1, 2), cellInScene(2, 2)},
        {"the options button", optionsInScene(), optionsInScene()},
        {"the prop bar", Vec2(360, 40), Vec2(360, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture logs;
        host.touchBegan(host.sceneToView(c.from));
        EXPECT_FALSE(optionsButton()->isSelected());
        host.touchMoved(host.sceneToView(c.to));
        host.touchEnded(host.sceneToView(c.to));
        host.advance(1.0);
        EXPECT_EQ(logs.count("onTouchBegan!"), 1u);
        EXPECT_EQ(logs.count("sprite began"), 0u);
        EXPECT_EQ(board()->beforeFirstTouch, 1) << "the board never saw the touch";
        EXPECT_FALSE(markerShown());
        EXPECT_EQ(kinds(), kBoard);
        EXPECT_EQ(MovesNum, 20);
        EXPECT_TRUE(inputOn());
        EXPECT_NE(veil(), nullptr);
    }
}

TEST_F(TutorialTest, ADragFromTheRectangleOutOfItSelectsButDoesNotSwap) {
    enterAndWait();
    test::LogCapture logs;
    const Vec2 start = cellInScene(2, 2);
    host.touchBegan(host.sceneToView(start));
    char line[96] = {};
    std::snprintf(line, sizeof line, "sprite began... x = %f, y = %f", start.x, start.y);
    EXPECT_EQ(logs.count(line), 1u);
    EXPECT_EQ(board()->beforeFirstTouch, 0) << "the touch went on to the board";
    EXPECT_TRUE(markerShown());
    host.touchMoved(host.sceneToView(cellInScene(3, 2)));
    host.touchEnded(host.sceneToView(cellInScene(3, 2)));
    EXPECT_TRUE(inputOn()) << "not even a swap there and back";
    host.advance(1.0);
    EXPECT_EQ(kinds(), kBoard);
    EXPECT_EQ(MovesNum, 20);
    EXPECT_EQ(board()->secondBox, nullptr);
    EXPECT_NE(veil(), nullptr);
    EXPECT_EQ(board()->teachLevel, 1);
}

TEST_F(TutorialTest, TheTaughtMovePlaysOutAndTheVeilGoesWhenTheBoardSettles) {
    enterAndWait();
    ASSERT_NE(veil(), nullptr);
    RefPtr<Scene> overlay(board()->teachOverlay);
    RefPtr<ClippingNode> clipper(veil()->clipper);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    ASSERT_EQ(dispatcher->listenersForTarget(clipper.get()).size(), 1u);
    board()->loadingMyTeachLayer();  // a second call must not leave a veil behind
    EXPECT_EQ(board()->teachOverlay, overlay);

    swap(2, 3, 2, 2);
    ASSERT_FALSE(inputOn()) << "the move runs";
    int frames = 0;
    while (!inputOn() && frames++ < 600) {
        ASSERT_EQ(board()->teachOverlay, overlay) << "the veil stays until the board settles";
        host.step();
    }
    ASSERT_TRUE(inputOn());
    EXPECT_EQ(MovesNum, 19);
    EXPECT_EQ(board()->collectedCount[3], 3) << "the 3s of row 3";
    EXPECT_EQ(board()->teachOverlay, nullptr);
    EXPECT_EQ(board()->teachShown, 0);
    EXPECT_EQ(board()->teachLevel, 0) << "an ordinary level from now on";
    EXPECT_EQ(overlay->getParent(), nullptr);
    EXPECT_EQ(overlay->getChildrenCount(), 0u);
    EXPECT_TRUE(dispatcher->listenersForTarget(clipper.get()).empty());
    EXPECT_TRUE(clips().empty()) << "nothing is darkened any more";
    for (const Node* n : game->getChildren()) EXPECT_EQ(dynamic_cast<const Scene*>(n), nullptr);

    // The whole screen takes touches again: the options button...
    host.touchBegan(host.sceneToView(optionsInScene()));
    EXPECT_TRUE(optionsButton()->isSelected());
    host.touchEnded(host.sceneToView(Vec2(10, 10)));
    // ... and a move outside the old rectangle.
    setPieces(kBoard);
    swap(4, 2, 3, 2);
    EXPECT_GT(untilInput(), 0);
    EXPECT_EQ(MovesNum, 18);
}

TEST_F(TutorialTest, LeavingDuringTheTutorialMakesTheNextAttemptOrdinary) {
    enterAndWait();
    ASSERT_NE(veil(), nullptr);
    enterLevel();  // the same level again, the veil still up on the old board
    EXPECT_EQ(board()->teachLevel, 0);
    host.advance(3.0);
    EXPECT_EQ(board()->teachOverlay, nullptr);
    EXPECT_TRUE(clips().empty());
    EXPECT_EQ(starStored(), 0.f);
    host.touchBegan(host.sceneToView(cellInScene(0, 0)));
    host.touchEnded(host.sceneToView(cellInScene(0, 0)));
    EXPECT_EQ(board()->beforeFirstTouch, 0) << "the board takes touches anywhere";
}

// The shipped teaching levels: the hole is exactly the two cells of a move that
// makes a line, and playing it ends the tutorial.
TEST_F(TutorialTest, ShippedTeachingLevelsTeachTheMoveUnderTheirHole) {
    std::vector<std::string> paths;
    const std::string generated = std::string(MEADOW_BINARY_DIR) + "/assets";
    if (FileUtils::instance().isFileExist(generated + "/MainGame.plist")) paths.push_back(generated);
    paths.push_back(std::string(MEADOW_SOURCE_DIR) + "/assets");
    FileUtils::instance().setSearchPaths(paths);

    for (int level : {1, 3, 5, 6, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        MyLevelNum = level;
        enterLevel();
        ASSERT_NE(board()->tileMap, nullptr);
        host.advance(3.0);
        ASSERT_NE(veil(), nullptr);

        std::vector<Cell> uncovered;
        Cell outside(-1, -1);
        for (int j = 0; j < tileHeightNum; ++j)
            for (int i = 0; i < tileWidthNum; ++i) {
                const MySpTileBox* c = board()->cellAt(i, j);
                if (!c || c->landform == kLandformHole) continue;
                const Vec2 p = cellInScene(i, j);
                EXPECT_EQ(darkened(p), !teachRect.containsPoint(p)) << i << "," << j;
                if (!darkened(p)) uncovered.emplace_back(i, j);
                else if (c->piece) outside = Cell(i, j);
            }
        ASSERT_EQ(uncovered.size(), 2u);
        const auto [ai, aj] = uncovered[0];
        const auto [bi, bj] = uncovered[1];
        EXPECT_EQ(std::abs(ai - bi) + std::abs(aj - bj), 1) << "neighbours";

        ASSERT_NE(outside.first, -1);
        host.touchBegan(host.sceneToView(cellInScene(outside.first, outside.second)));
        host.touchEnded(host.sceneToView(cellInScene(outside.first, outside.second)));
        EXPECT_EQ(board()->beforeFirstTouch, 1);

        const int moves = MovesNum;
        swap(ai, aj, bi, bj);
        // A long cascade may outlast the idle tick, which turns input on early; the
        // veil waits for the board to settle.
        for (int frames = 0; board()->teachOverlay && frames < 60 * 30; ++frames) host.step();
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(board()->boardSettled, 1);
        EXPECT_EQ(board()->fallWaitCount, 0);
        EXPECT_EQ(MovesNum, moves - 1) << "the taught move makes a line";
        EXPECT_EQ(board()->teachOverlay, nullptr);
        EXPECT_EQ(board()->teachLevel, 0);

        enterLevel();
        host.advance(3.0);
        EXPECT_EQ(board()->teachLevel, 0) << "the second attempt";
        EXPECT_EQ(board()->teachOverlay, nullptr);
    }
}

}  // namespace
