/*
 * Checks what widgets look like by drawing a frame and reading back the vertices and commands it
 * produced: which picture, which colour, which rectangle. Images are registered first, then
 * widgets are created from them, put on the scene and changed through their setters. A change is
 * followed by a new drawFrame before the drawing is inspected, since drawnWith and extentOf report
 * on the last frame. Sizes and display names are read from the widget itself and need no drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/LogCapture.h"
#include "support/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class WidgetLookTest : public test::UiTest {
protected:
    // The colour the last frame drew a texture with.
    Color4B colourOf(const Texture2D* t) const {
        // The first vertex stands for the rest of the picture. Transparent black means the texture
        // wasn't drawn at all.
        const auto v = drawnWith(t);
        return v.empty() ? Color4B(0, 0, 0, 0) : v[0].color;
    }
};

TEST_F(WidgetLookTest, ButtonShowsTheImageOfItsStateAndGreysWithoutADisabledImage) {
    Texture2D* normal = addFrame("b_n.png", 60, 30)->getTexture();
    Texture2D* pressed = addFrame("b_p.png", 60, 30)->getTexture();
    Texture2D* disabled = addFrame("b_d.png", 60, 30)->getTexture();
    struct Case {
        const char* what;
        bool withDisabledImage, bright, enabled, held;
        Texture2D* shown;
        const char* name;
        uint8_t channel;  // red of the drawn colour
    };
    // A dim or disabled button shows its disabled image, even while held. Without one it falls
    // back to the normal image at half brightness: 255 / 2, rounded up to 128.
    const Case cases[] = {
        {"normal", true, true, true, false, normal, "b_n.png", 255},
        {"held", true, true, true, true, pressed, "b_p.png", 255},
        {"dim", true, false, true, false, disabled, "b_d.png", 255},
        {"dim and held", true, false, true, true, disabled, "b_d.png", 255},
        {"disabled", true, true, false, false, disabled, "b_d.png", 255},
        {"dim, no disabled image", false, false, true, false, normal, "b_n.png", 128},
        {"disabled, no disabled image", false, true, false, false, normal, "b_n.png", 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        Button* b = Button::create(LayoutImage::frame("b_n.png"), LayoutImage::frame("b_p.png"),
                                   c.withDisabledImage ? LayoutImage::frame("b_d.png") : LayoutImage());
        b->setPosition(100, 100);
        scene->addChild(b);
        // Pressed while still bright and enabled, so the dim and held case covers a button that
        // goes dim under the finger.
        if (c.held) host.touchBegan(at(100, 100));
        b->setBright(c.bright);
        b->setEnabled(c.enabled);
        EXPECT_EQ(b->getDisplayName(), c.name);
        drawFrame();
        // Both ways at once: the expected texture is drawn and the other two are not.
        for (Texture2D* t : {normal, pressed, disabled}) EXPECT_EQ(drawnWith(t).empty(), t != c.shown);
        EXPECT_EQ(colourOf(c.shown).r, c.channel);
        // Lifted so that the next case doesn't start with a finger down.
        if (c.held) host.touchEnded(at(100, 100));
    }
}

TEST_F(WidgetLookTest, ImageWidgetsTakeTheirPicturesSizeUnlessGivenOne) {
    addFrame("pic.png", 48, 20);
    addImageFile("bar.png", 90, 12);
    Button* b = Button::create(LayoutImage::frame("pic.png"));
    ImageView* v = ImageView::create(LayoutImage::frame("pic.png"));
    LoadingBar* bar = LoadingBar::create(LayoutImage::file("bar.png"));
    // The list type is spelled out because a Button* and an ImageView* give no common type to
    // deduce.
    for (Widget* w : std::initializer_list<Widget*>{b, v}) EXPECT_EQ(w->getContentSize(), Size(48, 20)) << w->kind();
    EXPECT_EQ(bar->getContentSize(), Size(90, 12));
    EXPECT_EQ(bar->getDisplayName(), "bar.png");

    // A size of its own stays through later pictures; zero goes back to the picture's.
    b->setContentSize(Size(150, 60));
    b->setNormalImage(LayoutImage::file("bar.png"));
    EXPECT_EQ(b->getContentSize(), Size(150, 60));
    b->setContentSize(Size());
    // The current picture's size, not the 48 × 20 of the first.
    EXPECT_EQ(b->getContentSize(), Size(90, 12));

    // The picture sits at its own size in the middle; the whole size takes touches.
    v->setContentSize(Size(100, 100));
    v->setPosition(200, 200);  // covers 150..250 both ways
    scene->addChild(v);
    drawFrame();
    EXPECT_EQ(extentOf(SpriteFrameCache::getInstance()->getSpriteFrameByName("pic.png")->getTexture()),
              Rect(176, 190, 48, 20));
    v->setTouchEnabled(true);
    record(v);
    // Named after record, yet the events below carry the name, so it is read when an event
    // arrives.
    v->setName("v");
    // (152, 152) is inside the widget's 150 to 250 but outside the drawn picture, which starts at
    // 176 and 190.
    host.tap(at(152, 152));
    EXPECT_EQ(events, (std::vector<std::string>{"v:began", "v:ended"}));
}

TEST_F(WidgetLookTest, ButtonTitleIsDrawnAtTheCentreInItsColourAndSize) {
    addFrame("t.png", 120, 50);
    Button* b = Button::create(LayoutImage::frame("t.png"));
    b->setTitleText("Play");
    b->setTitleFontSize(30);
    b->setTitleColor(Color3B(10, 200, 30));
    b->setPosition(300, 400);
    scene->addChild(b);
    ASSERT_NE(b->getTitleLabel(), nullptr);
    EXPECT_EQ(b->getTitleLabel()->getPosition(), Vec2(60, 25));
    const DrawCommand* text = nullptr;
    // text points into the queue of this frame, so it is read before drawFrame runs again.
    for (const DrawCommand& c : drawFrame().commands())
        if (c.kind == DrawCommand::Kind::Text) text = &c;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Play");
    EXPECT_EQ(text->fontSize, 30);
    EXPECT_EQ(text->textColor, Color4B(10, 200, 30, 255));
    // The text box is centred on the button's centre.
    const Vec2 mid = text->transform.apply(Vec2(text->box.width / 2, text->box.height / 2));
    EXPECT_NEAR(mid.x, 300, 1e-3);
    EXPECT_NEAR(mid.y, 400, 1e-3);

    b->setBright(false);
    size_t texts = 0;
    for (const DrawCommand& c : drawFrame().commands()) {
        if (c.kind != DrawCommand::Kind::Text) continue;
        ++texts;
        EXPECT_EQ(c.textColor, Color4B(5, 100, 15, 255)) << "a dim button's title greys too";
    }
    // Without the count, a frame with no title would pass the loop unnoticed.
    EXPECT_EQ(texts, 1u);
    // An empty title takes the label away, so getTitleLabel can return null.
    b->setTitleText("");
    EXPECT_EQ(b->getTitleLabel(), nullptr);
}

TEST_F(WidgetLookTest, DimPicturesAreDrawnGreyed) {
    Texture2D* t = addFrame("img.png", 10, 10)->getTexture();
    ImageView* v = ImageView::create(LayoutImage::frame("img.png"));
    v->setColor(Color3B(200, 100, 50));
    scene->addChild(v);
    drawFrame();
    EXPECT_EQ(colourOf(t), Color4B(200, 100, 50, 255));
    v->setBright(false);
    drawFrame();
    EXPECT_EQ(colourOf(t), Color4B(100, 50, 25, 255));
}

TEST_F(WidgetLookTest, LoadingBarShowsItsPercentFromTheChosenSide) {
    Texture2D* t = addImageFile("fill.png", 200, 20);
    LoadingBar* bar = LoadingBar::create(LayoutImage::file("fill.png"));
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(100, 50);  // covers x 100..300
    scene->addChild(bar);
    struct Case {
        BarDirection direction;
        float percent, shownPercent, x0, x1;
    };
    // 30 percent of 200 points is 60: x 100 to 160 from the left, 240 to 300 from the right.
    // Percent is held within 0 to 100, and NaN, which is neither below nor above a bound, must
    // come out as 0.
    const Case cases[] = {
        {BarDirection::LeftToRight, 30, 30, 100, 160},   {BarDirection::RightToLeft, 30, 30, 240, 300},
        {BarDirection::LeftToRight, 100, 100, 100, 300}, {BarDirection::RightToLeft, 150, 100, 100, 300},
        {BarDirection::LeftToRight, 0, 0, 0, 0},         {BarDirection::RightToLeft, -5, 0, 0, 0},
        {BarDirection::LeftToRight, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        bar->setDirection(c.direction);
        bar->setPercent(c.percent);
        EXPECT_EQ(bar->getPercent(), c.shownPercent) << c.percent;
        drawFrame();
        const Rect r = extentOf(t);
        // At 0 nothing is drawn, so there is no rectangle to measure and the x columns of those
        // rows go unused.
        if (c.shownPercent == 0) {
            EXPECT_TRUE(drawnWith(t).empty()) << c.percent;
            continue;
        }
        EXPECT_NEAR(r.minX(), c.x0, 1e-3) << c.percent;
        EXPECT_NEAR(r.maxX(), c.x1, 1e-3) << c.percent;
        EXPECT_NEAR(r.minY(), 50, 1e-3);
        EXPECT_NEAR(r.maxY(), 70, 1e-3);
    }
}

TEST_F(WidgetLookTest, TextAtlasDrawsItsStringAndSizesToIt) {
    // Ten 16 × 25 digits from '0' in one row.
    Texture2D* digits = addImageFile("digits.png", 160, 25);
    TextAtlas* a = TextAtlas::create("42", "digits.png", 16, 25, '0');
    EXPECT_EQ(a->getString(), "42");
    EXPECT_EQ(a->getContentSize(), Size(32, 25));
    EXPECT_EQ(a->getDisplayName(), "digits.png");
    a->setString("1150");
    EXPECT_EQ(a->getString(), "1150");
    EXPECT_EQ(a->getContentSize(), Size(64, 25));
    scene->addChild(a);
    drawFrame();
    // Four characters, each two triangles of three vertices.
    EXPECT_EQ(drawnWith(digits).size(), 4u * 6u);
    a->setString("7/");  // '/' is not in the atlas: it advances but draws nothing
    drawFrame();
    // Only the 7 is drawn, but the width still counts both characters: 2 × 16 = 32.
    EXPECT_EQ(drawnWith(digits).size(), 6u);
    EXPECT_EQ(a->getContentSize(), Size(32, 25));

    test::LogCapture logs;
    TextAtlas* missing = TextAtlas::create("12", "no-digits.png", 20, 30, '0');
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("no-digits.png"), 1u);
    // Without its picture there is no label, so the widget itself must keep the text and the size:
    // 3 × 20 = 60 wide after setString.
    EXPECT_EQ(missing->getLabel(), nullptr);
    missing->setString("123");
    EXPECT_EQ(missing->getString(), "123");
    EXPECT_EQ(missing->getContentSize(), Size(60, 30));
}

}  // namespace
