// What the software renderer draws for each kind of node: colour layers,
// sprites from sheets (rotated frames, both pixel formats, premultiplied or
// not), transforms and z-order, blend modes, letter-boxing, and the life of
// the SDL textures behind Texture2Ds.
#include <cmath>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "sdl/SdlFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Draws single nodes with the software renderer and compares the colours that reach the picture
// with values worked out by hand. Scenes are laid out in points of a 720 x 1280 view with y
// upwards and are drawn at half that size, except where a test opens a window of another shape.
// The sheet tests run one body over several pixel formats, each with its own tolerance. The last
// test follows a texture's upload through the renderer's counters, and there the order of drawing,
// reopening and releasing is what is being checked.
constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
// Magenta fills the atlas around the frames. None of the picture's quarters has both red and blue,
// so magenta on screen means that a neighbour leaked in.
constexpr Color4B kHalfYellow{255, 255, 0, 128}, kMagenta{255, 0, 255, 255}, kBlack{0, 0, 0, 255};

class RendererTest : public test::OffscreenTest {
protected:
    LayerColor* layer(Color4B c, Rect r, int z = 0) {
        LayerColor* l = LayerColor::create(c, r.size.width, r.size.height);
        l->setPosition(r.origin);
        scene->addChild(l, z);
        return l;
    }
};

TEST_F(RendererTest, ColourLayersFillTheirRectanglesAndNothingElse) {
    layer(kRed, Rect(100, 200, 300, 400));
    // The overlap with the red is (300, 500) to (400, 600), which is 50 x 50 pixels. That is why
    // the count of pure red at the end is 30000 - 2500 = 27500.
    layer(Color4B(0, 0, 255, 128), Rect(300, 500, 200, 200));  // half over the red, half over black
    const Image img = draw();
    // The pixel count at the end of the test rests on this size, half the view each way.
    ASSERT_EQ(img.width(), 360);
    ASSERT_EQ(img.height(), 640);
    struct Case {
        Vec2 world;
        Color4B want;
    } cases[] = {
        {{150, 250}, kRed},
        {{390, 450}, kRed},
        {{350, 550}, Color4B(128, 0, 128, 255)},  // blue at half over red
        {{450, 650}, Color4B(0, 0, 128, 255)},    // blue at half over black
        {{50, 50}, kBlack},
        {{150, 650}, kBlack},
        {{700, 1270}, kBlack},
    };
    for (const Case& c : cases) EXPECT_TRUE(test::near(at(img, c.world), c.want)) << c.world.x << "," << c.world.y;
    // The red rectangle covers exactly its 150 × 200 pixels.
    EXPECT_EQ(countIn(img, Rect(0, 0, 720, 1280), [](Color4B p) { return p == kRed; }), 150 * 200 - 50 * 50);
}

// A 16 × 8 picture with four coloured quarters; the lower right is yellow at half alpha.
Color4B quarter(int x, int y) {
    // Here y counts down from the top row, as in the pixel buffer, so red and green are the upper
    // quarters.
    if (y < 4) return x < 8 ? kRed : kGreen;
    return x < 8 ? kBlue : kHalfYellow;
}

struct SheetCase {
    const char* name;
    PixelFormat format;
    bool premultiplied;
    // Largest accepted difference per channel. Four bits hold steps of 17, so 128 has no exact
    // value there and lands on 119 or 136, hence the wider limits for 4444.
    int tolerance;
};

