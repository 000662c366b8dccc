#include "LayoutCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include <rapidjson/document.h>

#include "SceneQueries.h"
#include "engine/DrawNode.h"
#include "engine/Log.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace layout {
namespace {

// Smaller pictures are icons and badges that a text may sit beside.
constexpr float kMinPanelWidth = 96, kMinPanelHeight = 44;
// Texts on one line closer than this share of their height read as one.
constexpr float kRunTogetherGap = 0.25f;
// A colour layer at least this opaque dims what lies under it.
constexpr uint8_t kVeilOpacity = 40;
// The game's font (DejaVu Sans) draws capitals and digits this share of its size high.
constexpr float kCapShare = 0.73f;
// A painted text is seen where this share of its box shows its picture.
constexpr float kPaintedSeenShare = 0.5f;
// A painted text seen, on its picture's own ground, but with less than this
// share of its box showing: a button or a badge in front cuts into its words.
constexpr float kPaintedWholeShare = 0.97f;

// One text of the scene and what the check learns about it.
struct Text {
    Node* node = nullptr;          // the label, or the layout's atlas text widget
    LabelAtlas* atlas = nullptr;   // the number label that draws it, if any
    Label* label = nullptr;        // the text label, if it is one
    AffineTransform world;         // the drawing label's node-to-world transform
    std::string shown;
    Rect ink;                      // world; empty size when nothing is drawn
    std::vector<size_t> pixels;    // picture pixels covered by ink
    bool hidden = false;           // drawn over by something else, or clipped away
    bool veiled = false;           // behind a dimming layer: it is meant to recede
    size_t order = 0;              // place in the drawing order
    float height = 0;              // its capitals and digits, world points
};

// A picture with texts painted into it, and where it stands in the drawing order.
struct PaintedPicture {
    Node* node = nullptr;
    const std::vector<PaintedText>* texts = nullptr;
    std::string name;
    size_t order = 0;
};

// How much a transform scales upright lengths.
float scaleY(const AffineTransform& t) { return std::sqrt(t.c * t.c + t.d * t.d); }

std::string points(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

float luminance(const Color4B& c) {
    auto lin = [](uint8_t v) {
        const float s = v / 255.f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

using nodes::visibleInTree;

Rect unite(const Rect& a, const Rect& b) {
    if (a.size.width <= 0 || a.size.height <= 0) return b;
    if (b.size.width <= 0 || b.size.height <= 0) return a;
    const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool empty(const Rect& r) { return !(r.size.width > 0 && r.size.height > 0); }

float area(const Rect& r) { return empty(r) ? 0.f : r.size.width * r.size.height; }

// How far `inner` reaches past `outer` (0 when inside), the worst side.
float overhang(const Rect& inner, const Rect& outer) {
    return std::max({outer.minX() - inner.minX(), inner.maxX() - outer.maxX(), outer.minY() - inner.minY(),
                     inner.maxY() - outer.maxY(), 0.f});
}

std::string describe(const Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f x %.0f)", r.minX(), r.minY(), r.size.width, r.size.height);
    return text;
}

// Alpha of an atlas texel, 0..255.
uint8_t alphaAt(const Texture2D& t, int x, int y) {
    if (x < 0 || y < 0 || x >= t.getPixelsWide() || y >= t.getPixelsHigh()) return 0;
    const std::vector<uint8_t>& d = t.getData();
    const size_t i = static_cast<size_t>(y) * t.getPixelsWide() + x;
    if (t.getPixelFormat() == PixelFormat::RGBA4444) {
        const size_t k = i * 2;
        if (k + 1 >= d.size()) return 0;
        const uint16_t v = static_cast<uint16_t>(d[k] | (d[k + 1] << 8));
        return static_cast<uint8_t>((v & 0xf) * 17);
    }
    const size_t k = i * 4 + 3;
    return k < d.size() ? d[k] : 0;
}

// A number label's ink: the inked part of each glyph cell, in the label's own space.
Rect atlasInkLocal(const LabelAtlas& l) {
    const Texture2D* t = l.getTexture();
    Rect ink;
    if (!t) return ink;
    const std::string& s = l.getString();
    const float h = static_cast<float>(l.getItemHeight());
    for (size_t i = 0; i < s.size(); ++i) {
        Rect cell;
        if (!l.glyphRect(s[i], &cell)) continue;
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        for (int y = static_cast<int>(cell.minY()); y < static_cast<int>(cell.maxY()); ++y)
            for (int x = static_cast<int>(cell.minX()); x < static_cast<int>(cell.maxX()); ++x)
                if (alphaAt(*t, x, y) > 40) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 < 0) continue;
        // Texels from the cell's top-left corner; the label's space has y up.
        const float lx = static_cast<float>(i) * l.getItemWidth() + (x0 - cell.minX());
        const float ly = h - (y1 + 1 - cell.minY());
        ink = unite(ink, Rect(lx, ly, static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1)));
    }
    return ink;
}

// The height of the tallest digit or letter the number label draws, in its own space.
float atlasGlyphHeight(const LabelAtlas& l) {
    const Texture2D* t = l.getTexture();
    if (!t) return 0;
    int tallest = 0;
    for (char c : l.getString()) {
        if (!std::isalnum(static_cast<unsigned char>(c))) continue;  // a sign or a colon is no digit
        Rect cell;
        if (!l.glyphRect(c, &cell)) continue;
        int y0 = 1 << 30, y1 = -1;
        for (int y = static_cast<int>(cell.minY()); y < static_cast<int>(cell.maxY()); ++y)
            for (int x = static_cast<int>(cell.minX()); x < static_cast<int>(cell.maxX()); ++x)
                if (alphaAt(*t, x, y) > 40) {
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                    break;
                }
        if (y1 >= y0) tallest = std::max(tallest, y1 - y0 + 1);
    }
    return static_cast<float>(tallest);
}

// Whether the atlas label draws solid ink at a point of its own space.
bool atlasInkAt(const LabelAtlas& l, const Vec2& p) {
    const Texture2D* t = l.getTexture();
    if (!t || p.x < 0 || p.y < 0 || p.y >= l.getItemHeight()) return false;
    const size_t i = static_cast<size_t>(p.x / l.getItemWidth());
    if (i >= l.getString().size()) return false;
    Rect cell;
    if (!l.glyphRect(l.getString()[i], &cell)) return false;
    const float fx = p.x - static_cast<float>(i) * l.getItemWidth();
    const float fy = static_cast<float>(l.getItemHeight()) - p.y;
    return alphaAt(*t, static_cast<int>(cell.minX() + fx), static_cast<int>(cell.minY() + fy)) >= 160;
}

// The box a picture node covers in the world, or an empty one when it shows no picture.
Rect pictureBox(Node* n) {
    Size s;
    if (auto* item = dynamic_cast<MenuItemSprite*>(n)) {
        // A widened touch area is not the button: its image is.
        if (Node* img = item->getNormalImage()) {
            s = img->getContentSize();
            return img->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
        }
        return Rect();
    }
    if (auto* sprite = dynamic_cast<Sprite*>(n)) {
        if (!sprite->getTexture()) return Rect();
    } else if (auto* w = dynamic_cast<ui::Widget*>(n)) {
        if (w->getDisplayName().empty() || dynamic_cast<ui::TextAtlas*>(w)) return Rect();
    } else {
        return Rect();
    }
    s = n->getContentSize();
    return n->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

// The part of the world a text may show in: clipping layouts (a scroll view)
// among its ancestors cut it down.
Rect clipOf(const Node* n, const Rect& screen) {
    Rect clip = screen;
    for (const Node* p = n->getParent(); p; p = p->getParent()) {
        auto* layout = dynamic_cast<const ui::Layout*>(p);
        if (!layout || !layout->isClippingEnabled()) continue;
        const Size s = p->getContentSize();
        const Rect r = p->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
        const float x0 = std::max(clip.minX(), r.minX()), y0 = std::max(clip.minY(), r.minY());
        const float x1 = std::min(clip.maxX(), r.maxX()), y1 = std::min(clip.maxY(), r.maxY());
        clip = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    return clip;
}

// The panel a text sits on: the nearest ancestor picture that can hold it.
bool panelOf(const Text& t, Rect* panel, std::string* name) {
    for (Node* n = t.node->getParent(); n; n = n->getParent()) {
        const Rect box = pictureBox(n);
        if (empty(box)) continue;
        if (box.size.width < kMinPanelWidth || box.size.height < kMinPanelHeight || area(box) < 4 * area(t.ink) ||
            box.size.width < t.ink.size.width || box.size.height < t.ink.size.height)
            continue;
        *panel = box;
        if (auto* s = dynamic_cast<Sprite*>(n)) *name = s->getDisplayName();
        else if (auto* w = dynamic_cast<ui::Widget*>(n)) *name = w->getDisplayName();
        else if (auto* item = dynamic_cast<MenuItemSprite*>(n)) {
            auto* img = dynamic_cast<Sprite*>(item->getNormalImage());
            *name = img ? img->getDisplayName() : "a button";
        }
        return true;
    }
    return false;
}

// A colour layer that dims what was drawn before it, and where it reaches.
struct Veil {
    size_t order;
    Rect box;
    const ClippingNode* clip;  // the stencil that cuts holes into it, if any
};

std::vector<Text> collectTexts(Node* root, std::vector<Veil>& veils, const PaintedTexts* painted,
                               std::vector<PaintedPicture>& pictures) {
    std::vector<Text> texts;
    size_t order = 0;
    root->walkInDrawOrder(
        [&](Node* n) {
            ++order;
            if (!visibleInTree(n) || n->getOpacity() == 0) return;
            if (auto* sprite = dynamic_cast<Sprite*>(n); sprite && painted && sprite->getTexture()) {
                auto it = painted->find(sprite->getDisplayName());
                if (it != painted->end()) pictures.push_back({n, &it->second, it->first, order});
            }
            if (dynamic_cast<LayerColor*>(n) && n->getOpacity() >= kVeilOpacity) {
                const ClippingNode* clip = nullptr;
                for (Node* p = n->getParent(); p && !clip; p = p->getParent()) clip = dynamic_cast<ClippingNode*>(p);
                const Size s = n->getContentSize();
                veils.push_back({order, n->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height)), clip});
                return;
            }
            Text t;
            t.node = n;
            t.order = order;
            if (auto* w = dynamic_cast<ui::TextAtlas*>(n)) {
                t.atlas = w->getLabel();
                if (!t.atlas) return;
                t.world = n->getNodeToWorldTransform() * t.atlas->getNodeToParentTransform();
            } else if (auto* a = dynamic_cast<LabelAtlas*>(n)) {
                t.atlas = a;
                t.world = n->getNodeToWorldTransform();
            } else if (auto* l = dynamic_cast<Label*>(n)) {
                if (l->getTextColor().a == 0) return;
                t.label = l;
                t.world = n->getNodeToWorldTransform();
            } else {
                return;
            }
            t.shown = t.atlas ? t.atlas->getString() : t.label->getString();
            if (t.shown.find_first_not_of(" \n") == std::string::npos) return;
            t.height = t.atlas ? atlasGlyphHeight(*t.atlas) * scaleY(t.world)
                               : t.label->getFontSize() * kCapShare * scaleY(t.world);
            texts.push_back(t);
        },
        true);
    return texts;
}

// Picture pixel (x, y) to world coordinates (its centre).
Vec2 pixelToWorld(const Letterbox& box, int x, int y) {
    return Vec2((x + 0.5f - box.offsetX) / box.scale, box.visible.height - (y + 0.5f - box.offsetY) / box.scale);
}

// Picture pixels whose centres lie in a world rectangle, clamped to the picture.
template <class Fn>
void forPixelsIn(const Letterbox& box, const Image& img, const Rect& world, Fn fn) {
    const Vec2 a = box.worldToPixel(Vec2(world.minX(), world.maxY()));
    const Vec2 b = box.worldToPixel(Vec2(world.maxX(), world.minY()));
    const int x0 = std::max(0, static_cast<int>(std::floor(a.x))), y0 = std::max(0, static_cast<int>(std::floor(a.y)));
    const int x1 = std::min(img.width(), static_cast<int>(std::ceil(b.x)));
    const int y1 = std::min(img.height(), static_cast<int>(std::ceil(b.y)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) fn(x, y);
}

void atlasInk(Text& t, const Letterbox& box, const Image& img) {
    const Rect local = atlasInkLocal(*t.atlas);
    if (empty(local)) return;
    t.ink = t.world.applyToRect(local);
    const AffineTransform back = t.world.inverse();
    forPixelsIn(box, img, t.ink, [&](int x, int y) {
        if (atlasInkAt(*t.atlas, back.apply(pixelToWorld(box, x, y))))
            t.pixels.push_back(static_cast<size_t>(y) * img.width() + x);
    });
}

// Text labels: the pixels that change when all of them go from white to black.
void labelInk(Text& t, const Letterbox& box, const Image& white, const Image& black) {
    const Size s = t.label->getContentSize();
    const Rect content = t.world.applyToRect(Rect(-2, -2, s.width + 4, s.height + 4));
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    forPixelsIn(box, white, content, [&](int x, int y) {
        const Color4B w = white.pixelAt(x, y), b = black.pixelAt(x, y);
        const int d = (w.r - b.r) + (w.g - b.g) + (w.b - b.b);
        if (d < 3 * 160) return;
        t.pixels.push_back(static_cast<size_t>(y) * white.width() + x);
        const Vec2 p = pixelToWorld(box, x, y);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    });
    if (t.pixels.empty()) return;
    const float half = 0.5f / box.scale;
    t.ink = Rect(x0 - half, y0 - half, x1 - x0 + 2 * half, y1 - y0 + 2 * half);
    // The picture ends at the screen's edge: ink that reaches it goes on as far
    // as the text's own box does.
    const float edge = 1.5f / box.scale, w = box.visible.width, h = box.visible.height;
    Rect& r = t.ink;
    const Rect full = t.world.applyToRect(Rect(0, 0, s.width, s.height));
    float nx0 = r.minX(), ny0 = r.minY(), nx1 = r.maxX(), ny1 = r.maxY();
    if (nx0 <= edge && full.minX() < nx0) nx0 = full.minX();
    if (ny0 <= edge && full.minY() < ny0) ny0 = full.minY();
    if (nx1 >= w - edge && full.maxX() > nx1) nx1 = full.maxX();
    if (ny1 >= h - edge && full.maxY() > ny1) ny1 = full.maxY();
    r = Rect(nx0, ny0, nx1 - nx0, ny1 - ny0);
}

}  // namespace

float contrastRatio(const Color4B& a, const Color4B& b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

bool readPaintedTexts(const std::string& json, PaintedTexts* out) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        log("layout: the table of painted texts is not a JSON object");
        return false;
    }
    PaintedTexts table;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (!it->value.IsArray()) {
            log("layout: the painted texts of %s are not a list", it->name.GetString());
            return false;
        }
        std::vector<PaintedText>& list = table[it->name.GetString()];
        for (const auto& e : it->value.GetArray()) {
            const char* keys[] = {"x", "y", "w", "h", "cap", "contrast"};
            bool ok = e.IsObject() && e.HasMember("text") && e["text"].IsString();
            for (const char* k : keys) ok = ok && e.HasMember(k) && e[k].IsNumber();
            if (!ok) {
                log("layout: a painted text of %s lacks its text, box, height or contrast", it->name.GetString());
                return false;
            }
            PaintedText t;
            t.text = e["text"].GetString();
            t.box = Rect(e["x"].GetFloat(), e["y"].GetFloat(), e["w"].GetFloat(), e["h"].GetFloat());
            t.capHeight = e["cap"].GetFloat();
            t.contrast = e["contrast"].GetFloat();
            list.push_back(t);
        }
    }
    *out = std::move(table);
    return true;
}

