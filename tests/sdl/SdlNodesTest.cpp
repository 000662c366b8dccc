// The engine's composite nodes as the software renderer draws them: clipping
// (inverted, nested, turned), progress displays, particles, text and atlas
// labels, tile maps.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TileMap.h"
#include "sdl/SdlFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Draws small scenes through the software renderer and checks the finished picture pixel by pixel.
// The tests hang nodes on the fixture's scene, call draw() for an Image, then sample points with
// at(), count matching pixels with countIn() or read the renderer's frame statistics. Positions
// and areas are given in points of a 720 x 1280 view with y upwards, while counts are in pixels of
// a 360 x 640 picture, so a length halves and an area falls to a quarter. A change to a rectangle
// therefore has to be carried into the expected count by hand. Tests whose cases share one scene
// either empty it before each case or move the same node on.
constexpr Color4B kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255};

class NodesTest : public test::OffscreenTest {
protected:
    // The rectangle is in the parent's space, so a layer under a clipping node or the board moves
    // along with that parent.
    LayerColor* layer(Node* parent, Color4B c, Rect r) {
        LayerColor* l = LayerColor::create(c, r.size.width, r.size.height);
        l->setPosition(r.origin);
        parent->addChild(l);
        return l;
    }
    // A clipping node on the scene whose stencil is one rectangle (points, in the node's space).
    ClippingNode* clip(Node* parent, Rect r, bool inverted) {
        DrawNode* shape = DrawNode::create();
        // The corners run round the rectangle from the lower left. The fill is green, a colour the
        // clip tests don't expect in the picture, so a stencil that got painted would show up in
        // their counts.
        shape->drawPolygon({{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}},
                           Color4F(0, 1, 0, 1));
        ClippingNode* c = ClippingNode::create(shape);
        c->setInverted(inverted);
        parent->addChild(c);
        return c;
    }
    // Pixels of the picture, by kind.
    struct Census {
        // Each pixel lands in exactly one of the three, so together they add up to the picture's
        // width times its height.
        int white = 0, veil = 0, other = 0;
    };
    // The veil's level is passed in as sampled from the same picture, so the comparison is free of
    // how the blend rounds. With a veil of 155, greys from 153 to 157 count as veil. The
    // subtraction is done in int and can go negative, hence the abs.
    Census census(const Image& img, uint8_t veil) {
        Census c;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const Color4B p = img.pixelAt(x, y);
                if (p == kWhite)
                    ++c.white;
                else if (std::abs(p.r - veil) <= 2 && p.g == p.r && p.b == p.r)  // the blitter's rounding
                    ++c.veil;
                else
                    ++c.other;
            }
        }
        return c;
    }
};

// The tutorial's veil: black at opacity 100 everywhere except one rectangle.
TEST_F(NodesTest, AnInvertedClipLeavesExactlyItsRectangleUncoveredWithoutSeams) {
    layer(scene, kWhite, Rect(0, 0, 720, 1280));
    ClippingNode* c = clip(scene, Rect(200, 400, 300, 300), true);
    layer(c, Color4B(0, 0, 0, 100), Rect(0, 0, 720, 1280));
    const Image img = draw();
    // Sampled far from the hole. The next check ties it to the blend: black at alpha 100 over
    // white leaves 255 - 100 = 155.
    const uint8_t veil = at(img, {50, 50}).r;
    EXPECT_NEAR(veil, 255 - 100, 2);
    const Census n = census(img, veil);
    EXPECT_EQ(n.white, 150 * 150) << "the hole is the stencil's 150 x 150 pixels";
    EXPECT_EQ(n.other, 0) << "no pixel is veiled twice or half";
    // 230400 pixels in the picture less 22500 in the hole leaves 207900 under the veil.
    EXPECT_EQ(n.veil, 360 * 640 - 150 * 150);
    EXPECT_EQ(at(img, {350, 550}), kWhite);
    // The hole starts at x = 200, which is pixel column 100. Point 199 falls in column 99, the
    // last veiled one, and 201 in column 100, the first clear one. In the same way y = 701 lies
    // just above the hole's top edge at 700.
    EXPECT_NEAR(at(img, {199, 550}).r, veil, 2);
    EXPECT_EQ(at(img, {201, 550}), kWhite);
    EXPECT_NEAR(at(img, {350, 701}).r, veil, 2);
}