class SheetTest : public RendererTest, public ::testing::WithParamInterface<SheetCase> {
protected:
    // A 48 × 24 magenta atlas holding the picture at (2, 2) as it is and at
    // (22, 2) turned 90° clockwise (8 wide, 16 high).
    Texture2D* atlas(const SheetCase& c) {
        const int W = 48, H = 24;
        std::vector<uint8_t> px(W * H * 4);
        auto put = [&](int x, int y, Color4B col) {
            uint8_t* p = &px[static_cast<size_t>((y * W + x) * 4)];
            p[0] = col.r, p[1] = col.g, p[2] = col.b, p[3] = col.a;
        };
        // Filled first, so that whatever the two copies don't overwrite stays magenta right up to
        // their edges.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) put(x, y, kMagenta);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                put(2 + x, 2 + y, quarter(x, y));
                // A clockwise quarter turn: pixel (x, y) goes to column 7 - y and row x. The
                // picture's upper left corner (0, 0) lands at (29, 2), the upper right corner of
                // the turned copy.
                put(22 + (8 - 1 - y), 2 + x, quarter(x, y));
            }
        }
        // Must come before the packing, because it works on four bytes per pixel and the packed
        // form has two.
        if (c.premultiplied) pixels::premultiply8888(px.data(), W * H);
        if (c.format == PixelFormat::RGBA4444) px = pixels::rgba8888To4444(px.data(), W * H);
        return Texture2D::create(std::move(px), c.format, W, H, c.premultiplied);
    }
};

