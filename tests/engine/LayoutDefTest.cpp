/*
 * Builds widget trees in code, or JSON layout text by hand, and passes them through LayoutDef to
 * check that writer and reader agree on fields, defaults, lookups, limits and refusals. In most
 * tests a tree goes through toJson and loadFromString and is then compared with the original, or a
 * load is made to fail and its log line is examined. A LogCapture is opened just before the call
 * under test, because a good load is expected to log nothing and a refused one to log a single
 * line. The tree from everyKindTree is shared by several tests that reach into it by child index,
 * so a change to its shape or values has to be carried into their edit tables.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/LayoutDef.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// The widget text is pasted in as raw JSON with no escaping or checking, which lets the bad-input
// tests put broken fragments inside an otherwise valid document. For example, passing [] gives
// {"version": 1, "root": []}.
std::string doc(const std::string& rootWidget) { return R"({"version": 1, "root": )" + rootWidget + "}"; }

// The tag defaults to -1, the same value the reader gives a widget whose text has no tag, so a
// tree built without tags compares equal after a round trip.
LayoutWidgetDef named(WidgetKind kind, const std::string& name, int tag = -1) {
    LayoutWidgetDef w(kind);
    w.name = name;
    w.tag = tag;
    return w;
}

// One widget of every kind, each with every field away from its default.
LayoutWidgetDef everyKindTree() {
    // The shape is root, then ScrollView_22, then Button_3, which holds Image_1, ProgressBar_1 and
    // LabelAtlas_1 in that order. Other tests find these by index, for example
    // children[0].children[0].children[2] for the atlas label, so reordering them breaks those
    // tests.
    LayoutWidgetDef root = named(WidgetKind::Layout, "Root", 7);
    root.size = {720.f, 1280.f};
    root.panel.hasBackgroundColor = true;
    root.panel.backgroundColor = Color4B(10, 20, 30, 40);
    root.panel.backgroundImage = LayoutImage::file("map/1024_0.png");
    root.panel.clipping = true;
    // 0.1 has no exact binary form, so it tests the digits the writer prints, while -3.25 is exact
    // and brings in the sign.
    root.position = {0.1f, -3.25f};
    root.anchor = {0.25f, 0.75f};
    root.scaleX = 1.5f;
    root.scaleY = 0.5f;
    root.rotation = -90.f;
    root.visible = false;
    root.bright = false;
    root.touchEnabled = true;
    root.zOrder = -4;

    LayoutWidgetDef scroll = named(WidgetKind::ScrollView, "ScrollView_22", 22);
    scroll.size = {720.f, 1280.f};
    scroll.scroll.direction = ScrollDirection::Horizontal;
    scroll.scroll.innerSize = {720.f, 9600.5f};
    scroll.scroll.bounce = true;
    // A ScrollView starts out with touch enabled, so false is the value that shows the field was
    // written and read rather than defaulted.
    scroll.touchEnabled = false;

    LayoutWidgetDef button = named(WidgetKind::Button, "Button_3", 3);
    // Six significant digits would turn the first number into 123457 and lose the fraction. The
    // second is small enough that fixed notation with a few decimals would print it as zero.
    button.position = {123456.79f, 1e-7f};
    button.size = {96.f, 97.f};
    button.button.normal = LayoutImage::frame("levelLocked.png");
    button.button.pressed = LayoutImage::file("pressed.png");
    button.button.disabled = LayoutImage::frame("levelGrey.png");
    // The quote and the newline have to be escaped in JSON, and the bytes C3 A9 are a two-byte
    // UTF-8 character that must come back unchanged.
    button.button.title = "Play \"now\"\n\xC3\xA9t\xC3\xA9";
    button.button.titleFontSize = 31.5f;
    button.button.titleColor = Color3B(1, 2, 3);

    LayoutWidgetDef image = named(WidgetKind::ImageView, "Image_1");
    image.image = LayoutImage::file("marker.png");
    // These are the largest finite float and the smallest normal one with its sign flipped, so the
    // text has to carry both ends of the exponent range.
    image.position = {FLT_MAX, -FLT_MIN};
    image.rotation = 1e-45f;  // the smallest denormal

    LayoutWidgetDef bar = named(WidgetKind::LoadingBar, "ProgressBar_1", 2);
    bar.image = LayoutImage::frame("stars.png");
    bar.bar.percent = 33.3f;
    bar.bar.direction = BarDirection::RightToLeft;

    LayoutWidgetDef label = named(WidgetKind::TextAtlas, "LabelAtlas_1");
    label.atlas.text = "114";
    label.atlas.charMap = "LevelNum.png";
    label.atlas.itemWidth = 22;
    label.atlas.itemHeight = 30;
    // The slash is the ASCII character just before '0'. Since '0' is the default, it would not
    // show whether the field was stored at all.
    label.atlas.startChar = '/';
    // This is 2^24, the point beyond which a float can no longer hold every whole number.
    label.rotation = 16777216.f;

    // Children are held by value, so these assignments copy. The tree has to be put together from
    // the innermost level outwards: a change made to button after scroll has copied it would not
    // reach root.
    button.children = {image, bar, label};
    scroll.children = {button};
    // The second child has no name and no children, which covers an empty name in the round trip.
    // The "kind" edit in the comparison test also changes this widget, because its remaining
    // fields are plain.
    root.children = {scroll, named(WidgetKind::Layout, "")};
    return root;
}

// A failed write is reported with EXPECT because the ASSERT macros return without a value and
// cannot be used in a function that returns a string. The caller then goes on with whatever text
// is left, which is empty after a refusal.
std::string write(const LayoutWidgetDef& root, bool pretty = true) {
    LayoutDef def;
    def.setRoot(root);
    std::string text;
    EXPECT_TRUE(def.toJson(text, pretty));
    return text;
}

// A chain of Layouts `levels` deep, written by hand so the writer's own limit does not apply.
std::string nestedLayouts(int levels) {
    std::string text;
    // Counting from 1 leaves the last level to the childless Layout added below. With levels = 3
    // this gives two openers, the leaf and two closers; with levels = 1 it gives just the leaf.
    for (int i = 1; i < levels; ++i) text += R"({"type":"Layout","children":[)";
    text += R"({"type":"Layout"})";
    for (int i = 1; i < levels; ++i) text += "]}";
    return doc(text);
}

// The parent counts as a widget too, so the document holds count + 1 of them. The limit tests rely
// on this: kMaxWidgets children are one too many, and kMaxWidgets - 1 fit exactly.
std::string manyChildren(size_t count) {
    std::string text = R"({"type": "Layout", "children": [)";
    // The comma goes in front of each child except the one at index 0, so the list has no trailing
    // comma, which JSON does not allow.
    for (size_t i = 0; i < count; ++i) text += i ? R"(,{"type":"Layout"})" : R"({"type":"Layout"})";
    return doc(text + "]}");
}

}  // namespace

// ---- writer and reader agree -----------------------------------------------------

TEST(LayoutDefRoundTrip, EveryKindAndFieldSurvivesPrettyAndCompactText) {
    LayoutWidgetDef original = everyKindTree();
    // The two text forms share the same tree, so a difference that shows up in just one of them
    // points at layout or spacing rather than at a field.
    for (bool pretty : {true, false}) {
        std::string text = write(original, pretty);
        test::LogCapture logs;
        LayoutDef back;
        // This has to be an ASSERT, since the checks below read the loaded tree and would only add
        // noise after a failed load. The streamed text shows what was being read.
        ASSERT_TRUE(back.loadFromString(text)) << text;
        EXPECT_TRUE(logs.empty());
        EXPECT_TRUE(back.isLoaded());
        EXPECT_EQ(back.version(), LayoutDef::kFormatVersion);
        EXPECT_TRUE(back.root() == original) << text;
        // Writing what was read gives the same text again.
        EXPECT_EQ(write(back.root(), pretty), text);
    }
}

TEST(LayoutDefRoundTrip, EveryFiniteFloatReadsBackExactly) {
    // Deterministic spread over the float bit patterns, plus the values that are
    // easy to get wrong: extremes, denormals, integers past 2^24, signed zero.
    std::vector<float> values = {0.1f, 1.f / 3.f, FLT_MAX, -FLT_MAX, FLT_MIN, 1e-45f, 16777216.f, 16777218.f,
                                 33.3f, -0.f, 1e-7f, 123456.79f, 3.4028233e38f};
    // The sequence relies on unsigned arithmetic wrapping modulo 2^32 and starts from a fixed
    // seed, so a failing value turns up again on the next run. The first step takes 12345 to
    // 87628868.
    uint32_t state = 12345u;
    // The loop counts the values kept, not the patterns tried, so the list ends at exactly 50000
    // however many are thrown out.
    while (values.size() < 50000) {
        state = state * 1664525u + 1013904223u;
        uint32_t bits = state;
        float f;
        // Copying the bytes reinterprets the pattern as a float without breaking the aliasing
        // rules, which a pointer cast would do.
        std::memcpy(&f, &bits, sizeof f);
        // Infinities and NaN are dropped because JSON has no way to write them, and a NaN would
        // not compare equal to itself even if it came back intact.
        if (std::isfinite(f)) values.push_back(f);
    }
    LayoutWidgetDef root(WidgetKind::Layout);
    // Two values travel in each child's position, so 50000 values need 25000 children, well under
    // the limit of 100000 widgets. The 0.f below fills the last slot if the list ever has an odd
    // length.
    for (size_t i = 0; i < values.size(); i += 2) {
        LayoutWidgetDef child(WidgetKind::Layout);
        child.position = {values[i], i + 1 < values.size() ? values[i + 1] : 0.f};
        root.children.push_back(child);
    }
    LayoutDef back;
    ASSERT_TRUE(back.loadFromString(write(root, false)));
    // The sizes must match before the loop below indexes both lists with the same i; a shorter
    // result would be read out of bounds.
    ASSERT_EQ(back.root().children.size(), root.children.size());
    size_t wrong = 0;
    for (size_t i = 0; i < root.children.size(); ++i) {
        // The comparison adds 0 or 1, so a broken conversion shows up as one failure with a total
        // instead of thousands of separate messages.
        wrong += back.root().children[i].position != root.children[i].position;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(LayoutDefRoundTrip, LongAndTinyNumbersReadAsTheirValue) {
    // This spells out 1e-331 in plain digits. It lies below the smallest double denormal, about
    // 4.9e-324, so the nearest value is zero. The 7e-325 in the position below is also under half
    // that denormal and rounds to zero, while the long 0.1 differs from 0.1 by far less than a
    // float can show.
    const std::string tiny = "0." + std::string(330, '0') + "1";
    LayoutDef def;
    ASSERT_TRUE(def.loadFromString(doc(R"({"type": "Layout", "rotation": )" + tiny +
                                       R"(, "position": [7e-325, 0.10000000000000000000000000000001]})")));
    EXPECT_EQ(def.root().rotation, 0.f);
    EXPECT_EQ(def.root().position.x, 0.f);
    EXPECT_EQ(def.root().position.y, 0.1f);
}

TEST(LayoutDefRoundTrip, ComparisonSeesEveryFieldThatTheWriterWrites) {
    // Guards the round-trip test above: a field that == ignored would round-trip "for free".
    const LayoutWidgetDef base = everyKindTree();
    using Edit = std::function<void(LayoutWidgetDef&)>;
    // The lambda captures nothing, so it converts to a plain function pointer that the edits can
    // copy. It returns a reference on purpose: handing back a copy would leave the tree unedited
    // and make the comparison below find no difference.
    LayoutWidgetDef& (*button)(LayoutWidgetDef&) = [](LayoutWidgetDef& r) -> LayoutWidgetDef& {
        return r.children[0].children[0];
    };
    // An edit must move its field away from what everyKindTree set, or the two trees stay equal
    // and the check fails. Some change one aspect alone: "backgroundImage" keeps the name
    // map/1024_0.png and turns a file into a frame, and "disabled" does the reverse for
    // levelGrey.png. A field added to the format needs a value in everyKindTree and an entry here.
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"name", [](LayoutWidgetDef& r) { r.name = "Other"; }},
        {"tag", [](LayoutWidgetDef& r) { r.tag = 8; }},
        {"position", [](LayoutWidgetDef& r) { r.position.y = 1.f; }},
        {"anchor", [](LayoutWidgetDef& r) { r.anchor.x = 0.f; }},
        {"size", [](LayoutWidgetDef& r) { r.size.height = 1.f; }},
        {"scaleX", [](LayoutWidgetDef& r) { r.scaleX = 1.f; }},
        {"scaleY", [](LayoutWidgetDef& r) { r.scaleY = 1.f; }},
        {"rotation", [](LayoutWidgetDef& r) { r.rotation = 0.f; }},
        {"visible", [](LayoutWidgetDef& r) { r.visible = true; }},
        {"bright", [](LayoutWidgetDef& r) { r.bright = true; }},
        {"touchEnabled", [](LayoutWidgetDef& r) { r.touchEnabled = false; }},
        {"zOrder", [](LayoutWidgetDef& r) { r.zOrder = 0; }},
        {"backgroundColor", [](LayoutWidgetDef& r) { r.panel.backgroundColor.a = 255; }},
        {"hasBackgroundColor", [](LayoutWidgetDef& r) { r.panel.hasBackgroundColor = false; }},
        {"backgroundImage", [](LayoutWidgetDef& r) { r.panel.backgroundImage = LayoutImage::frame("map/1024_0.png"); }},
        {"clipping", [](LayoutWidgetDef& r) { r.panel.clipping = false; }},
        {"direction", [](LayoutWidgetDef& r) { r.children[0].scroll.direction = ScrollDirection::Vertical; }},
        {"innerSize", [](LayoutWidgetDef& r) { r.children[0].scroll.innerSize.width = 1.f; }},
        {"bounce", [](LayoutWidgetDef& r) { r.children[0].scroll.bounce = false; }},
        {"normal", [=](LayoutWidgetDef& r) { button(r).button.normal.name = "x.png"; }},
        {"pressed", [=](LayoutWidgetDef& r) { button(r).button.pressed = LayoutImage(); }},
        {"disabled", [=](LayoutWidgetDef& r) { button(r).button.disabled = LayoutImage::file("levelGrey.png"); }},
        {"title", [=](LayoutWidgetDef& r) { button(r).button.title.clear(); }},
        {"titleFontSize", [=](LayoutWidgetDef& r) { button(r).button.titleFontSize = 20.f; }},
        {"titleColor", [=](LayoutWidgetDef& r) { button(r).button.titleColor.b = 4; }},
        {"image", [=](LayoutWidgetDef& r) { button(r).children[0].image.name = "y.png"; }},
        {"bar image", [=](LayoutWidgetDef& r) { button(r).children[1].image.name = "y.png"; }},
        {"percent", [=](LayoutWidgetDef& r) { button(r).children[1].bar.percent = 100.f; }},
        {"bar direction", [=](LayoutWidgetDef& r) { button(r).children[1].bar.direction = BarDirection::LeftToRight; }},
        {"text", [=](LayoutWidgetDef& r) { button(r).children[2].atlas.text = "115"; }},
        {"charMap", [=](LayoutWidgetDef& r) { button(r).children[2].atlas.charMap = "Other.png"; }},
        {"itemWidth", [=](LayoutWidgetDef& r) { button(r).children[2].atlas.itemWidth = 23; }},
        {"itemHeight", [=](LayoutWidgetDef& r) { button(r).children[2].atlas.itemHeight = 31; }},
        {"startChar", [=](LayoutWidgetDef& r) { button(r).children[2].atlas.startChar = '0'; }},
        {"kind", [](LayoutWidgetDef& r) { r.children[1].kind = WidgetKind::ScrollView; }},
        {"children", [](LayoutWidgetDef& r) { r.children.pop_back(); }},
    };
    for (const auto& [what, edit] : edits) {
        // Starting again from base keeps the edits apart. If they piled up, the first difference
        // would hide a field that the comparison ignores.
        LayoutWidgetDef changed = base;
        edit(changed);
        EXPECT_FALSE(changed == base) << what;
    }
}

// ---- defaults -----------------------------------------------------------------------

TEST(LayoutDefDefaults, AbsentFieldsTakeTheDocumentedDefaults) {
    // Besides the text and the kind, this holds only the defaults that differ between kinds. The
    // others are expected to be the same for all of them and are written out in the loop.
    struct Case {
        const char* json;
        WidgetKind kind;
        Vec2 anchor;
        bool touchEnabled;
    };
    // Texts carry little beyond what their kind cannot do without. A Button needs normal,
    // ImageView and LoadingBar need image, and a TextAtlas needs charMap and both item sizes;
    // leaving one of these out is an error tested among the bad inputs, not a default.
    const Case cases[] = {
        {R"({"type": "Layout"})", WidgetKind::Layout, {0.f, 0.f}, false},
        {R"({"type": "ScrollView", "size": [720, 960]})", WidgetKind::ScrollView, {0.f, 0.f}, true},
        {R"({"type": "Button", "normal": {"frame": "b.png"}})", WidgetKind::Button, {0.5f, 0.5f}, true},
        {R"({"type": "ImageView", "image": {"file": "i.png"}})", WidgetKind::ImageView, {0.5f, 0.5f}, false},
        {R"({"type": "LoadingBar", "image": {"frame": "p.png"}})", WidgetKind::LoadingBar, {0.5f, 0.5f}, false},
        {R"({"type": "TextAtlas", "charMap": "n.png", "itemWidth": 16, "itemHeight": 25})", WidgetKind::TextAtlas,
         {0.5f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        test::LogCapture logs;
        LayoutDef def;
        ASSERT_TRUE(def.loadFromString(doc(c.json)));
        // Falling back to a default is normal and must stay silent, because the bad-input tests
        // treat a log line as the sign of a refused file.
        EXPECT_TRUE(logs.empty());
        const LayoutWidgetDef& w = def.root();
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.name, "");
        EXPECT_EQ(w.tag, -1);
        EXPECT_EQ(w.position, Vec2(0.f, 0.f));
        EXPECT_EQ(w.anchor, c.anchor);
        EXPECT_EQ(w.scaleX, 1.f);
        EXPECT_EQ(w.scaleY, 1.f);
        EXPECT_EQ(w.rotation, 0.f);
        EXPECT_TRUE(w.visible);
        EXPECT_TRUE(w.bright);
        EXPECT_EQ(w.touchEnabled, c.touchEnabled);
        EXPECT_EQ(w.zOrder, 0);
        EXPECT_TRUE(w.children.empty());
        // A widget built in code starts from the same per-kind defaults.
        LayoutWidgetDef fresh(c.kind);
        EXPECT_EQ(fresh.anchor, w.anchor);
        EXPECT_EQ(fresh.touchEnabled, w.touchEnabled);
    }
}

TEST(LayoutDefDefaults, PerKindFieldsDefaultAsDocumented) {
    LayoutDef def;
    ASSERT_TRUE(def.loadFromString(doc(R"({"type": "Layout", "children": [
        {"type": "ScrollView", "size": [720, 960]},
        {"type": "Button", "normal": {"frame": "b.png"}},
        {"type": "LoadingBar", "image": {"frame": "p.png"}},
        {"type": "TextAtlas", "charMap": "n.png", "itemWidth": 16, "itemHeight": 25}]})")));
    const LayoutWidgetDef& panel = def.root();
    EXPECT_FALSE(panel.panel.hasBackgroundColor);
    EXPECT_TRUE(panel.panel.backgroundImage.empty());
    EXPECT_FALSE(panel.panel.clipping);

    // The indexes used from here on follow the order of the children in the text above, which the
    // reader keeps.
    const LayoutWidgetDef& scroll = panel.children[0];
    EXPECT_EQ(scroll.scroll.direction, ScrollDirection::Vertical);
    EXPECT_EQ(scroll.scroll.innerSize, Size(720.f, 960.f));  // follows the size
    EXPECT_FALSE(scroll.scroll.bounce);

    const LayoutWidgetDef& button = panel.children[1];
    EXPECT_EQ(button.button.normal, LayoutImage::frame("b.png"));
    EXPECT_TRUE(button.button.pressed.empty());
    EXPECT_TRUE(button.button.disabled.empty());
    EXPECT_EQ(button.button.title, "");
    EXPECT_EQ(button.button.titleFontSize, 20.f);
    EXPECT_EQ(button.button.titleColor, Color3B::white());

    const LayoutWidgetDef& bar = panel.children[2];
    EXPECT_EQ(bar.bar.percent, 100.f);
    EXPECT_EQ(bar.bar.direction, BarDirection::LeftToRight);

    const LayoutWidgetDef& label = panel.children[3];
    EXPECT_EQ(label.atlas.text, "");
    EXPECT_EQ(label.atlas.startChar, '0');
}

TEST(LayoutDefDefaults, ColourWithoutAlphaIsOpaque) {
    LayoutDef def;
    ASSERT_TRUE(def.loadFromString(doc(R"({"type": "Layout", "backgroundColor": [1, 2, 3]})")));
    // The text has no separate flag for this. The presence of backgroundColor is what turns
    // hasBackgroundColor on, while a Layout without it keeps false.
    EXPECT_TRUE(def.root().panel.hasBackgroundColor);
    EXPECT_EQ(def.root().panel.backgroundColor, Color4B(1, 2, 3, 255));
}

// Unknown fields are placed at several levels: beside root, in the root widget, in a child and
// inside an image object. Tag, image and the rest must still be read correctly next to them. This
// lets a file with extra fields keep version 1, whereas a higher version number is refused.
TEST(LayoutDefGrowth, UnknownFieldsAreIgnoredWithoutALogLine) {
    test::LogCapture logs;
    LayoutDef def;
    ASSERT_TRUE(def.loadFromString(R"({"version": 1, "generator": {"name": "assetgen", "deep": [[[[{}]]]]},
        "root": {"type": "Layout", "name": "A", "futureFlag": true, "children": [
          {"type": "ImageView", "image": {"file": "i.png", "mipmaps": 2}, "shader": "grey", "tag": 5}]}})"));
    EXPECT_TRUE(logs.empty());
    ASSERT_NE(def.findByTag(5), nullptr);
    EXPECT_EQ(def.findByTag(5)->image, LayoutImage::file("i.png"));
}

// ---- lookups ------------------------------------------------------------------------

TEST(LayoutDefFind, ByNameAndTagSearchDepthFirstInDocumentOrder) {
    LayoutWidgetDef root = named(WidgetKind::Layout, "Root", 100);
    LayoutWidgetDef first = named(WidgetKind::Layout, "First", 1);
    LayoutWidgetDef deep = named(WidgetKind::Layout, "Twin", 2);
    // Both widgets called "Twin" also share tag 2, so zOrder is the mark that tells the tests
    // which of them a lookup returned.
    deep.zOrder = 1;
    LayoutWidgetDef middle = named(WidgetKind::Layout, "Middle", 3);
    middle.children = {deep};
    first.children = {middle};
    LayoutWidgetDef later = named(WidgetKind::Layout, "Twin", 2);
    later.zOrder = 2;
    root.children = {first, later};

    // Round-trip first so the lookups run on a tree that came from text.
    LayoutDef def;
    ASSERT_TRUE(def.loadFromString(write(root)));

    // The deep "Twin" inside the first child comes before its shallower namesake.
    ASSERT_NE(def.findByName("Twin"), nullptr);
    // The order visited is Root, First, Middle, the deep Twin and then the later one. A
    // level-by-level search would reach the later Twin first and give 2 here.
    EXPECT_EQ(def.findByName("Twin")->zOrder, 1);
    ASSERT_NE(def.findByTag(2), nullptr);
    EXPECT_EQ(def.findByTag(2)->zOrder, 1);
    // The widget itself is searched first.
    EXPECT_EQ(def.findByName("Root"), &def.root());
    EXPECT_EQ(def.findByTag(100), &def.root());
    // Searching from a subtree only sees that subtree.
    const LayoutWidgetDef* later2 = &def.root().children[1];
    // A search looks at its starting widget before the children, so a subtree root that matches
    // returns itself.
    EXPECT_EQ(later2->findByName("Twin"), later2);
    EXPECT_EQ(later2->findByName("Middle"), nullptr);
    EXPECT_EQ(def.findByName("Nobody"), nullptr);
    EXPECT_EQ(def.findByTag(42), nullptr);

    // The mutable lookup hands out the widget in the tree.
    def.root().findByName("Middle")->tag = 42;
    // Tag 42 was not found just above, so finding it now shows that the edit went into the stored
    // tree and not into a copy.
    EXPECT_EQ(def.findByTag(42), def.findByName("Middle"));
    // Root, First, Middle and the two Twins make five; the starting widget is included in the
    // count.
    EXPECT_EQ(def.root().countWidgets(), 5u);
}

TEST(LayoutDefFind, LevelMapShapeWrittenThenFound) {
    // The map: root -> "ScrollView_22" -> "Panel_1" -> level buttons 1..114, each with a
    // "LabelAtlas_1" and a progress bar under tag 2.
    LayoutWidgetDef panel = named(WidgetKind::Layout, "Panel_1");
    // The panel is 9000 high inside a view of 1280, and its size is reused below as the scroll
    // view's innerSize, which is what the loaded map is checked against.
    panel.size = {720.f, 9000.f};
    for (int level = 1; level <= 114; ++level) {
        LayoutWidgetDef b = named(WidgetKind::Button, "Button_" + std::to_string(level), level);
        b.button.normal = LayoutImage::frame("levelLocked.png");
        // The remainder spreads the buttons over five columns, from x = 100 to x = 580. Level 19
        // has remainder 4, so it sits at 100 + 4 * 120 = 580 across and 80 * 19 = 1520 up.
        b.position = {100.f + (level % 5) * 120.f, 80.f * level};
        b.size = {96.f, 96.f};
        LayoutWidgetDef label = named(WidgetKind::TextAtlas, "LabelAtlas_1");
        label.atlas.text = std::to_string(level);
        label.atlas.charMap = "LevelNum.png";
        label.atlas.itemWidth = 22;
        label.atlas.itemHeight = 30;
        // The bar has no name and is found by tag 2 alone. That tag repeats under each button and
        // also equals the tag of Button_2, so it is unambiguous only when the search starts from a
        // single button.
        LayoutWidgetDef bar = named(WidgetKind::LoadingBar, "", 2);
        bar.image = LayoutImage::frame("stars.png");
        b.children = {label, bar};
        // The button is copied into the panel here, so its label and bar must already be attached.
        panel.children.push_back(b);
    }
    LayoutWidgetDef scroll = named(WidgetKind::ScrollView, "ScrollView_22");
    scroll.size = {720.f, 1280.f};
    scroll.scroll.innerSize = panel.size;
    scroll.children = {panel};
    LayoutWidgetDef root = named(WidgetKind::Layout, "");
    root.size = {720.f, 1280.f};
    root.children = {scroll};

    // The directory object has to outlive both the save and the load, so it is declared ahead of
    // them in the same scope.
    test::TempDir dir;
    LayoutDef out;
    out.setRoot(root);
    ASSERT_TRUE(out.save(dir.file("NewUI_1.json")));

    LayoutDef map;
    ASSERT_TRUE(map.load(dir.file("NewUI_1.json")));
    const LayoutWidgetDef* view = map.findByName("ScrollView_22");
    ASSERT_NE(view, nullptr);
    const LayoutWidgetDef* panelBack = view->findByName("Panel_1");
    ASSERT_NE(panelBack, nullptr);
    EXPECT_EQ(view->scroll.innerSize.height, 9000.f);
    // Level 2 would not work here. A depth-first search from the panel enters Button_1 first and
    // meets its bar, also tagged 2, before it gets to Button_2. The levels chosen cover the first,
    // the last and one in between.
    for (int level : {1, 19, 114}) {
        const LayoutWidgetDef* b = panelBack->findByTag(level);
        ASSERT_NE(b, nullptr) << level;
        EXPECT_EQ(b->kind, WidgetKind::Button);
        EXPECT_EQ(b->position.y, 80.f * level);
        ASSERT_NE(b->findByName("LabelAtlas_1"), nullptr);
        EXPECT_EQ(b->findByName("LabelAtlas_1")->atlas.text, std::to_string(level));
        ASSERT_NE(b->findByTag(2), nullptr);
        EXPECT_EQ(b->findByTag(2)->kind, WidgetKind::LoadingBar);
    }
    EXPECT_EQ(panelBack->findByTag(115), nullptr);
    // The three are the root, the scroll view and the panel. Each of the 114 levels adds a button,
    // a label and a bar, so the total is 3 + 342 = 345.
    EXPECT_EQ(map.root().countWidgets(), 3u + 114u * 3u);
}

// ---- files --------------------------------------------------------------------------

class LayoutDefFileTest : public ::testing::Test {
protected:
    // The search paths belong to a FileUtils instance shared by the whole process. They are saved
    // before a test and put back afterwards, so a directory added here cannot change which files
    // later tests find.
    void SetUp() override { m_saved = FileUtils::instance().searchPaths(); }
    void TearDown() override { FileUtils::instance().setSearchPaths(m_saved); }
    std::vector<std::string> m_saved;
};

TEST_F(LayoutDefFileTest, HandWrittenFileLoadsThroughTheSearchPaths) {
    FileUtils::instance().addSearchPath(std::string(MEADOW_SOURCE_DIR) + "/tests/fixtures/layout", true);
    test::LogCapture logs;
    LayoutDef def;
    // The bare file name has no directory, so the load succeeds only if the path added above is
    // searched.
    ASSERT_TRUE(def.load("level_button.json"));
    EXPECT_TRUE(logs.empty());
    const LayoutWidgetDef* button = def.findByName("Button_1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->button.pressed, LayoutImage::frame("levelOpen01.png"));
    EXPECT_TRUE(button->touchEnabled);
    ASSERT_NE(def.findByName("ProgressBar_1"), nullptr);
    // The default percent is 100, so 0 must have come from the file. The hidden image below works
    // the same way, since widgets are visible by default.
    EXPECT_EQ(def.findByName("ProgressBar_1")->bar.percent, 0.f);
    ASSERT_NE(def.findByName("Image_1"), nullptr);
    EXPECT_FALSE(def.findByName("Image_1")->visible);
    ASSERT_NE(def.findByName("AtlasLabel_4"), nullptr);
    EXPECT_EQ(def.findByName("AtlasLabel_4")->atlas.itemHeight, 30);
}

TEST_F(LayoutDefFileTest, MissingFileAndUnwritablePathFailWithOneLine) {
    test::LogCapture logs;
    LayoutDef def;
    EXPECT_FALSE(def.load("no_such_layout.json"));
    EXPECT_FALSE(def.isLoaded());
    // Checking the total as well as the match on the name catches a second message, for example if
    // both the file layer and the layout layer reported the same failure.
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("no_such_layout.json"), 1u);

    // The first failure's line is cleared so that the counts below belong to the save alone.
    logs.clear();
    test::TempDir dir;
    LayoutDef out;
    out.setRoot(named(WidgetKind::Layout, "A"));
    // The subdirectory does not exist, and save is expected to fail rather than create it.
    EXPECT_FALSE(out.save(dir.file("missing-dir/NewPass_1.json")));
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("missing-dir/NewPass_1.json"), 1u);
}

// ---- bad input ----------------------------------------------------------------------

struct BadCase {
    const char* what;
    // The text is an owning string because many cases are assembled at run time, one of them from
    // more than 16 million padding characters.
    std::string text;
    const char* logged;  // expected part of the one log line
};

TEST(LayoutDefBadInput, EachFailsWithOneLineNamingTheWidget) {
    const std::string good = write(everyKindTree());
    // root -> "Panel_1" -> the widget under test
    const std::string panel = R"({"type": "Layout", "children": [{"type": "Layout", "name": "Panel_1", "children": [)";
    // The prefix leaves two arrays and two objects open, which "]}]}" closes from the inside out
    // before doc adds the last brace. The argument may hold several children separated by commas:
    // the "unnamed child" case passes two, and its error is in the second, hence #1 in the
    // expected path.
    auto inPanel = [&](const std::string& child) { return doc(panel + child + "]}]}"); };
    // Several inputs sit just past a limit. The tag 2147483648 is 2^31, one more than a signed
    // 32-bit integer holds, and 1e39 fits a double but not a float, whose maximum is about 3.4e38.
    // kMaxDepth + 1 gives 65 nested widgets, and kMaxWidgets children plus their parent give
    // 100001. Paths begin with the fixed word root, then use a child's name, or # and its index
    // when it has no usable name.
    const BadCase cases[] = {
        {"empty text", "", "NewUI_1.json: malformed JSON at byte 0"},
        {"truncated", good.substr(0, good.size() / 2), "malformed JSON"},
        {"truncated at the end", good.substr(0, good.size() - 2), "malformed JSON"},
        {"trailing text", doc(R"({"type": "Layout"})") + " {}", "malformed JSON"},
        {"comment", "// map\n" + doc(R"({"type": "Layout"})"), "malformed JSON"},
        {"invalid UTF-8", doc("{\"type\": \"Layout\", \"name\": \"\xC3\x28\"}"), "malformed JSON"},
        {"NaN literal", doc(R"({"type": "Layout", "rotation": NaN})"), "malformed JSON"},
        {"number too big for a double", doc(R"({"type": "Layout", "rotation": 1e400})"), "malformed JSON"},
        {"top level array", "[1, 2]", "NewUI_1.json: the top level is not an object"},
        {"version missing", R"({"root": {"type": "Layout"}})", "NewUI_1.json: version is missing"},
        {"version a string", R"({"version": "1", "root": {"type": "Layout"}})", "version is not an integer"},
        {"version with fraction", R"({"version": 1.0, "root": {"type": "Layout"}})", "version is not an integer"},
        {"version zero", R"({"version": 0, "root": {"type": "Layout"}})", "version 0 is not valid"},
        {"version from the future", R"({"version": 2, "root": {"type": "Layout"}})", "version 2 is newer"},
        {"root missing", R"({"version": 1})", "NewUI_1.json: root is missing"},
        {"root not an object", R"({"version": 1, "root": []})", "NewUI_1.json: root: widget is not an object"},
        {"type missing", doc(R"({"name": "A"})"), "NewUI_1.json: root: type is missing"},
        {"type a number", doc(R"({"type": 3})"), "root: type is not a string"},
        {"unknown type", inPanel(R"({"type": "Slider", "name": "S"})"),
         "root/Panel_1/S: unknown widget type \"Slider\""},
        {"tag a string", inPanel(R"({"type": "Button", "name": "Button_3", "tag": "3", "normal": {"frame": "b"}})"),
         "NewUI_1.json: root/Panel_1/Button_3: tag is not an integer"},
        {"tag with fraction", doc(R"({"type": "Layout", "tag": 3.5})"), "root: tag is not an integer"},
        {"tag beyond 32 bits", doc(R"({"type": "Layout", "tag": 2147483648})"), "root: tag is not an integer"},
        {"zOrder a bool", doc(R"({"type": "Layout", "zOrder": true})"), "root: zOrder is not an integer"},
        {"unnamed child", inPanel(R"({"type": "Layout"}, {"type": "Layout", "visible": "yes"})"),
         "root/Panel_1/#1: visible is not a bool"},
        {"lone surrogate escape", inPanel(R"({"type": "Layout", "name": "a\udc00"})"),
         "root/Panel_1/#0: name is not valid UTF-8"},
        {"lone surrogate in a frame", doc(R"({"type": "ImageView", "image": {"frame": "\udfff"}})"),
         "root: image: frame is not valid UTF-8"},
        {"name not a string", inPanel(R"({"type": "Layout", "name": 5})"), "root/Panel_1/#0: name is not a string"},
        {"child not an object", inPanel("7"), "root/Panel_1/#0: widget is not an object"},
        {"children not an array", doc(R"({"type": "Layout", "children": {}})"), "root: children is not an array"},
        {"position one number", doc(R"({"type": "Layout", "position": [1]})"), "position is not an array of two"},
        {"position three numbers", doc(R"({"type": "Layout", "position": [1, 2, 3]})"), "position is not an array"},
        {"position of strings", doc(R"({"type": "Layout", "position": ["1", 2]})"), "position is not a number"},
        {"scale beyond a float", doc(R"({"type": "Layout", "scale": [1e39, 1]})"), "root: scale is out of range"},
        {"rotation a string", doc(R"({"type": "Layout", "rotation": "90"})"), "rotation is not a number"},
        {"negative size", doc(R"({"type": "Layout", "size": [-1, 5]})"), "root: size is negative"},
        {"negative height", inPanel(R"({"type": "Layout", "name": "P", "size": [1, -0.5]})"),
         "root/Panel_1/P: size is negative"},
        {"absurd size", doc(R"({"type": "Layout", "size": [1e9, 5]})"), "root: size is not within 0..100000"},
        {"negative inner size", doc(R"({"type": "ScrollView", "innerSize": [5, -1]})"),
         "root: innerSize is negative"},
        {"scroll direction unknown", doc(R"({"type": "ScrollView", "direction": "diagonal"})"),
         "direction is not \"vertical\" or \"horizontal\""},
        {"bounce a number", doc(R"({"type": "ScrollView", "bounce": 1})"), "bounce is not a bool"},
        {"button without normal", doc(R"({"type": "Button"})"), "root: normal is missing"},
        {"image a string", doc(R"({"type": "Button", "normal": "b.png"})"), "normal is not an image object"},
        {"image with both", doc(R"({"type": "Button", "normal": {"frame": "a", "file": "b"}})"),
         "normal needs exactly one of \"frame\" or \"file\""},
        {"image with neither", doc(R"({"type": "Button", "normal": {"frame": "a"}, "pressed": {}})"),
         "pressed needs exactly one"},
        {"image name empty", doc(R"({"type": "ImageView", "image": {"file": ""}})"),
         "image: file is not a non-empty string"},
        {"title a number", doc(R"({"type": "Button", "normal": {"frame": "a"}, "title": 1})"),
         "title is not a string"},
        {"font size zero", doc(R"({"type": "Button", "normal": {"frame": "a"}, "titleFontSize": 0})"),
         "titleFontSize is not within"},
        {"colour part too big", doc(R"({"type": "Layout", "backgroundColor": [300, 0, 0]})"),
         "backgroundColor has a part that is not an integer 0..255"},
        {"colour too short", doc(R"({"type": "Button", "normal": {"frame": "a"}, "titleColor": [1, 2]})"),
         "titleColor is not an array of 3 or 4 integers"},
        {"image view without image", doc(R"({"type": "ImageView"})"), "root: image is missing"},
        {"bar without image", doc(R"({"type": "LoadingBar", "percent": 5})"), "root: image is missing"},
        {"percent over 100", doc(R"({"type": "LoadingBar", "image": {"frame": "p"}, "percent": 150})"),
         "percent is not within 0..100"},
        {"percent negative", doc(R"({"type": "LoadingBar", "image": {"frame": "p"}, "percent": -1})"),
         "percent is not within 0..100"},
        {"bar direction unknown", doc(R"({"type": "LoadingBar", "image": {"frame": "p"}, "direction": "up"})"),
         "direction is not \"leftToRight\" or \"rightToLeft\""},
        {"atlas without charMap", doc(R"({"type": "TextAtlas", "itemWidth": 1, "itemHeight": 1})"),
         "root: charMap is missing"},
        {"atlas without itemWidth", doc(R"({"type": "TextAtlas", "charMap": "n.png", "itemHeight": 1})"),
         "root: itemWidth is missing"},
        {"atlas without itemHeight", doc(R"({"type": "TextAtlas", "charMap": "n.png", "itemWidth": 1})"),
         "root: itemHeight is missing"},
        {"atlas with empty charMap", doc(R"({"type": "TextAtlas", "charMap": "", "itemWidth": 1, "itemHeight": 1})"),
         "root: charMap is missing"},
        {"atlas item width zero", doc(R"({"type": "TextAtlas", "charMap": "n", "itemWidth": 0, "itemHeight": 1})"),
         "itemWidth is not within 1..4096"},
        {"atlas item height huge",
         doc(R"({"type": "TextAtlas", "charMap": "n", "itemWidth": 1, "itemHeight": 100000})"),
         "itemHeight is not within 1..4096"},
        {"atlas start two chars",
         doc(R"({"type": "TextAtlas", "charMap": "n", "itemWidth": 1, "itemHeight": 1, "startChar": "01"})"),
         "startChar is not a one-character string"},
        {"atlas start unprintable",
         doc(R"({"type": "TextAtlas", "charMap": "n", "itemWidth": 1, "itemHeight": 1, "startChar": "\n"})"),
         "startChar is not a printable ASCII character"},
        {"nested too deep", nestedLayouts(LayoutDef::kMaxDepth + 1), "widgets nest deeper than 64 levels"},
        {"nested far too deep", nestedLayouts(100000), "widgets nest deeper than 64 levels"},
        {"too many widgets", manyChildren(LayoutDef::kMaxWidgets), "root: more than 100000 widgets"},
        {"too much text", doc(R"({"type": "Layout", "pad": ")" + std::string(LayoutDef::kMaxTextBytes, ' ') + "\"}"),
         "more than the 16777216 allowed"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutDef def;
        // A good tree is loaded first so that the failing load has something to discard. The log
        // capture starts after it, which leaves only the failing call's output to count.
        ASSERT_TRUE(def.loadFromString(doc(R"({"type": "Layout", "name": "Before"})")));
        test::LogCapture logs;
        EXPECT_FALSE(def.loadFromString(c.text, "NewUI_1.json"));
        // The count is an ASSERT because the next checks read lines()[0], which does not exist if
        // nothing was logged.
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find(c.logged), std::string::npos) << logs.lines()[0];
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. The second argument of loadFromString supplies the file name in it.
        EXPECT_EQ(logs.lines()[0].rfind("layout NewUI_1.json: ", 0), 0u) << logs.lines()[0];
        // A failed load leaves nothing of the old or the new tree behind.
        EXPECT_FALSE(def.isLoaded());
        EXPECT_EQ(def.findByName("Before"), nullptr);
        // The root stays accessible after a failure and must be an empty widget, so a caller that
        // skips the return value does not walk half a tree.
        EXPECT_TRUE(def.root().children.empty());
    }
}

TEST(LayoutDefBadInput, OddNamesStayOnOneShortLogLine) {
    const std::string longName(500, 'N');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {doc(R"({"type": "Layout", "children": [{"type": "Layout", "name": "a\nb\u0000c", "tag": "x"}]})"),
         "root/a?b?c: tag is not an integer"},
        {doc(R"({"type": "Layout", "children": [{"type": "Layout", "name": ")" + longName + R"(", "tag": "x"}]})"),
         "root/" + std::string(64, 'N') + "...: tag is not an integer"},
        {doc(R"({"type": "Text\r\nArea"})"), "root: unknown widget type \"Text??Area\""},
    };
    for (const auto& [text, logged] : cases) {
        test::LogCapture logs;
        LayoutDef def;
        EXPECT_FALSE(def.loadFromString(text));
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find(logged), std::string::npos) << logs.lines()[0];
        // One message must stay one line, since a name containing a line break could otherwise
        // look like a separate log entry.
        EXPECT_EQ(logs.lines()[0].find('\n'), std::string::npos);
    }
}

TEST(LayoutDefBadInput, LimitsThemselvesAreAllowed) {
    test::LogCapture logs;
    // The same object is loaded several times, and a load replaces the previous tree, so the
    // counts below cover the latest text alone.
    LayoutDef def;
    EXPECT_TRUE(def.loadFromString(nestedLayouts(LayoutDef::kMaxDepth)));
    EXPECT_EQ(def.root().countWidgets(), static_cast<size_t>(LayoutDef::kMaxDepth));
    // One child fewer than the limit, plus the parent, makes exactly kMaxWidgets. This is the
    // accepted neighbour of the "too many widgets" case above.
    EXPECT_TRUE(def.loadFromString(manyChildren(LayoutDef::kMaxWidgets - 1)));
    EXPECT_EQ(def.root().countWidgets(), LayoutDef::kMaxWidgets);
    // Both ends of the 0..100000 range for a size are included, so this text tests the two bounds
    // at once.
    EXPECT_TRUE(def.loadFromString(doc(R"({"type": "Layout", "size": [100000, 0]})")));
    EXPECT_TRUE(logs.empty());
}

TEST(LayoutDefBadInput, DeepJsonInsideAnIgnoredFieldCannotExhaustTheStack) {
    // The widget depth limit of 64 does not apply here, because these arrays are not widgets. A
    // parser that recursed once per bracket would need a million stack frames, even though the
    // field is ignored afterwards.
    const size_t depth = 1000000;
    std::string deep(depth, '[');
    deep += std::string(depth, ']');
    // One capture covers both loads. The check after the first shows that it is still empty, so
    // the single line counted at the end belongs to the second.
    test::LogCapture logs;
    LayoutDef def;
    EXPECT_TRUE(def.loadFromString(doc(R"({"type": "Layout", "junk": )" + deep + "}")));
    EXPECT_TRUE(logs.empty());
    // The same depth left open is a malformed file, not a crash.
    EXPECT_FALSE(def.loadFromString(doc(R"({"type": "Layout", "junk": )" + std::string(depth, '[') + "}")));
    EXPECT_EQ(logs.count("malformed JSON"), 1u);
}

// ---- the writer refuses what the reader would refuse -----------------------------------

TEST(LayoutDefWriter, RefusesTreesTheReaderWouldRefuse) {
    using Edit = std::function<void(LayoutWidgetDef&)>;
    // The indexes lead through ScrollView_22 and Button_3 to LabelAtlas_1, the button's third
    // child. The reference return type makes the edits land in the tree passed in.
    auto atlas = [](LayoutWidgetDef& r) -> LayoutWidgetDef& { return r.children[0].children[0].children[2]; };
    // An entry damages one thing in a tree that is otherwise valid and names a part of the
    // expected message. The paths follow the reader's form: the top widget is called "Root", yet
    // its path starts with the fixed word root, as in root/ScrollView_22/Button_3.
    const std::vector<std::tuple<const char*, Edit, const char*>> cases = {
        {"negative size", [](LayoutWidgetDef& r) { r.children[0].size.width = -1.f; },
         "root/ScrollView_22: size is negative"},
        {"position not finite", [](LayoutWidgetDef& r) { r.position.x = std::nanf(""); }, "root: position"},
        {"rotation infinite", [](LayoutWidgetDef& r) { r.rotation = INFINITY; }, "rotation is not finite"},
        {"button without normal", [](LayoutWidgetDef& r) { r.children[0].children[0].button.normal = LayoutImage(); },
         "root/ScrollView_22/Button_3: normal is missing"},
        {"frame with empty name", [](LayoutWidgetDef& r) { r.panel.backgroundImage = LayoutImage::frame(""); },
         "backgroundImage has an empty name"},
        {"percent over 100", [](LayoutWidgetDef& r) { r.children[0].children[0].children[1].bar.percent = 101.f; },
         "ProgressBar_1: percent"},
        {"item width zero", [=](LayoutWidgetDef& r) { atlas(r).atlas.itemWidth = 0; }, "LabelAtlas_1: itemWidth"},
        {"start char unprintable", [=](LayoutWidgetDef& r) { atlas(r).atlas.startChar = '\n'; }, "startChar"},
        {"name not UTF-8", [=](LayoutWidgetDef& r) { atlas(r).name = "\xFF"; }, "name is not valid UTF-8"},
        {"text not UTF-8", [=](LayoutWidgetDef& r) { atlas(r).atlas.text = "1\xC3"; }, "text is not valid UTF-8"},
        {"too deep",
         [](LayoutWidgetDef& r) {
             LayoutWidgetDef chain(WidgetKind::Layout);
             // The chain starts as one widget and the loop wraps it 63 times, which makes 64
             // levels. That alone would be allowed; hanging it under the root makes 65.
             for (int i = 1; i < LayoutDef::kMaxDepth; ++i) {
                 LayoutWidgetDef parent(WidgetKind::Layout);
                 // The finished part is moved into its new parent, and the parent then becomes the
                 // chain. Moving avoids copying the whole chain again at each level.
                 parent.children.push_back(std::move(chain));
                 chain = std::move(parent);
             }
             r.children.push_back(std::move(chain));  // root + 64 levels below it
         },
         "widgets nest deeper than 64 levels"},
        {"too many", [](LayoutWidgetDef& r) { r.children.resize(LayoutDef::kMaxWidgets); }, "more than 100000 widgets"},
    };
    for (const auto& [what, edit, logged] : cases) {
        SCOPED_TRACE(what);
        // A new tree is built for each case, so one edit cannot cause the refusal expected from
        // the next.
        LayoutWidgetDef tree = everyKindTree();
        edit(tree);
        LayoutDef def;
        def.setRoot(tree);
        test::LogCapture logs;
        // The text starts out non-empty so that the check below can tell whether a refused write
        // clears it. A caller that ignores the result then cannot take old content for new output.
        std::string text = "stale";
        EXPECT_FALSE(def.toJson(text));
        EXPECT_TRUE(text.empty());
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find(logged), std::string::npos) << logs.lines()[0];
        // The writer has no file name to report here, so its lines start with this fixed prefix
        // where the reader's start with the name of the source.
        EXPECT_EQ(logs.lines()[0].rfind("layout writer: ", 0), 0u) << logs.lines()[0];
    }
}

TEST(LayoutDefWriter, StringsWithControlCharactersAndNulRoundTrip) {
    // The length has to be given because the literal contains a NUL, at which the plain
    // constructor would stop after "a". The literal has eight characters, so 9 takes in its
    // terminating NUL as well, and the name has one NUL inside and another at the end.
    LayoutWidgetDef root = named(WidgetKind::Layout, std::string("a\0b\t\"\\/\x01", 9));
    LayoutDef back;
    ASSERT_TRUE(back.loadFromString(write(root)));
    EXPECT_EQ(back.root().name, root.name);
}