TEST_F(NodesTest, ClipsDrawOnlyInsideTheirStencilAndNestedClipsMeet) {
    struct Case {
        const char* what;
        bool outerInverted, innerInverted;
        // Found by adding and subtracting areas. Outside both stencils, for instance, is 230400 -
        // (80000 - 10000) = 160400, the shared 100 x 100 being taken off once because both squares
        // contain it.
        int expectRed;  // pixels
    };
    // Outer stencil (100,100)-(500,500), inner (300,300)-(700,700): 200 x 200 and 200 x 200 pixels, overlapping 100 x 100.
    const Case cases[] = {
        {"inside both", false, false, 100 * 100},
        {"inside the outer, outside the inner", false, true, 200 * 200 - 100 * 100},
        {"outside the outer, inside the inner", true, false, 200 * 200 - 100 * 100},
        {"outside both", true, true, 360 * 640 - (2 * 200 * 200 - 100 * 100)},
    };
    for (const Case& k : cases) {
        // The counts span the whole picture, so anything left from the case before would be
        // counted too.
        scene->removeAllChildren();
        ClippingNode* outer = clip(scene, Rect(100, 100, 400, 400), k.outerInverted);
        // Neither clipping node is moved from its parent's origin, so both stencils can be given
        // in scene coordinates although one node sits inside the other.
        ClippingNode* inner = clip(outer, Rect(300, 300, 400, 400), k.innerInverted);
        // The layer fills the view, so the number of red pixels is the area the two clips let
        // through.
        layer(inner, kRed, Rect(0, 0, 720, 1280));
        const Image img = draw();
        EXPECT_EQ(countIn(img, Rect(0, 0, 720, 1280), [](Color4B p) { return p == kRed; }), k.expectRed) << k.what;
        // Nothing but red and black may appear: no trace of the green stencils and no half-covered
        // pixels along the edges.
        EXPECT_EQ(countIn(img, Rect(0, 0, 720, 1280), [](Color4B p) { return p != kRed && p != kBlack; }), 0)
            << k.what;
    }
}

TEST_F(NodesTest, ATurnedStencilClipsToItsTurnedShape) {
    ClippingNode* c = clip(scene, Rect(-100, -100, 200, 200), false);
    // The square is centred on the node's origin, so it turns in place. Its corners then lie 100 *
    // sqrt(2), about 141 points, from the centre along the axes.
    c->getStencil()->setRotation(45);
    c->setPosition(360, 640);
    // Placed from the node at (360, 640), this spans -40 to 760 across and -60 to 1340 up, which
    // covers the whole view, so the stencil alone sets the visible shape.
    layer(c, kRed, Rect(-400, -700, 800, 1400));
    const Image img = draw();
    EXPECT_EQ(at(img, {360, 640}), kRed);
    // 135 is inside the 141 points that the diamond reaches upwards, but beyond the 100 of an
    // unturned square.
    EXPECT_EQ(at(img, {360, 640 + 135}), kRed) << "a corner of the diamond points up";
    // Inside the diamond the two offsets may add up to about 141 at most. Here they make 180,
    // although the point would be inside the unturned square.
    EXPECT_EQ(at(img, {360 + 90, 640 + 90}), kBlack) << "the square's own corner is cut away";
    const int red = countIn(img, Rect(0, 0, 720, 1280), [](Color4B p) { return p == kRed; });
    // 200 x 200 points are 10000 pixels. The slack of 300 is for the stepped pixels along the
    // slanting sides.
    EXPECT_NEAR(red, 100 * 100, 300) << "the diamond keeps the square's area";
}