TEST_P(SheetTest, PlainAndRotatedFramesShowTheSamePictureWithoutTheirNeighbours) {
    const SheetCase& c = GetParam();
    Texture2D* tex = atlas(c);
    ASSERT_NE(tex, nullptr);
    SpriteFrame* plain = SpriteFrame::create(tex, Rect(2, 2, 16, 8), false, {}, Size(16, 8));
    // The rectangle gives the frame's size as shown, 16 x 8, although the turned copy takes up 8
    // columns and 16 rows of the atlas. The flag is what makes the two agree.
    SpriteFrame* turned = SpriteFrame::create(tex, Rect(22, 2, 16, 8), true, {}, Size(16, 8));
    const Vec2 centres[] = {{200, 400}, {500, 900}};
    SpriteFrame* frames[] = {plain, turned};
    for (int i = 0; i < 2; ++i) {
        Sprite* s = Sprite::createWithSpriteFrame(frames[i]);
        s->setScale(10);  // 160 × 80 points, 80 × 40 pixels
        s->setPosition(centres[i]);
        scene->addChild(s);
    }
    const Image img = draw();
    for (const Vec2& o : centres) {
        // The quarters' centres: 40 points in from each side, 20 up or down.
        EXPECT_TRUE(test::near(at(img, o + Vec2(-40, 20)), kRed, c.tolerance)) << c.name;
        EXPECT_TRUE(test::near(at(img, o + Vec2(40, 20)), kGreen, c.tolerance)) << c.name;
        EXPECT_TRUE(test::near(at(img, o + Vec2(-40, -20)), kBlue, c.tolerance)) << c.name;
        // Half-alpha yellow over black.
        EXPECT_TRUE(test::near(at(img, o + Vec2(40, -20)), Color4B(128, 128, 0, 255), c.tolerance + 6)) << c.name;
        // Not one pixel of the atlas around the frame.
        const int stray = countIn(img, Rect(o.x - 80, o.y - 40, 160, 80), [](Color4B p) {
            // Strong red and strong blue with hardly any green, which fits the atlas filler and
            // none of the four quarters, blended or not.
            return p.r > 200 && p.b > 200 && p.g < 60;
        });
        EXPECT_EQ(stray, 0) << c.name << " at " << o.x;
        // And the frame covers its whole box.
        EXPECT_EQ(countIn(img, Rect(o.x - 80, o.y - 40, 160, 80), [](Color4B p) { return p == kBlack; }), 0)
            << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetTest,
                         ::testing::Values(SheetCase{"8888", PixelFormat::RGBA8888, false, 3},
                                           SheetCase{"4444", PixelFormat::RGBA4444, false, 9},
                                           SheetCase{"8888 premultiplied", PixelFormat::RGBA8888, true, 3},
                                           SheetCase{"4444 premultiplied", PixelFormat::RGBA4444, true, 12}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "8888 premultiplied" becomes "8888_premultiplied".
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(RendererTest, SpriteNodesFollowTransformColourOpacityVisibilityAndZOrder) {
    Texture2D* white = test::solid(8, 8, Color4B(255, 255, 255, 255));
    auto add = [&](Vec2 pos, Size size, int z = 0) {
        Sprite* s = Sprite::createWithTexture(white);
        // The texture is 8 x 8, so dividing by 8 makes the sprite exactly the asked size in
        // points: {200, 40} gives scales of 25 and 5.
        s->setScale(size.width / 8, size.height / 8);
        s->setPosition(pos);
        scene->addChild(s, z);
        return s;
    };
    add({100, 100}, {80, 80})->setColor(Color3B(255, 0, 0));                 // tinted
    add({300, 100}, {80, 80})->setOpacity(128);                              // half
    add({500, 100}, {80, 80})->setVisible(false);                            // hidden
    Sprite* turned = add({200, 500}, {200, 40});                              // turned upright
    // Upright, the sprite covers x 180 to 220 and y 400 to 600. Of the two samples, (200, 580) is
    // covered only when it is turned and (280, 500) only when it isn't.
    turned->setRotation(90);
    Sprite* anchored = add({400, 400}, {80, 80});
    // The sprite now covers 400 to 480 both ways. Centred, it would cover 360 to 440, so the
    // samples at 470 and 370 would swap their results.
    anchored->setAnchorPoint(Vec2(0, 0));                                     // lower-left at (400, 400)
    // The two sprites overlap at (620, 820), where z must win over the order of adding. At (680,
    // 880) there is only the blue one.
    add({600, 800}, {100, 100}, 2)->setColor(Color3B(0, 255, 0));             // in front, added first
    add({640, 840}, {100, 100}, 1)->setColor(Color3B(0, 0, 255));             // behind, added later
    Node* parent = Node::create();
    // The child's own opacity isn't touched, so the 64 expected at its place can only come down
    // from the parent.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(64);
    parent->setPosition(100, 1100);
    scene->addChild(parent);
    Sprite* child = Sprite::createWithTexture(white);
    child->setScale(10);
    parent->addChild(child);

    const Image img = draw();
    struct Case {
        const char* what;
        Vec2 world;
        Color4B want;
    } cases[] = {
        {"tint", {100, 100}, kRed},
        {"opacity", {300, 100}, Color4B(128, 128, 128, 255)},
        {"hidden", {500, 100}, kBlack},
        {"rotated, along its length", {200, 580}, Color4B(255, 255, 255, 255)},
        {"rotated, across", {280, 500}, kBlack},
        {"anchor lower-left", {470, 470}, Color4B(255, 255, 255, 255)},
        {"anchor, not centred", {370, 370}, kBlack},
        {"z-order front", {620, 820}, kGreen},
        {"z-order behind", {680, 880}, kBlue},
        {"cascading opacity", {100, 1100}, Color4B(64, 64, 64, 255)},
    };
    for (const Case& c : cases) EXPECT_TRUE(test::near(at(img, c.world), c.want)) << c.what;
}

TEST_F(RendererTest, BlendModesMixWithWhatIsBehind) {
    // Grey behind every sprite; each sprite covers one column of the picture.
    layer(Color4B(100, 100, 100, 255), Rect(0, 0, 720, 1280));
    struct Case {
        const char* what;
        Texture2D* texture;
        BlendMode blend;
        uint8_t opacity;
        Color4B want;
    };
    // White at alpha 128 has its colour already multiplied down to 128, so all four channels hold
    // the same byte and one fill value will do.
    std::vector<uint8_t> pm(16 * 4, 128);  // white at half, premultiplied
    Texture2D* premultiplied = Texture2D::create(pm, PixelFormat::RGBA8888, 4, 4, true);
    Texture2D* halfWhite = test::solid(4, 4, Color4B(255, 255, 255, 128));
    Texture2D* white = test::solid(4, 4, Color4B(255, 255, 255, 255));
    // Worked out over grey 100: alpha gives 128 + 100 * 127 / 255 = 178 and additive 100 + 128 =
    // 228. Premultiplied at half opacity scales colour and alpha to about 64, which gives 64 + 100
    // * 191 / 255 = 139.
    const Case cases[] = {
        {"alpha", halfWhite, BlendMode::Alpha, 255, Color4B(178, 178, 178, 255)},
        {"additive", halfWhite, BlendMode::Additive, 255, Color4B(228, 228, 228, 255)},
        {"premultiplied", premultiplied, BlendMode::Premultiplied, 255, Color4B(178, 178, 178, 255)},
        {"premultiplied at half opacity", premultiplied, BlendMode::Premultiplied, 128, Color4B(139, 139, 139, 255)},
        {"alpha at half opacity", white, BlendMode::Alpha, 128, Color4B(178, 178, 178, 255)},
        {"additive at half opacity", white, BlendMode::Additive, 128, Color4B(228, 228, 228, 255)},
    };
    float x = 60;
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithTexture(c.texture);
        s->setBlendMode(c.blend);
        s->setOpacity(c.opacity);
        // Makes each sprite 80 points wide. With steps of 110 there are 30 points between
        // neighbours, so no sample sees two blends.
        s->setScale(20);
        s->setPosition(x, 640);
        scene->addChild(s);
        x += 110;
    }
    const Image img = draw();
    x = 60;
    for (const Case& c : cases) {
        EXPECT_TRUE(test::near(at(img, {x, 640}), c.want, 4)) << c.what;
        x += 110;
    }
}

// Sparks turned by any angle: one draw for the batch (a turn never splits it),
// the picture turned where it should be, and an unturned spark in a batch of
// turned ones drawn exactly as it is alone.
TEST_F(RendererTest, TurnedSparksAreOneDrawAndLandTurned) {
    // 16 x 16, white, with a red block in its top-left quarter (texture y down).
    std::vector<uint8_t> px(16 * 16 * 4, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) px[(y * 16 + x) * 4 + 1] = px[(y * 16 + x) * 4 + 2] = 0;
    Texture2D* spark = Texture2D::create(px, PixelFormat::RGBA8888, 16, 16, false);
    auto add = [&](float angle, Vec2 at) {
        Sprite* s = Sprite::createWithTexture(spark);
        s->setBlendMode(BlendMode::Additive);
        s->setScale(4);
        s->setRotation(angle);
        s->setPosition(at);
        scene->addChild(s);
    };
    add(0, {60, 500});
    const Image before = draw();
    const Color4B upright = at(before, {60 - 16, 500 + 16});
    EXPECT_TRUE(test::near(upright, kRed, 4)) << "the red quarter starts top left";
    add(90, {180, 500});
    add(33, {300, 300});
    add(181, {60, 200});
    const Image img = draw();
    EXPECT_EQ(renderer->lastFrameStats().drawCalls, 1u) << "four sparks, three turned: one batch";
    EXPECT_EQ(renderer->lastFrameStats().turnedQuads, 4u) << "all four as upright copies, none as loose triangles";
    // Turned a quarter clockwise (positive rotation turns clockwise on screen), top left goes top right.
    EXPECT_TRUE(test::near(at(img, {180 + 16, 500 + 16}), kRed, 4));
    EXPECT_TRUE(test::near(at(img, {180 - 16, 500 + 16}), Color4B(255, 255, 255, 255), 4));
    // Half a turn: top left goes bottom right.
    EXPECT_TRUE(test::near(at(img, {60 + 16, 200 - 16}), kRed, 4));
    EXPECT_TRUE(test::near(at(img, {60 - 16, 200 + 16}), Color4B(255, 255, 255, 255), 4));
    // The unturned one is the same picture as when it was drawn alone.
    for (float dy = -30; dy <= 30; dy += 3)
        for (float dx = -30; dx <= 30; dx += 3)
            ASSERT_EQ(at(img, {60 + dx, 500 + dy}), at(before, {60 + dx, 500 + dy})) << dx << ", " << dy;
    // Alone, it needs no turned copy.
    scene->removeAllChildren();
    add(0, {60, 500});
    draw();
    EXPECT_EQ(renderer->lastFrameStats().turnedQuads, 0u);
}

// An opaque picture of a sheet that is not opaque (a board tile among the
// pieces) is a plain copy in software; what is drawn over it still blends over it.
TEST_F(RendererTest, OpaquePicturesOfASheetKeepTheirOrderWithWhatBlendsOverThem) {
    // 16 x 8: an opaque red tile on the left, a half-transparent blue piece on the right.
    std::vector<uint8_t> px(16 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &px[static_cast<size_t>(y * 16 + x) * 4];
            p[0] = x < 8 ? 255 : 0, p[1] = 0, p[2] = x < 8 ? 0 : 255, p[3] = x < 8 ? 255 : 128;
        }
    Texture2D* sheet = Texture2D::create(px, PixelFormat::RGBA8888, 16, 8, false);
    auto add = [&](float x0, Vec2 at) {
        Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, Rect(x0, 0, 8, 8), false, {}, Size(8, 8)));
        s->setScale(8);
        s->setPosition(at);
        scene->addChild(s);
    };
    add(0, {200, 600});  // tile
    add(8, {200, 600});  // piece over it
    add(0, {400, 600});  // a tile alone
    const Image img = draw();
    EXPECT_EQ(renderer->lastFrameStats().textureSwitches, 0u);
    EXPECT_TRUE(test::near(at(img, {400, 600}), kRed, 2));
    EXPECT_TRUE(test::near(at(img, {200, 600}), Color4B(127, 0, 128, 255), 3)) << "blue half over red";
}

