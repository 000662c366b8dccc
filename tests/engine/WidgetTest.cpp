/*
 * Checks menus by tapping them through the host, and labels, progress timers, clipping and sprites
 * by reading back their geometry or the render queue. `MenuTest` puts a one-item menu in the scene
 * before each test and counts its activations, so a tap is judged by the counter and by which
 * image is visible. The drawing tests call `buildRenderQueue()` after arranging the scene and then
 * read its commands, since these describe the scene as it was at that call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/TextureCache.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class MenuTest : public test::EngineTest {
protected:
    void SetUp() override {
        // Runs first because the lines below add the menu to the scene that the base fixture
        // supplies.
        EngineTest::SetUp();
        normal = sprite(100, 40);
        pressed = sprite(100, 40);
        disabled = sprite(100, 40);
        item = MenuItemSprite::create(normal, pressed, disabled, [this](Ref*) { ++activations; });
        menu = Menu::create({item});
        menu->setPosition(200, 300);
        scene->addChild(menu);
    }
    // View point of a scene point.
    Vec2 at(float x, float y) { return host.sceneToView(Vec2(x, y)); }

    Sprite *normal = nullptr, *pressed = nullptr, *disabled = nullptr;
    MenuItemSprite* item = nullptr;
    Menu* menu = nullptr;
    int activations = 0;
};

TEST_F(MenuTest, ShowsTheSelectedImageWhileHeldAndActivatesOnRelease) {
    host.touchBegan(at(200, 300));
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_EQ(activations, 0);
    // Ten right and five up of the press, still inside the item, which reaches 50 sideways and 20
    // up and down from its centre. A small drift does not cancel the activation.
    host.touchEnded(at(210, 305));
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
}

TEST_F(MenuTest, HitAreaIsTheItemsContentSize) {
    struct Case {
        float x, y;
        bool hits;
    };
    // The 100 × 40 item is centred on (200, 300).
    for (Case c : {Case{151, 281, true}, Case{249, 319, true}, Case{148, 300, false}, Case{200, 322, false},
                   Case{252, 300, false}}) {
        // Reset for each case so that the count is 0 or 1. The item spans x 150 to 250 and y 280
        // to 320: the hits lie one unit inside two corners, the misses two units past the left,
        // top and right edges.
        activations = 0;
        host.tap(at(c.x, c.y));
        EXPECT_EQ(activations, c.hits ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(MenuTest, ReleasingOutsideTheItemDoesNotActivate) {
    host.touchBegan(at(200, 300));
    host.touchMoved(at(400, 300));
    EXPECT_TRUE(normal->isVisible()) << "leaving the item unselects it";
    host.touchEnded(at(400, 300));
    EXPECT_EQ(activations, 0);
    // Coming back onto it before release does activate.
    host.touchBegan(at(200, 300));
    host.touchMoved(at(400, 300));
    // The menu keeps following the touch while it is outside, so returning to the item selects it
    // again and the release counts.
    host.touchMoved(at(205, 300));
    host.touchEnded(at(205, 300));
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, DisabledItemsAndMenusIgnoreTouches) {
    item->setEnabled(false);
    // The disabled image appears as soon as the item is switched off, with no touch needed.
    EXPECT_TRUE(disabled->isVisible());
    host.tap(at(200, 300));
    EXPECT_EQ(activations, 0);
    // Each switch is put back before the next is tried, so each tap is blocked by one cause alone.
    // The last tap shows that none of them leaves the menu dead.
    item->setEnabled(true);
    menu->setEnabled(false);
    host.tap(at(200, 300));
    EXPECT_EQ(activations, 0);
    menu->setEnabled(true);
    menu->setVisible(false);
    host.tap(at(200, 300));
    EXPECT_EQ(activations, 0);
    menu->setVisible(true);
    host.tap(at(200, 300));
    EXPECT_EQ(activations, 1);
}

// The observer hears a player's taps on enabled items, before the item acts,
// and nothing else: not a missed tap, a disabled item or a call from code.
TEST_F(MenuTest, TheTapObserverHearsEveryTapThatActivatesAnItem) {
    // Traced: the first tap is heard at 0 and makes the count 1; the miss is silent; `activate()`
    // makes it 2 unheard; the disabled tap does nothing; the next tap is heard at 2 and makes it
    // 3; the last, with no observer, makes it 4.
    std::vector<int> heard;  // activations seen when the observer was called
    Menu::setTapObserver([&](MenuItem& tapped) {
        EXPECT_EQ(&tapped, item);
        heard.push_back(activations);
    });
    host.tap(at(200, 300));
    host.tap(at(400, 300));
    item->activate();
    item->setEnabled(false);
    host.tap(at(200, 300));
    item->setEnabled(true);
    host.tap(at(200, 300));
    // The observer is set on the class, not on this menu, and refers to the local `heard`, so it
    // must be cleared before the test returns.
    Menu::setTapObserver(nullptr);
    host.tap(at(200, 300));
    EXPECT_EQ(heard, (std::vector<int>{0, 2}));
    EXPECT_EQ(activations, 4);
}

TEST_F(MenuTest, MenuSwallowsTheTouchesItTakes) {
    Node* behind = Node::create();
    scene->addChild(behind, -1);
    int heard = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*) {
        ++heard;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, behind);
    host.tap(at(200, 300));
    // The menu is in front and takes a touch on its item, so the listener at z -1 is not even
    // offered it.
    EXPECT_EQ(heard, 0);
    host.tap(at(10, 10));  // not on an item: the menu lets it through
    EXPECT_EQ(heard, 1);
}

TEST_F(MenuTest, ToggleChangesStateBeforeItsCallback) {
    auto* on = MenuItemSprite::create(sprite(50, 50), nullptr, nullptr);
    auto* off = MenuItemSprite::create(sprite(50, 50), nullptr, nullptr);
    std::vector<unsigned> seen;
    // Declared before it is created because the callback captures the variable by reference and
    // reads it only when tapped, by which time it is set.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback([&](Ref* sender) {
        EXPECT_EQ(sender, toggle);
        seen.push_back(toggle->getSelectedIndex());
    }, {on, off});
    Menu* m = Menu::create({toggle});
    m->setPosition(500, 500);
    scene->addChild(m);
    EXPECT_EQ(toggle->getSelectedItem(), on);
    host.tap(at(500, 500));
    host.tap(at(500, 500));
    // The callback sees the new index: the first tap goes from 0 to 1, the second wraps from 1
    // back to 0 because there are two items.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0}));
    EXPECT_EQ(toggle->getSelectedItem(), on);
}

TEST_F(MenuTest, AlignItemsWithPadding) {
    auto* a = MenuItemSprite::create(sprite(20, 10), nullptr, nullptr);
    auto* b = MenuItemSprite::create(sprite(40, 30), nullptr, nullptr);
    Menu* m = Menu::create({a, b});
    m->alignItemsHorizontallyWithPadding(10);
    // The row is centred on the menu: 20 + 10 + 40 = 70 starts at -35, so the first centre is -35
    // + 10 = -25 and the second -35 + 20 + 10 + 20 = 15.
    EXPECT_FLOAT_EQ(a->getPositionX(), -25);  // total width 70
    EXPECT_FLOAT_EQ(b->getPositionX(), 15);
    m->alignItemsVerticallyWithPadding(0);
    // The column runs downwards from +20: the first centre is 20 - 5 = 15, the second 20 - 10 - 15
    // = -5.
    EXPECT_FLOAT_EQ(a->getPositionY(), 15);   // total height 40
    EXPECT_FLOAT_EQ(b->getPositionY(), -5);
}

TEST_F(MenuTest, ItemRemovedByItsOwnCallbackIsSafe) {
    // Takes the place of the fixture's callback, so it has to count for itself. It removes the
    // menu while that menu is still handling the release.
    item->setCallback([this](Ref*) {
        ++activations;
        menu->removeFromParentAndCleanup(true);
    });
    host.tap(at(200, 300));
    EXPECT_EQ(activations, 1);
    host.step();
    host.tap(at(200, 300));
    EXPECT_EQ(activations, 1);
}

// ---- labels, progress, clipping ---------------------------------------------

class WidgetTest : public test::EngineTest {};

TEST_F(WidgetTest, AtlasLabelAdvancesEveryCharacterAndSkipsOnesOutsideTheAtlas) {
    // A 10-glyph atlas of 16 × 25 cells starting at '0', in one row.
    TextureCache::getInstance()->addTexture("digits-test.png", solidTexture(160, 25));
    LabelAtlas* l = LabelAtlas::create("102%", "digits-test.png", 16, 25, '0');
    ASSERT_NE(l, nullptr);
    // Four characters at 16 each: '%' has no glyph but still takes up its cell's width.
    EXPECT_EQ(l->getContentSize(), Size(64, 25));
    Rect r;
    EXPECT_TRUE(l->glyphRect('2', &r));
    // '2' is the third cell, so it starts at 2 × 16 = 32.
    EXPECT_EQ(r, Rect(32, 0, 16, 25));
    EXPECT_FALSE(l->glyphRect('%', nullptr));
    // ':' comes straight after '9' in ASCII, the first code past the ten cells; '%' lies before
    // '0'. The two cover both ends of the range.
    EXPECT_FALSE(l->glyphRect(':', nullptr));
    scene->addChild(l);
    Director::getInstance()->buildRenderQueue();
    // Three glyphs are drawn, each as two triangles of three vertices, 18 in all; '%' adds none.
    EXPECT_EQ(Director::getInstance()->getRenderQueue().vertices().size(), 3u * 6u);
    l->setString("7");
    EXPECT_EQ(l->getContentSize(), Size(16, 25));
    // The cache is shared, so the made-up texture is taken out again.
    TextureCache::getInstance()->removeTextureForKey("digits-test.png");
}

TEST_F(WidgetTest, TextLabelMeasuresItsText) {
    Label* l = Label::createWithSystemFont("Level 12", "Arial", 20);
    // Lower bounds instead of exact sizes, because the metrics of a system font can differ from
    // one machine to another.
    EXPECT_GT(l->getContentSize().width, 40);
    EXPECT_GT(l->getContentSize().height, 20);
    const float w = l->getContentSize().width;
    l->setString("Level 120");
    EXPECT_GT(l->getContentSize().width, w);
}

// Adds up half the cross product of two edges of each triangle, so (0,0), (1,0), (0,1) gives 0.5.
// Taking the absolute value makes winding irrelevant, and overlapping triangles would count twice.
// Writing `i + 2 < size` keeps an empty list from wrapping the unsigned size.
float area(const std::vector<Vec2>& tri) {
    float a = 0;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        const Vec2 &p = tri[i], &q = tri[i + 1], &r = tri[i + 2];
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
    }
    return a;
}

TEST_F(WidgetTest, ProgressShowsItsShareOfTheSprite) {
    ProgressTimer* p = ProgressTimer::create(sprite(10, 10));
    for (float pct : {0.f, 12.5f, 30.f, 50.f, 62.5f, 99.f, 100.f}) {
        p->setType(ProgressTimer::Type::Radial);
        p->setMidpoint(Vec2(0.5f, 0.5f));
        p->setPercentage(pct);
        // The radial share is one of angle, so area matches it exactly only at multiples of 12.5.
        // At 30 percent the sweep covers about 0.291 of the unit square, hence the 0.03 allowance;
        // at 0 nothing at all may show.
        EXPECT_NEAR(area(p->visibleTriangles()), pct / 100, pct == 0 ? 0 : 0.03) << "radial " << pct;
        p->setType(ProgressTimer::Type::Bar);
        p->setMidpoint(Vec2(0, 0.5f));
        // Only the width changes, and midpoint x 0 holds the left edge still, so here the area is
        // the percentage itself.
        p->setBarChangeRate(Vec2(1, 0));
        EXPECT_NEAR(area(p->visibleTriangles()), pct / 100, 1e-5) << "bar " << pct;
    }
    // A left-to-right bar starts at the left edge.
    p->setPercentage(30);
    auto tri = p->visibleTriangles();
    float maxX = 0;
    for (const Vec2& v : tri) maxX = std::max(maxX, v.x);
    EXPECT_NEAR(maxX, 0.3f, 1e-5);
    p->setPercentage(140);
    // Values above 100 are clamped when set.
    EXPECT_EQ(p->getPercentage(), 100);
}

TEST_F(WidgetTest, RadialSweepStartsAtTwelveAndGoesClockwise) {
    ProgressTimer* p = ProgressTimer::create(sprite(10, 10));
    p->setType(ProgressTimer::Type::Radial);
    p->setPercentage(25);
    // A quarter clockwise from twelve covers the upper-right quadrant.
    float minX = 1, minY = 1;
    for (const Vec2& v : p->visibleTriangles()) {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
    }
    // Nothing left of the centre and nothing below it: with y upwards that leaves the upper-right
    // quadrant. The midpoint is not set here, so the check also relies on its default being the
    // centre.
    EXPECT_NEAR(minX, 0.5f, 1e-4);
    EXPECT_NEAR(minY, 0.5f, 1e-4);
    p->setReverseDirection(true);
    float maxX = 0;
    for (const Vec2& v : p->visibleTriangles()) maxX = std::max(maxX, v.x);
    // Reversed, the same quarter lies on the other side of twelve, so no corner passes the middle.
    EXPECT_NEAR(maxX, 0.5f, 1e-4);
}

TEST_F(WidgetTest, InvertedClippingHidesInsideTheStencil) {
    DrawNode* stencil = DrawNode::create();
    stencil->drawPolygon({Vec2(0, 0), Vec2(100, 0), Vec2(100, 100), Vec2(0, 100)}, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(50, 50);
    scene->addChild(clip);
    // The stencil moves with the clip node and covers 50 to 150 on both axes in the scene. That is
    // why (10, 10) is outside, although it would be inside the square as drawn.
    EXPECT_TRUE(clip->isPointVisible(Vec2(100, 100)));
    EXPECT_FALSE(clip->isPointVisible(Vec2(10, 10)));
    clip->setInverted(true);
    EXPECT_FALSE(clip->isPointVisible(Vec2(100, 100)));
    EXPECT_TRUE(clip->isPointVisible(Vec2(10, 10)));

    clip->addChild(sprite());
    Director::getInstance()->buildRenderQueue();
    const auto& cmds = Director::getInstance()->getRenderQueue().commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, DrawCommand::Kind::ClipBegin);
    EXPECT_TRUE(cmds[0].inverted);
    // The square stencil is two triangles. The three commands are the clip's start, the child
    // sprite and the clip's end.
    EXPECT_EQ(cmds[0].count, 6u);
    EXPECT_EQ(cmds[2].kind, DrawCommand::Kind::ClipEnd);
}

// Pieces falling in over the board each clip to the board: neighbours clipped
// alike are one clip and one batch; a different clip, or something drawn
// between them unclipped, keeps them apart.
TEST_F(WidgetTest, NeighboursClippedAlikeShareOneClipAndOneBatch) {
    Texture2D* t = solidTexture();
    struct Case {
        const char* what;
        Rect second;        // the second sprite's clip
        bool looseBetween;  // an unclipped sprite drawn between the two
        size_t commands;
    };
    // A clipped batch costs three commands: begin, draw, end. Sharing gives 3, two separate clips
    // give 6, and a loose sprite between two clips gives 3 + 1 + 3 = 7, even though the clip
    // rectangles are equal.
    const Case cases[] = {
        {"the same clip", Rect(0, 0, 200, 200), false, 3},
        {"another clip", Rect(0, 0, 100, 200), false, 6},
        {"something unclipped between", Rect(0, 0, 200, 200), true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the sprites of the case before, which would otherwise be counted again. All the
        // sprites share one texture, so a split can come only from clipping.
        scene->removeAllChildren();
        Sprite* a = Sprite::createWithTexture(t);
        a->setClipRect(Rect(0, 0, 200, 200));
        scene->addChild(a, 1);
        if (c.looseBetween) scene->addChild(Sprite::createWithTexture(t), 2);
        Sprite* b = Sprite::createWithTexture(t);
        b->setClipRect(c.second);
        scene->addChild(b, 3);
        Director::getInstance()->buildRenderQueue();
        const auto& cmds = Director::getInstance()->getRenderQueue().commands();
        ASSERT_EQ(cmds.size(), c.commands);
        EXPECT_EQ(cmds.front().kind, DrawCommand::Kind::ClipBegin);
        EXPECT_EQ(cmds.back().kind, DrawCommand::Kind::ClipEnd);
        if (c.commands == 3) {
            EXPECT_EQ(cmds[1].count, 12u) << "both sprites in one batch";
        }
    }
}

TEST_F(WidgetTest, RenderQueueBatchesAndHonoursOrderAndVisibility) {
    Texture2D* t = solidTexture();
    Sprite* a = Sprite::createWithTexture(t);
    Sprite* b = Sprite::createWithTexture(t);
    Sprite* c = Sprite::createWithTexture(solidTexture());
    scene->addChild(a, 1);
    scene->addChild(c, 2);
    // Added after `c` but at z 1, so it is drawn before it, right after `a`. In the order of
    // adding, `c` would split the pair and there would be three commands.
    scene->addChild(b, 1);
    Sprite* hidden = Sprite::createWithTexture(t);
    // At z 3 it would be drawn after `c` and add a third command if hidden nodes were not skipped.
    hidden->setVisible(false);
    scene->addChild(hidden, 3);
    Director::getInstance()->buildRenderQueue();
    const auto& cmds = Director::getInstance()->getRenderQueue().commands();
    ASSERT_EQ(cmds.size(), 2u) << "a and b share a texture and are drawn together";
    EXPECT_EQ(cmds[0].texture, t);
    EXPECT_EQ(cmds[0].count, 12u);
    EXPECT_EQ(cmds[1].texture, c->getTexture());
}

TEST_F(WidgetTest, RotatedFramesMapTheirCornersToTheTurnedRegion) {
    Texture2D* t = solidTexture(64, 64);
    // A 20 × 10 picture stored turned clockwise at (8, 4): it covers 10 × 20 pixels there.
    SpriteFrame* f = SpriteFrame::create(t, Rect(8, 4, 20, 10), true, Vec2(), Size(20, 10));
    Sprite* s = Sprite::createWithSpriteFrame(f);
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    // Corner 0 is the lower left of the picture and corner 3 the upper right. Multiplying uv by
    // the texture's 64 pixels turns it back into pixel positions.
    Vertex q[4];
    s->getQuad(q);
    // Lower-left of the picture is the region's top-left; upper-right its bottom-right.
    EXPECT_NEAR(q[0].uv.x * 64, 8, 1e-4);
    EXPECT_NEAR(q[0].uv.y * 64, 4, 1e-4);
    // Stored on its side, the picture's height runs along x and its width along y: 8 + 10 = 18 and
    // 4 + 20 = 24.
    EXPECT_NEAR(q[3].uv.x * 64, 18, 1e-4);
    EXPECT_NEAR(q[3].uv.y * 64, 24, 1e-4);
    // Only the texture coordinates are turned; the corners on screen keep the upright 20 × 10
    // shape.
    EXPECT_EQ(q[3].pos, Vec2(20, 10));
}

}  // namespace