TEST_F(NodesTest, TextInsideAClipIsCutWithIt) {
    ClippingNode* c = clip(scene, Rect(0, 0, 360, 1280), false);  // the left half of the picture
    Label* l = Label::createWithSystemFont("WWWWWWWW", "Arial", 80);
    // The label is placed on the clip's right edge at x = 360, so its text would run to both sides
    // if nothing cut it.
    l->setPosition(360, 640);
    c->addChild(l);
    const Image img = draw();
    const auto ink = [](Color4B p) { return p.r > 128; };
    // Shows that the text was drawn at all. Without it, the zero on the right-hand side would also
    // hold for an empty picture.
    EXPECT_GT(countIn(img, Rect(0, 500, 360, 280), ink), 200);
    EXPECT_EQ(countIn(img, Rect(360, 500, 360, 280), ink), 0);
}

// A piece dropping in from above its board: only what is over the board shows,
// wherever the piece has got to, and nothing once the clip is lifted.
TEST_F(NodesTest, ANodeWithAClipRectShowsOnlyInsideItWhereverItMoves) {
    Node* board = Node::create();
    board->setPosition(100, 200);
    scene->addChild(board);
    LayerColor* piece = layer(board, kRed, Rect(0, 0, 100, 100));
    // The rectangle is in the space of the piece's parent, so it stays put when the piece moves.
    // With the board at (100, 200), it covers (100, 200) to (500, 500) in the scene.
    piece->setClipRect(Rect(0, 0, 400, 300));  // the board, in its own space
    // Draws a new frame on each call, so a count reflects the position set just before it.
    auto red = [&](const Rect& r) { return countIn(draw(), r, [](Color4B p) { return p == kRed; }); };
    // The board's top is at 300 in its own space. A piece at y = 250 reaches 350, so its lower 50
    // points show, which is 25 rows of 50 pixels. At y = 320 it starts above the top and nothing
    // is left.
    const struct {
        const char* what;
        Vec2 at;       // the piece's corner in the board
        int inside;    // red pixels over the board (50 x 50 for a whole piece)
    } cases[] = {{"over the board", {100, 100}, 50 * 50},
                 {"half above it", {100, 250}, 50 * 25},
                 {"wholly above it", {100, 320}, 0}};
    for (const auto& c : cases) {
        piece->setPosition(c.at);
        EXPECT_EQ(red(Rect(100, 200, 400, 300)), c.inside) << c.what;
        EXPECT_EQ(red(Rect(0, 500, 720, 780)), 0) << c.what << ": nothing above the board";
    }
    piece->clearClipRect();
    // The piece is still at the last case's place, where the clip hid it completely, so the red
    // that appears now comes from lifting the clip alone.
    EXPECT_EQ(red(Rect(0, 0, 720, 1280)), 50 * 50) << "the whole piece once the clip is lifted";
}