// The turned copies go with their texture and give their room back: sparks of a
// new texture each scene keep their copies however many scenes came before.
TEST_F(RendererTest, TurnedCopiesLeaveWithTheirTexture) {
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        scene->removeAllChildren();
        // 128 x 128: its 64 turned copies take a quarter of the budget.
        Texture2D* spark = test::solid(128, 128, Color4B(255, 255, 255, 200));
        Sprite* s = Sprite::createWithTexture(spark);
        s->setBlendMode(BlendMode::Additive);
        s->setRotation(30.f + static_cast<float>(round));
        s->setPosition(360, 640);
        scene->addChild(s);
        draw();
        EXPECT_EQ(renderer->lastFrameStats().turnedQuads, 1u);
        host.step();  // the pool lets go of what only it held
    }
}

TEST_F(RendererTest, AWindowOfAnotherShapeLetterBoxesThePicture) {
    open(400, 400);  // square: bars left and right
    // Without clipping to the picture, this layer would paint over both bars, so their staying
    // black is a real check.
    layer(Color4B(255, 255, 255, 255), Rect(-500, -500, 2000, 2500));  // spills past every edge
    const Image img = draw();
    const Letterbox& box = renderer->letterbox();
    // The smaller of 400 / 720 and 400 / 1280 is used, so the whole view fits and the height
    // decides.
    EXPECT_FLOAT_EQ(box.scale, 400.f / 1280.f);
    EXPECT_EQ(box.viewportY(), 0);
    EXPECT_EQ(box.viewportHeight(), 400);
    // 720 * 0.3125 = 225 columns. The 175 left over make bars of 87.5, and the left edge is
    // rounded up to 88.
    EXPECT_EQ(box.viewportWidth(), 225);
    EXPECT_EQ(box.viewportX(), 88);
    for (int y : {0, 200, 399}) {
        EXPECT_EQ(img.pixelAt(87, y), kBlack) << "left bar, row " << y;
        EXPECT_EQ(img.pixelAt(88, y), Color4B(255, 255, 255, 255)) << "picture's first column, row " << y;
        // The picture takes columns 88 to 312, so 313 is the first column of the right bar.
        EXPECT_EQ(img.pixelAt(88 + 224, y), Color4B(255, 255, 255, 255)) << "picture's last column, row " << y;
        EXPECT_EQ(img.pixelAt(88 + 225, y), kBlack) << "right bar, row " << y;
    }
    // The view's corners map to the picture's corners.
    EXPECT_NEAR(box.pixelToView(Vec2(88, 0)).x, 0.f, 1e-3f);
    EXPECT_NEAR(box.pixelToView(Vec2(88 + 225, 400)).x, 720.f, 1e-3f);
    // The bottom row of the window gives 1280, so view coordinates count down from the top, unlike
    // the scene's.
    EXPECT_NEAR(box.pixelToView(Vec2(88 + 225, 400)).y, 1280.f, 1e-3f);
}

