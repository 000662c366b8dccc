// The layout check on small scenes of its own: each fault it knows is found
// where it is, and a clean screen passes.
#include <functional>
#include <string>
#include <vector>

#include "LayoutCheck.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "sdl/SdlFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Builds small scenes by hand, runs the layout check on their rendered picture and compares the
// faults it reports with the one planted, or with none. The fixture's helpers add backdrops,
// panels, texts and number labels to the scene, and check() then draws it and passes it on
// together with a way to get further pictures. Order matters in these scenes: what is added later
// is drawn on top unless a local z order says otherwise, and the tests on covered and dimmed texts
// rely on that.
constexpr Color4B kWhite{255, 255, 255, 255}, kParchment{255, 241, 207, 255};
const Color4B kInk(90, 52, 24, 255);

class LayoutCheckTest : public test::OffscreenTest {
protected:
    LayerColor* backdrop(Color4B c) {
        LayerColor* l = LayerColor::create(c, 720, 1280);
        scene->addChild(l);
        return l;
    }
    Label* text(Node* parent, const std::string& s, Vec2 at, Color4B colour = kInk, float size = 32) {
        Label* l = Label::createWithSystemFont(s, "Arial", size);
        l->setTextColor(colour);
        l->setPosition(at);
        parent->addChild(l);
        return l;
    }
    Sprite* panel(Node* parent, Rect r, Color4B c) {
        Sprite* s = Sprite::createWithTexture(test::solid(static_cast<int>(r.size.width), static_cast<int>(r.size.height), c));
        s->setPosition(r.midX(), r.midY());
        parent->addChild(s);
        return s;
    }
    // A number label whose digits fill their 16 x 23 cells in dark ink.
    LabelAtlas* digits(const std::string& s) {
        if (atlasDir.path().empty()) return nullptr;
        const std::string file = atlasDir.file("solidDigits.png");
        Image cells;
        std::vector<uint8_t> px(160 * 23 * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = 40, px[i + 1] = 30, px[i + 2] = 20, px[i + 3] = 255;
        EXPECT_TRUE(cells.initWithPixels(160, 23, PixelFormat::RGBA8888, std::move(px)));
        EXPECT_TRUE(cells.saveToFile(file));
        LabelAtlas* l = LabelAtlas::create(s, file, 16, 23, '0');
        if (l) scene->addChild(l);
        return l;
    }
    std::vector<layout::Fault> check(const layout::PaintedTexts* painted = nullptr) {
        draw();  // the letterbox of the picture
        return layout::check(scene, canvas->renderer->letterbox(), [this](Image& img) {
            img = canvas->draw();
            return img.width() > 0;
        }, painted);
    }
    static std::string all(const std::vector<layout::Fault>& faults) {
        std::string s;
        for (const layout::Fault& f : faults) s += "\"" + f.text + "\" " + f.problem + "\n";
        return s;
    }
    test::TempDir atlasDir;
    static bool found(const std::vector<layout::Fault>& faults, const std::string& text, const std::string& problem) {
        for (const layout::Fault& f : faults)
            if (f.text == text && f.problem.find(problem) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LayoutCheckTest, DarkTextOnAPanelInsideTheScreenPasses) {
    backdrop(kWhite);
    // The panel's corner is at (160, 500), so the two texts stand at (360, 640) and (360, 560) on
    // the screen, 80 points apart and well inside the panel.
    Sprite* p = panel(scene, Rect(160, 500, 400, 200), kParchment);
    text(p, "Refill one heart", Vec2(200, 140));
    text(p, "1.99", Vec2(200, 60));
    EXPECT_TRUE(check().empty()) << all(check());
}

TEST_F(LayoutCheckTest, EachFaultIsFoundOnItsText) {
    struct Case {
        const char* what;
        // A function rather than ready nodes, because the scene is emptied before each case and
        // the case is built only then.
        std::function<void()> build;
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"white on a white plate",
         [this] {
             backdrop(kWhite);
             text(scene, "9.99", Vec2(360, 640), kWhite);
         },
         "9.99", "does not stand out"},
        {"half off the left edge",
         [this] {
             backdrop(kWhite);
             text(scene, "Goals", Vec2(10, 640));
         },
         "Goals", "leaves the screen"},
        {"hanging off its panel's corner",
         [this] {
             backdrop(kWhite);
             Sprite* p = panel(scene, Rect(200, 500, 300, 120), kParchment);
             // This is (210, 505) on the screen, 10 and 5 points in from the panel's corner, so a
             // text centred there sticks out to the left and below.
             text(p, "600", Vec2(10, 5));
         },
         "600", "leaves its panel"},
        {"two texts on one place",
         [this] {
             backdrop(kWhite);
             text(scene, "4", Vec2(360, 640));
             text(scene, "49:56", Vec2(380, 640));
         },
         "4", "overlaps \"49:56\""},
        {"two numbers with no room between",
         [this] {
             backdrop(kWhite);
             // Glyphs that fill their cells: the ink is the cells, 2 points apart.
             LabelAtlas* a = digits("20");
             // Anchored at its right edge, this label ends at x = 360, and the next one, anchored
             // at its left, starts at 362. That leaves the gap of 2 whatever the number of digits.
             a->setAnchorPoint(Vec2(1, 0.5f));
             a->setPosition(360, 640);
             LabelAtlas* b = digits("110");
             b->setAnchorPoint(Vec2(0, 0.5f));
             b->setPosition(362, 640);
         },
         "20", "runs into \"110\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the texts of earlier cases would stay in the scene and add faults of their
        // own.
        scene->removeAllChildren();
        c.build();
        const std::vector<layout::Fault> faults = check();
        EXPECT_TRUE(found(faults, c.text, c.problem)) << all(faults);
    }
}

// Small texts need more contrast than large ones, and none may be too small:
// light blue on a pale plate, and a piece's number whose digits are 8 points high.
TEST_F(LayoutCheckTest, SmallTextsNeedMoreContrastAndEnoughHeight) {
    const Color4B grey(130, 130, 130, 255);  // 3.8:1 on white
    struct Case {
        const char* what;
        std::function<void()> build;
        const char* text;
        const char* problem;  // null: no fault at all
    };
    const Case cases[] = {
        {"light blue on a pale plate, 15 points",
         [this] {
             backdrop(Color4B(220, 235, 250, 255));
             text(scene, "1257", Vec2(360, 640), Color4B(90, 140, 210, 255), 20);
         },
         "1257", "contrast"},
        {"grey at 20 points: small, so 3.8:1 is too little",
         [this, grey] {
             backdrop(kWhite);
             text(scene, "Buy", Vec2(360, 640), grey, 24);
         },
         "Buy", "4.5:1 wanted"},
        {"the same grey at 44 points: large, 3.8:1 is enough",
         [this, grey] {
             backdrop(kWhite);
             text(scene, "Buy", Vec2(360, 640), grey, 44);
         },
         "Buy", nullptr},
        {"a text label of 16 points: capitals under 14",
         [this] {
             backdrop(kWhite);
             text(scene, "moves", Vec2(360, 640), kInk, 16);
         },
         "moves", "too small to read"},
        {"digits 8 points high",
         [this] {
             backdrop(kWhite);
             LabelAtlas* n = digits("3");
             n->setScale(8.f / 23.f);
             n->setPosition(360, 640);
         },
         "3", "too small to read"},
        {"the same digits 23 points high",
         [this] {
             backdrop(kWhite);
             digits("3")->setPosition(360, 640);
         },
         "3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        c.build();
        const std::vector<layout::Fault> faults = check();
        if (c.problem) {
            EXPECT_TRUE(found(faults, c.text, c.problem)) << all(faults);
        } else {
            EXPECT_TRUE(faults.empty()) << all(faults);
        }
    }
}

// Texts painted into a picture are measured where the picture is shown, at the
// size it is shown, unless something covers them.
TEST_F(LayoutCheckTest, PaintedTextsAreMeasuredWhereTheirPictureShows) {
    const std::string json = R"({"plate.png": [
        {"text": "52", "x": 20, "y": 10, "w": 60, "h": 20, "cap": 20, "contrast": 1.9},
        {"text": "Coins", "x": 20, "y": 50, "w": 120, "h": 30, "cap": 30, "contrast": 9.0}]})";
    layout::PaintedTexts painted;
    ASSERT_TRUE(layout::readPaintedTexts(json, &painted));
    auto plate = [this] {
        backdrop(kWhite);
        Sprite* p = panel(scene, Rect(200, 500, 200, 100), Color4B(200, 220, 240, 255));
        p->getSpriteFrame()->setName("plate.png");
        return p;
    };
    // As painted: "52" is faint; "Coins" is fine.
    Sprite* p = plate();
    std::vector<layout::Fault> faults = check(&painted);
    EXPECT_TRUE(found(faults, "52", "contrast 1.9:1")) << all(faults);
    EXPECT_FALSE(found(faults, "Coins", "")) << all(faults);
    // Shown at 0.6: "Coins" now has capitals of 18 points (fine), "52" of 12 (too small).
    p->setScale(0.6f);
    faults = check(&painted);
    EXPECT_TRUE(found(faults, "52", "too small to read")) << all(faults);
    EXPECT_FALSE(found(faults, "Coins", "too small")) << all(faults);
    // A text of the game's own laid over a painted one.
    p->setScale(1.f);
    text(p, "Next free heart", Vec2(80, 80), Color4B(20, 20, 20, 255), 24);
    faults = check(&painted);
    EXPECT_TRUE(found(faults, "Next free heart", "overlaps the painted \"52\"")) << all(faults);
    // A badge laid over a third of "Coins": it shows, but not whole.
    scene->removeAllChildren();
    plate();
    panel(scene, Rect(300, 510, 40, 40), Color4B(40, 90, 200, 255));
    faults = check(&painted);
    EXPECT_TRUE(found(faults, "Coins", "partly covered by a picture in front of it")) << all(faults);
    EXPECT_FALSE(found(faults, "52", "partly covered")) << all(faults);
    // A dialog in front: nothing of the plate is seen, nothing is judged.
    scene->removeAllChildren();
    plate();
    panel(scene, Rect(150, 450, 300, 200), kParchment);
    faults = check(&painted);
    EXPECT_TRUE(faults.empty()) << all(faults);
}

TEST_F(LayoutCheckTest, ATableOfPaintedTextsThatIsNotOneIsRefused) {
    layout::PaintedTexts painted;
    for (const char* bad : {"", "[]", R"({"a.png": 3})", R"({"a.png": [{"text": "x", "x": 1}]})",
                            R"({"a.png": [{"x": 1, "y": 1, "w": 1, "h": 1, "cap": 1, "contrast": 1}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(layout::readPaintedTexts(bad, &painted));
    }
    EXPECT_TRUE(painted.empty()) << "a refused table leaves nothing behind";
}

// What the player cannot see is not judged: a text under a dialog, one waiting
// above the screen to slide in, and the faint text behind a dimming veil.
TEST_F(LayoutCheckTest, TextsTheDialogsCoverOrTheVeilDimsAreLeftAlone) {
    backdrop(kWhite);
    text(scene, "behind", Vec2(360, 640), Color4B(250, 250, 250, 255));
    panel(scene, Rect(160, 540, 400, 200), kParchment);
    text(scene, "waiting", Vec2(360, 1280 + 200));
    text(scene, "faint", Vec2(360, 300), Color4B(225, 225, 225, 255));
    LayerColor* veil = LayerColor::create(Color4B(16, 22, 12, 150), 720, 1280);
    scene->addChild(veil);
    text(scene, "on top", Vec2(360, 900), kWhite, 44);  // a large title on the veil: 3:1 is enough
    EXPECT_TRUE(check().empty()) << all(check());
    // A dialog's own text over one it covers: the covered one is not seen, so
    // nothing overlaps (it must not borrow the dialog text's ink).
    Sprite* dialog = panel(scene, Rect(100, 1000, 520, 160), kParchment);
    text(scene, "covered", Vec2(360, 1060));
    dialog->setLocalZOrder(1);
    text(dialog, "on the dialog", Vec2(260, 70))->setLocalZOrder(2);
    EXPECT_TRUE(check().empty()) << all(check());
    dialog->removeFromParent();
    veil->removeFromParent();
    EXPECT_TRUE(found(check(), "faint", "does not stand out")) << "without the veil it must stand out";
}

TEST_F(LayoutCheckTest, ContrastIsTheLuminanceRatio) {
    // Black on white is the largest possible ratio, (1 + 0.05) / (0 + 0.05) = 21, and a colour on
    // itself gives the smallest, 1. The middle grey checks that channels are made linear first:
    // 119 / 255 becomes about 0.184, and 1.05 / 0.234 is about 4.48.
    EXPECT_NEAR(layout::contrastRatio(Color4B(0, 0, 0, 255), Color4B(255, 255, 255, 255)), 21.f, 0.01f);
    EXPECT_NEAR(layout::contrastRatio(Color4B(119, 119, 119, 255), Color4B(255, 255, 255, 255)), 4.48f, 0.02f);
    EXPECT_FLOAT_EQ(layout::contrastRatio(kInk, kInk), 1.f);
}

}  // namespace