TEST_F(NodesTest, ProgressDisplaysShowTheirShare) {
    Texture2D* white = test::solid(8, 8, kWhite);
    struct Case {
        const char* what;
        ProgressTimer::Type type;
        float percent;
        // For the bars, the midpoint is the side that the fill grows from and the rate picks the
        // axis: {0, 0.5} with {1, 0} fills from the left across the full height.
        Vec2 midpoint, rate;
        bool reverse;
        // Which quarter of the sprite (upper-left, upper-right, lower-left, lower-right) shows.
        bool ul, ur, ll, lr;
    };
    // The radial cases fix the direction of the sweep: it starts at the top and goes clockwise, so
    // 25 percent is the upper right quarter, and reversed it is the upper left.
    const Case cases[] = {
        {"radial quarter", ProgressTimer::Type::Radial, 25, {0.5f, 0.5f}, {1, 1}, false, false, true, false, false},
        {"radial three quarters", ProgressTimer::Type::Radial, 75, {0.5f, 0.5f}, {1, 1}, false, false, true, true, true},
        {"radial reversed", ProgressTimer::Type::Radial, 25, {0.5f, 0.5f}, {1, 1}, true, true, false, false, false},
        {"bar from the left", ProgressTimer::Type::Bar, 50, {0, 0.5f}, {1, 0}, false, true, false, true, false},
        {"bar from the bottom", ProgressTimer::Type::Bar, 50, {0.5f, 0}, {0, 1}, false, false, false, true, true},
    };
    for (const Case& k : cases) {
        scene->removeAllChildren();
        Sprite* s = Sprite::createWithTexture(white);
        ProgressTimer* p = ProgressTimer::create(s);
        p->setType(k.type);
        p->setMidpoint(k.midpoint);
        p->setBarChangeRate(k.rate);
        p->setReverseDirection(k.reverse);
        p->setPercentage(k.percent);
        p->setScale(40);  // 320 x 320 points around the centre
        p->setPosition(360, 640);
        scene->addChild(p);
        const Image img = draw();
        // The samples lie 80 points from the centre both ways, in the middle of each quarter and
        // well away from the edges of the fill. Comparing with the flag checks that a quarter is
        // absent as well as present.
        EXPECT_EQ(at(img, {280, 720}) == kWhite, k.ul) << k.what;
        EXPECT_EQ(at(img, {440, 720}) == kWhite, k.ur) << k.what;
        EXPECT_EQ(at(img, {280, 560}) == kWhite, k.ll) << k.what;
        EXPECT_EQ(at(img, {440, 560}) == kWhite, k.lr) << k.what;
        const int shown = countIn(img, Rect(200, 480, 320, 320), [](Color4B c) { return c == kWhite; });
        // The whole sprite is 160 x 160 = 25600 pixels, so 25 percent asks for 6400. The slack
        // equals two full rows or columns, enough for the pixels cut by a boundary.
        EXPECT_NEAR(shown, 160 * 160 * k.percent / 100, 160 * 2) << k.what;
    }
}

TEST_F(NodesTest, AdditiveParticlesBrightenWhatIsBehindWhileAlphaParticlesCoverIt) {
    struct Case {
        const char* what;
        uint32_t source, destination;
        // Whether the background's blue keeps its level in the pixels that the red particles have
        // reached.
        bool keepsBlue;
    };
    const Case cases[] = {
        {"additive", ParticleDef::kBlendSrcAlpha, ParticleDef::kBlendOne, true},
        {"alpha", ParticleDef::kBlendSrcAlpha, ParticleDef::kBlendOneMinusSrcAlpha, false},
    };
    for (const Case& k : cases) {
        scene->removeAllChildren();
        layer(scene, Color4B(0, 0, 200, 255), Rect(0, 0, 720, 1280));
        ParticleDef def;
        def.maxParticles = 300;
        def.particleLifespan = 2;
        def.sourcePositionVariance = Vec2(150, 150);
        def.startParticleSize = def.finishParticleSize = 24;
        // At alpha 0.5 one particle adds about 128 of red. Additive blending leaves the 200 of
        // blue alone, while alpha blending halves it to about 100, so the two modes are easy to
        // tell apart.
        def.startColor = def.finishColor = Color4F(1, 0, 0, 0.5f);
        def.blendFuncSource = k.source;
        def.blendFuncDestination = k.destination;
        ParticleSystem* p = ParticleSystem::createWithDef(def, test::solid(8, 8, kWhite));
        p->setPosition(360, 640);
        scene->addChild(p);
        host.advance(1.0);
        // Stops the test here if there are too few particles, because the pixel counts below would
        // then say little about blending.
        ASSERT_GT(p->getParticleCount(), 100u) << k.what;
        const Image img = draw();
        const Rect area(200, 480, 320, 320);
        const int reddened = countIn(img, area, [](Color4B c) { return c.r > 60; });
        // The limit of 198 allows two levels of rounding below the background's 200.
        const int blueKept = countIn(img, area, [](Color4B c) { return c.r > 60 && c.b >= 198; });
        EXPECT_GT(reddened, 1000) << k.what;
        // Additive must keep the blue in all of the reddened pixels and alpha in none, so a mixed
        // result fails either way.
        EXPECT_EQ(blueKept, k.keepsBlue ? reddened : 0)
            << (k.keepsBlue ? "light adds to the blue behind it" : "paint covers the blue behind it");
        EXPECT_EQ(at(img, {40, 40}), Color4B(0, 0, 200, 255)) << "no particle far from the emitter";
    }
}