// A phone's display cutout at the top: its strip is a bar, and the picture fits
// in what is left. Edges that do not fit the frame are refused and change nothing.
TEST_F(RendererTest, ThePictureKeepsClearOfTheEdgesThePlatformNames) {
    open(720, 1280);
    layer(Color4B(255, 255, 255, 255), Rect(-500, -500, 2000, 2500));
    View* view = Director::getInstance()->getView();
    ASSERT_TRUE(view->setSafeInsets(EdgeInsets{0, 80, 0, 0}));
    const Image img = draw();
    const Letterbox& box = renderer->letterbox();
    EXPECT_FLOAT_EQ(box.scale, 1200.f / 1280.f);
    EXPECT_EQ(box.viewportY(), 80);
    EXPECT_EQ(box.viewportHeight(), 1200);
    EXPECT_EQ(box.viewportWidth(), 675);
    EXPECT_EQ(box.viewportX(), 23);
    for (int x : {30, 360, 690}) {
        EXPECT_EQ(img.pixelAt(x, 79), kBlack) << "the cutout's strip, column " << x;
        EXPECT_EQ(img.pixelAt(x, 80), Color4B(255, 255, 255, 255)) << "the picture's top row, column " << x;
    }
    EXPECT_NEAR(box.pixelToView(Vec2(23, 80)).y, 0.f, 1e-3f) << "a touch just below the cutout is at the top";

    struct Bad {
        EdgeInsets edges;
        const char* what;
    };
    for (const Bad& bad : {Bad{{-1, 0, 0, 0}, "negative"}, Bad{{0, 500, 0, 200}, "more than half the height"},
                           Bad{{400, 0, 0, 0}, "more than half the width"}}) {
        test::LogCapture logs;
        EXPECT_FALSE(view->setSafeInsets(bad.edges)) << bad.what;
        EXPECT_EQ(logs.count("do not fit a 720x1280 frame; kept 0 80 0 0"), 1u) << bad.what;
        EXPECT_EQ(view->getSafeInsets(), (EdgeInsets{0, 80, 0, 0})) << bad.what;
    }
    // An output that shrank under edges given for a larger one draws the whole picture.
    const Letterbox small = Letterbox::fit(Size(720, 1280), 72, 128, EdgeInsets{0, 80, 0, 0});
    EXPECT_EQ(small.viewportY(), 0);
    EXPECT_EQ(small.viewportHeight(), 128);
    ASSERT_TRUE(view->setSafeInsets(EdgeInsets()));
}