std::vector<Fault> check(Node* root, const Letterbox& box, const Draw& draw, const PaintedTexts* painted) {
    std::vector<Fault> faults;
    if (!root || !(box.scale > 0)) return faults;
    std::vector<Veil> veils;
    std::vector<PaintedPicture> pictures;
    std::vector<Text> texts = collectTexts(root, veils, painted, pictures);
    std::vector<std::pair<std::string, Rect>> paintedSeen;  // painted texts the player sees, world ink
    if (texts.empty() && pictures.empty()) return faults;

    Image shown, bare, white, black, dark;
    if (!draw(shown)) return {{"", "the screen could not be drawn"}};
    const Rect screen(0, 0, box.visible.width, box.visible.height);
    auto veiledAt = [&](size_t order, const Vec2& p) {
        for (const Veil& v : veils)
            if (v.order > order && v.box.containsPoint(p) && (!v.clip || v.clip->isPointVisible(p))) return true;
        return false;
    };
    // Painted texts: seen where hiding their picture (alone: another may cover it)
    // changes what is drawn.
    for (const PaintedPicture& p : pictures) {
        p.node->setVisible(false);
        Image unpainted;
        const bool drew = draw(unpainted);
        p.node->setVisible(true);
        if (!drew) return {{"", "the screen could not be drawn"}};
        const AffineTransform world = p.node->getNodeToWorldTransform();
        const float h = p.node->getContentSize().height;
        // The picture drawn black, once a text of it may be covered: what stays
        // as shown then is what stands in front (hidden, a look-alike behind it
        // would pass for the picture itself).
        Image blackened;
        bool drewBlackened = false;
        auto coveredShare = [&](const Rect& ink) {
            if (!drewBlackened) {
                const Color3B tint = p.node->getColor();
                p.node->setColor(Color3B(0, 0, 0));
                drewBlackened = draw(blackened);
                p.node->setColor(tint);
                if (!drewBlackened) return 0.f;
            }
            size_t all = 0, same = 0;
            forPixelsIn(box, shown, ink, [&](int x, int y) {
                ++all;
                const Color4B a = shown.pixelAt(x, y), b = blackened.pixelAt(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 6) ++same;
            });
            return all ? static_cast<float>(same) / all : 0.f;
        };
        for (const PaintedText& t : *p.texts) {
            const Rect ink = world.applyToRect(Rect(t.box.minX(), h - t.box.maxY(), t.box.size.width, t.box.size.height));
            if (empty(ink) || !ink.intersectsRect(screen)) continue;
            size_t all = 0, seen = 0;
            forPixelsIn(box, shown, ink, [&](int x, int y) {
                ++all;
                const Color4B a = shown.pixelAt(x, y), b = unpainted.pixelAt(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6) ++seen;
            });
            if (all == 0 || seen < kPaintedSeenShare * all || veiledAt(p.order, Vec2(ink.midX(), ink.midY())))
                continue;
            paintedSeen.push_back({t.text, ink});
            const std::string where = " (painted on \"" + p.name + "\") at " + describe(ink);
            // Where the words stand on their picture's own ground (not on a
            // see-through part), every pixel of their box is the picture's.
            if (t.contrast > 0 && seen < kPaintedWholeShare * all && coveredShare(ink) > 1.f - kPaintedWholeShare)
                faults.push_back({t.text, "is partly covered by a picture in front of it" + where});
            const float cap = t.capHeight * scaleY(world);
            if (cap < kMinTextHeight)
                faults.push_back({t.text, "is too small to read: capitals " + points(cap) + " points high, " +
                                              points(kMinTextHeight) + " wanted" + where});
            const float need = cap >= kLargeTextHeight ? kMinContrastLarge : kMinContrastSmall;
            if (t.contrast > 0 && t.contrast < need)
                faults.push_back({t.text, "does not stand out from the picture under it: contrast " +
                                              points(t.contrast) + ":1, " + points(need) + ":1 wanted" + where});
        }
    }
    if (texts.empty()) return faults;
    // The picture under the texts: the same scene without them.
    for (Text& t : texts) t.node->setVisible(false);
    const bool drewBare = draw(bare);
    for (Text& t : texts) t.node->setVisible(true);
    // Text labels' ink, whatever their colour and background.
    std::vector<Color4B> colours;
    for (Text& t : texts)
        if (t.label) colours.push_back(t.label->getTextColor());
    bool drewInk = true;
    if (!colours.empty()) {
        for (Text& t : texts)
            if (t.label) t.label->setTextColor(Color4B(255, 255, 255, 255));
        drewInk = draw(white);
        for (Text& t : texts)
            if (t.label) t.label->setTextColor(Color4B(0, 0, 0, 255));
        drewInk = draw(black) && drewInk;
        size_t k = 0;
        for (Text& t : texts)
            if (t.label) t.label->setTextColor(colours[k++]);
    }
    // Number labels tinted black: ink that changes neither with its tint nor
    // without the text is drawn over by something else.
    std::vector<Color3B> tints;
    for (Text& t : texts)
        if (t.atlas) {
            tints.push_back(t.node->getColor());
            t.node->setColor(Color3B(0, 0, 0));
        }
    if (!tints.empty()) {
        drewInk = draw(dark) && drewInk;
        size_t k = 0;
        for (Text& t : texts)
            if (t.atlas) t.node->setColor(tints[k++]);
    }
    if (!drewBare || !drewInk) return {{"", "the screen could not be drawn"}};
    auto same = [](const Color4B& a, const Color4B& b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };

    auto labelBox = [](const Text& t) {
        const Size s = t.label->getContentSize();
        return t.world.applyToRect(Rect(-2, -2, s.width + 4, s.height + 4));
    };
    for (Text& t : texts) {
        if (t.atlas) {
            atlasInk(t, box, shown);
            continue;
        }
        // Where another text lies in its box the scene-wide pictures would lend
        // it that text's ink (or one drawn over it its own): it is drawn alone.
        bool crowded = false;
        for (const Text& o : texts)
            if (&o != &t && o.label && labelBox(o).intersectsRect(labelBox(t))) crowded = true;
        if (!crowded) {
            labelInk(t, box, white, black);
            continue;
        }
        Image aloneWhite, aloneBlack;
        const Color4B colour = t.label->getTextColor();
        for (Text& o : texts) o.node->setVisible(&o == &t);
        t.label->setTextColor(Color4B(255, 255, 255, 255));
        bool drew = draw(aloneWhite);
        t.label->setTextColor(Color4B(0, 0, 0, 255));
        drew = draw(aloneBlack) && drew;
        t.label->setTextColor(colour);
        for (Text& o : texts) o.node->setVisible(true);
        if (!drew) return {{"", "the screen could not be drawn"}};
        labelInk(t, box, aloneWhite, aloneBlack);
    }
    // Which of a number label's ink the player sees: what changes with its tint
    // or without it. Where another text's ink lies over it the scene-wide
    // pictures cannot tell them apart, so it is drawn alone for that.
    auto seenInk = [&](Text& t, const Image& with, const Image& without, const Image& tinted) {
        std::vector<size_t> seen;
        for (size_t i : t.pixels) {
            const int x = static_cast<int>(i % with.width()), y = static_cast<int>(i / with.width());
            if (!same(with.pixelAt(x, y), without.pixelAt(x, y)) || !same(with.pixelAt(x, y), tinted.pixelAt(x, y)))
                seen.push_back(i);
        }
        // Mostly drawn over: the player does not see it (a panel in front of it).
        t.hidden = seen.size() * 10 < t.pixels.size();
        t.pixels.swap(seen);
    };
    for (Text& t : texts) {
        if (!t.atlas || empty(t.ink)) continue;
        bool crowded = false;
        for (const Text& o : texts)
            if (&o != &t && !empty(o.ink) && o.ink.intersectsRect(t.ink)) crowded = true;
        if (!crowded) {
            seenInk(t, shown, bare, dark);
            continue;
        }
        Image alone, aloneDark;
        for (Text& o : texts) o.node->setVisible(&o == &t);
        const Color3B tint = t.node->getColor();
        bool drew = draw(alone);
        t.node->setColor(Color3B(0, 0, 0));
        drew = draw(aloneDark) && drew;
        t.node->setColor(tint);
        for (Text& o : texts) o.node->setVisible(true);
        if (!drew) return {{"", "the screen could not be drawn"}};
        seenInk(t, alone, bare, aloneDark);
    }
    for (Text& t : texts) {
        if (empty(t.ink)) {
            t.hidden = true;
            continue;
        }
        // Wholly off the screen or outside its scroll view: waiting to slide in, or scrolled away.
        const Rect clip = clipOf(t.node, screen);
        if (empty(clip) || !t.ink.intersectsRect(clip) ||
            std::min(t.ink.maxX(), clip.maxX()) - std::max(t.ink.minX(), clip.minX()) <= kEdgeTolerance ||
            std::min(t.ink.maxY(), clip.maxY()) - std::max(t.ink.minY(), clip.minY()) <= kEdgeTolerance)
            t.hidden = true;
        t.veiled = veiledAt(t.order, Vec2(t.ink.midX(), t.ink.midY()));
    }

    for (const Text& t : texts) {
        if (t.hidden) continue;
        const std::string where = " at " + describe(t.ink);
        // A scroll view cuts its texts at its edge as it scrolls: that is no fault.
        bool inScrollView = false;
        for (const Node* p = t.node->getParent(); p && !inScrollView; p = p->getParent())
            inScrollView = dynamic_cast<const ui::ScrollView*>(p) != nullptr;
        const Rect clip = clipOf(t.node, screen);
        const bool scrolled = (inScrollView || clip != screen) && overhang(t.ink, clip) > kEdgeTolerance;
        if (!scrolled && overhang(t.ink, screen) > kEdgeTolerance) faults.push_back({t.shown, "leaves the screen" + where});
        Rect panel;
        std::string name;
        if (panelOf(t, &panel, &name) && overhang(t.ink, panel) > kEdgeTolerance)
            faults.push_back({t.shown, "leaves its panel \"" + name + "\" " + describe(panel) + where});
        if (t.veiled) continue;  // receding behind a dialog: not for reading now
        if (t.height > 0 && t.height < kMinTextHeight)
            faults.push_back({t.shown, "is too small to read: capitals and digits " + points(t.height) +
                                           " points high, " + points(kMinTextHeight) + " wanted" + where});
        // Contrast, ink pixel by ink pixel.
        if (!t.pixels.empty()) {
            const float need = t.height >= kLargeTextHeight ? kMinContrastLarge : kMinContrastSmall;
            std::vector<float> ratios;
            ratios.reserve(t.pixels.size());
            for (size_t i : t.pixels) {
                const int x = static_cast<int>(i % shown.width()), y = static_cast<int>(i / shown.width());
                ratios.push_back(contrastRatio(shown.pixelAt(x, y), bare.pixelAt(x, y)));
            }
            // What the clearest share of its ink reaches.
            const size_t k = static_cast<size_t>((1.f - kMinContrastShare) * (ratios.size() - 1));
            std::nth_element(ratios.begin(), ratios.begin() + k, ratios.end());
            if (ratios[k] < need)
                faults.push_back({t.shown, "does not stand out from the picture under it: contrast " +
                                               points(ratios[k]) + ":1, " + points(need) + ":1 wanted" + where});
        }
    }
    // A text over one painted into the picture under it: neither reads.
    for (const Text& t : texts) {
        if (t.hidden || t.veiled) continue;
        for (const auto& p : paintedSeen) {
            const float w = std::min(t.ink.maxX(), p.second.maxX()) - std::max(t.ink.minX(), p.second.minX());
            const float h = std::min(t.ink.maxY(), p.second.maxY()) - std::max(t.ink.minY(), p.second.minY());
            if (w > kOverlapTolerance && h > kOverlapTolerance)
                faults.push_back({t.shown, "overlaps the painted \"" + p.first + "\" at " + describe(t.ink)});
        }
    }
    for (size_t a = 0; a < texts.size(); ++a)
        for (size_t b = a + 1; b < texts.size(); ++b) {
            const Text &ta = texts[a], &tb = texts[b];
            if (ta.hidden || tb.hidden) continue;
            // One text drawn from two atlases (digits and sign) reads as one.
            if (ta.shown == tb.shown && ta.world.tx == tb.world.tx && ta.world.ty == tb.world.ty) continue;
            const Rect &p = ta.ink, &q = tb.ink;
            const float w = std::min(p.maxX(), q.maxX()) - std::max(p.minX(), q.minX());
            const float h = std::min(p.maxY(), q.maxY()) - std::max(p.minY(), q.minY());
            const float lower = std::min(p.size.height, q.size.height);
            if (w > kOverlapTolerance && h > kOverlapTolerance) {
                faults.push_back({ta.shown, "overlaps \"" + tb.shown + "\" at " + describe(p)});
            } else if (h > 0.5f * lower && w > -kRunTogetherGap * lower) {
                // Side by side on one line with no room between: they read as one number.
                faults.push_back({ta.shown, "runs into \"" + tb.shown + "\" at " + describe(p)});
            }
        }
    return faults;
}

}  // namespace layout