// The bounding box of the picture's pixels with some red in them, in view pixels.
struct Ink {
    // The box starts out inside out, so the first pixel found sets all four sides through min and
    // max. If none is found x1 stays at -1, which is what any() tests.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool any() const { return x1 >= 0; }
};
// Scans rows y0 up to but not including y1, counted from the top of the image and not clamped, so
// the caller must pass rows inside the picture. Columns aren't limited: two labels on the same
// rows would merge into one box.
Ink inkOf(const Image& img, int y0, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelAt(x, y).r > 100) {
                ink.x0 = std::min(ink.x0, x);
                ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y);
                ink.y1 = std::max(ink.y1, y);
            }
        }
    }
    return ink;
}

TEST_F(NodesTest, TextLabelsAreMeasuredAndDrawnInTheirBoxWithTheirColourAndAlignment) {
    Label* l = Label::createWithSystemFont("Meadow 42", "Arial", 48);
    EXPECT_EQ(l->getContentSize(), fonts.measure("Meadow 42", "Arial", 48)) << "the real font measures labels";
    EXPECT_GT(l->getContentSize().width, 150.f);
    l->setTextColor(Color4B(255, 40, 40, 255));
    l->setPosition(360, 1000);
    scene->addChild(l);

    struct Case {
        Label::HAlign align;
        const char* what;
    };
    const Case aligned[] = {{Label::HAlign::Left, "left"}, {Label::HAlign::Center, "centre"}, {Label::HAlign::Right, "right"}};
    // The labels go at y = 700, 550 and 400, which puts them 75 pixel rows apart. The bands of 20
    // rows either side that are searched below can't touch each other.
    float y = 700;
    for (const Case& k : aligned) {
        Label* b = Label::createWithSystemFont("Moo", "Arial", 40);
        b->setDimensions(500, 60);
        b->setHorizontalAlignment(k.align);
        b->setTextColor(kRed);
        b->setPosition(360, y);  // the box spans x 110..610
        scene->addChild(b);
        y -= 150;
    }
    const Image img = draw();
    const Letterbox& box = renderer->letterbox();
    // The free label: its ink lies in its box, coloured as asked.
    const Rect bb = l->getBoundingBox();
    // Image rows run downwards, so the box's upper edge maxY() gives the smaller row and has to
    // come first.
    const Ink ink = inkOf(img, static_cast<int>(box.worldToPixel({0, bb.maxY()}).y),
                          static_cast<int>(box.worldToPixel({0, bb.minY()}).y));
    ASSERT_TRUE(ink.any());
    // One pixel of slack at either side, for the cast cutting off fractions and for soft glyph
    // edges.
    EXPECT_GE(ink.x0, static_cast<int>(box.worldToPixel(bb.origin).x) - 1);
    EXPECT_LE(ink.x1, static_cast<int>(box.worldToPixel({bb.maxX(), 0}).x) + 1);
    EXPECT_GT(ink.x1 - ink.x0, bb.size.width * box.scale * 0.8f) << "the text fills its measured width";
    // The colour has 40 of green and blue to 255 of red. Edge pixels blended with black keep that
    // ratio, so a limit of half the red holds for them too.
    EXPECT_EQ(countIn(img, bb, [](Color4B p) { return p.r > 100 && (p.g > p.r / 2 || p.b > p.r / 2); }), 0)
        << "only the label's red-ish colour";

    // Aligned labels: the ink starts at the box's left, centres in it, or ends at its right.
    y = 700;
    // At a scale of 0.5 these are columns 55, 305 and 180. No viewport offset is added, which
    // works because the picture fills this window without bars.
    const float left = 110 * box.scale, right = 610 * box.scale, centre = 360 * box.scale;
    for (const Case& k : aligned) {
        const int py = static_cast<int>(box.worldToPixel({0, y}).y);
        const Ink a = inkOf(img, py - 20, py + 20);
        ASSERT_TRUE(a.any()) << k.what;
        // Takes the side of the ink that the alignment pins down: its first column, the middle of
        // its extent or its last column.
        const float got = k.align == Label::HAlign::Left     ? a.x0
                          : k.align == Label::HAlign::Center ? (a.x0 + a.x1) / 2.f
                                                             : a.x1;
        const float want = k.align == Label::HAlign::Left ? left : k.align == Label::HAlign::Center ? centre : right;
        // Four pixels leave room for the blank margin that a glyph has beside its ink.
        EXPECT_NEAR(got, want, 4) << k.what;
        y -= 150;
    }
}