TEST_F(RendererTest, TexturesAreUploadedOnceAndLeaveWithTheirTextureOrTheRenderer) {
    // Held by the test itself, so the texture outlives its sprites and goes at a moment the test
    // chooses.
    RefPtr<Texture2D> tex(test::solid(8, 8, kRed));
    Sprite* a = Sprite::createWithTexture(tex.get());
    Sprite* b = Sprite::createWithTexture(tex.get());
    a->setPosition(100, 100);
    b->setPosition(200, 100);
    scene->addChild(a);
    scene->addChild(b);
    draw();
    EXPECT_EQ(renderer->lastFrameStats().uploads, 1u);
    EXPECT_EQ(renderer->lastFrameStats().drawCalls, 1u) << "two sprites of one texture are one batch";
    EXPECT_EQ(renderer->textureCount(), 1u);
    EXPECT_NE(tex->getBackendHandle(), nullptr);
    // An unchanged second frame has to find the SDL texture made by the first one.
    draw();
    EXPECT_EQ(renderer->lastFrameStats().uploads, 0u) << "kept in the texture's handle";

    // A new renderer (a new window) uploads again; the old handle is dropped safely.
    open(360, 640);
    Image img = draw();
    EXPECT_EQ(renderer->lastFrameStats().uploads, 1u);
    // Counting the upload isn't enough: the sprite must also appear, drawn from the new renderer's
    // copy.
    EXPECT_TRUE(test::near(at(img, {100, 100}), kRed));

    // The texture going first frees its SDL texture.
    scene->removeAllChildren();
    tex.reset();
    // Releases what the pool still holds. Sprites, the test's own reference and the pool all have
    // to let go before the count can fall to zero.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(renderer->textureCount(), 0u);
}

}  // namespace