TEST_F(NodesTest, TextImagesAreMadeOnceAndDroppedWhenNoLongerShown) {
    Label* l = Label::createWithSystemFont("Score 100", "Arial", 30);
    l->setPosition(360, 640);
    scene->addChild(l);
    draw();
    EXPECT_EQ(renderer->lastFrameStats().textRendered, 1u);
    EXPECT_EQ(renderer->textCacheSize(), 1u);
    draw();
    EXPECT_EQ(renderer->lastFrameStats().textRendered, 0u) << "the same text is drawn from the cache";
    l->setString("Score 200");
    draw();
    EXPECT_EQ(renderer->lastFrameStats().textRendered, 1u);
    // The replaced text stays cached beside the new one, since it was still in use a frame ago.
    EXPECT_EQ(renderer->textCacheSize(), 2u);
    // Draws past the number of frames that an unused image is kept. The current text is used in
    // every one of these frames, so its image must survive while the old one goes.
    for (uint64_t i = 0; i < SdlRenderer::kTextKeepFrames + 40; ++i) draw();
    EXPECT_EQ(renderer->textCacheSize(), 1u) << "the old score's image is gone";
}

TEST_F(NodesTest, UnknownFontsFallBackToDejaVuSans) {
    Label* known = Label::createWithSystemFont("Meadow", "Arial", 48);
    Label* unknown = Label::createWithSystemFont("Meadow", "No Such Font", 48);
    EXPECT_EQ(known->getContentSize(), unknown->getContentSize());
    // "Arial" itself resolves to DejaVuSans, as the next check shows, so the known and the unknown
    // name end at the same file and must measure alike.
    EXPECT_EQ(fonts.fileFor("No Such Font"), fonts.fileFor("Arial"));
    EXPECT_NE(fonts.fileFor("Arial").find("DejaVuSans"), std::string::npos) << fonts.fileFor("Arial");
    EXPECT_NE(fonts.fileFor("Arial Bold").find("DejaVuSans-Bold"), std::string::npos);
    known->setPosition(360, 900);
    unknown->setPosition(360, 300);
    scene->addChild(known);
    scene->addChild(unknown);
    const Image img = draw();
    const auto ink = [](Color4B p) { return p.r > 100; };
    // The labels stand at y = 900 and y = 300, one in each half of the view, so the halves can be
    // counted separately.
    const int a = countIn(img, Rect(0, 640, 720, 640), ink), b = countIn(img, Rect(0, 0, 720, 640), ink);
    EXPECT_GT(a, 300);
    EXPECT_NEAR(a, b, 40) << "the same face, give or take a pixel of placement";
}

TEST_F(NodesTest, AbsurdTextSizesAreDrawnBoundedAtTheirMeasuredSize) {
    // One size far too large, one close to nothing and one negative. The limits allow one quad and
    // one text image, and zero also passes, since such a label may draw nothing.
    for (float size : {1e7f, 0.01f, -5.f}) {
        scene->removeAllChildren();
        Label* l = Label::createWithSystemFont("Big", "Arial", size);
        l->setHorizontalAlignment(Label::HAlign::Center);
        l->setPosition(360, 640);
        scene->addChild(l);
        draw();
        EXPECT_LE(renderer->lastFrameStats().triangles, 2u) << size;
        EXPECT_LE(renderer->lastFrameStats().textRendered, 1u) << size;
    }
}

class FilesTest : public NodesTest {
protected:
    // The atlas and map loaders take paths, so these tests write their input here first.
    test::TempDir dir;
};

TEST_F(FilesTest, AtlasLabelsShowEachCharactersCell) {
    // Four 8 x 8 glyphs "0".."3": red, green, blue, white.
    const Color4B glyph[4] = {kRed, {0, 255, 0, 255}, {0, 0, 255, 255}, kWhite};
    std::vector<uint8_t> px(32 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) {
            // Eight columns to a glyph: x = 17 gives index 2, the blue one.
            const Color4B c = glyph[x / 8];
            uint8_t* p = &px[static_cast<size_t>((y * 32 + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    Image img;
    ASSERT_TRUE(img.initWithPixels(32, 8, PixelFormat::RGBA8888, px));
    ASSERT_TRUE(img.saveToFile(dir.file("digits.png")));
    LabelAtlas* l = LabelAtlas::create("3102", dir.file("digits.png"), 8, 8, '0');
    ASSERT_NE(l, nullptr);
    // Four cells of 8 x 8 scaled by 10, centred on x = 360, start at x = 200, so character i has
    // its middle at 240 + 80 * i.
    l->setScale(10);  // 320 x 80 points
    l->setPosition(360, 640);
    scene->addChild(l);
    const Image out = draw();
    // A character's cell is its distance from '0', so "3102" should show white, green, red and
    // blue.
    const int order[4] = {3, 1, 0, 2};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(test::near(at(out, {200.f + 40 + 80 * i, 640}), glyph[order[i]])) << i;
}

TEST_F(FilesTest, TileMapLayersDrawTheirTilesInPlace) {
    // Two 8 x 8 tiles, red and green; a 3 x 2 map of 8-pixel tiles.
    std::vector<uint8_t> px(16 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * 16 + x) * 4)];
            p[0] = x < 8 ? 255 : 0, p[1] = x < 8 ? 0 : 255, p[2] = 0, p[3] = 255;
        }
    Image img;
    ASSERT_TRUE(img.initWithPixels(16, 8, PixelFormat::RGBA8888, px));
    ASSERT_TRUE(img.saveToFile(dir.file("tiles.png")));
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the map is loaded. The map names its picture without a folder, hence both
    // go in the same directory. Ids start at 1 (red), 2 is green, and 0 leaves the cell empty.
    std::ofstream(dir.file("map.tmx"))
        << "<?xml version=\"1.0\"?>\n"
           "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"3\" height=\"2\" "
           "tilewidth=\"8\" tileheight=\"8\" infinite=\"0\">\n"
           " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"2\" columns=\"2\">\n"
           "  <image source=\"tiles.png\" width=\"16\" height=\"8\"/>\n"
           " </tileset>\n"
           " <layer id=\"1\" name=\"ground\" width=\"3\" height=\"2\"><data encoding=\"csv\">1,2,0,\n2,0,1</data></layer>\n"
           "</map>\n";
    TileMap* map = TileMap::create(dir.file("map.tmx"));
    ASSERT_NE(map, nullptr);
    map->setScale(20);  // 480 x 320 points from (100, 100)
    map->setPosition(100, 100);
    scene->addChild(map);
    const Image out = draw();
    const Color4B green{0, 255, 0, 255};
    struct Case {
        int col, row;  // row 0 is the file's top row
        Color4B want;
    } cases[] = {{0, 0, kRed}, {1, 0, green}, {2, 0, kBlack}, {0, 1, green}, {1, 1, kBlack}, {2, 1, kRed}};
    for (const Case& c : cases) {
        // Rows count down from the file's top while y goes up, so the row is flipped. Column 2 of
        // row 1 has its middle at (100 + 320 + 80, 100 + 0 + 80) = (500, 180).
        const Vec2 centre(100 + 160.f * c.col + 80, 100 + 160.f * (1 - c.row) + 80);
        EXPECT_TRUE(test::near(at(out, centre), c.want)) << c.col << "," << c.row;
    }
}

}  // namespace
