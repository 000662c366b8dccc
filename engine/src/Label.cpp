/*
 * Puts text on screen in two ways. The atlas label cuts a grid picture into equal cells and queues
 * one textured quad per character found in it. The system font label queues a single text command
 * and leaves the glyphs to the render queue. Both work out their content size when the string is
 * set, not while drawing. For the second kind that size comes from one shared measuring function
 * if installed, otherwise from an estimate.
 */
#include "engine/Label.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

// ---- LabelAtlas -------------------------------------------------------------

LabelAtlas::LabelAtlas() { m_anchorPoint = Vec2(0.5f, 0.5f); }

// The sprite frames are searched before the texture cache, so a character map packed into a larger
// sheet uses the sheet's texture, and m_atlas then marks its region in pixels. The cell size must
// be positive because glyphRect divides by it.
LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startChar) {
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("label: atlas \"%s\" needs a positive cell size, not %d x %d", charMapFile.c_str(), itemWidth,
            itemHeight);
        return nullptr;
    }
    Rect atlas;
    Texture2D* t = nullptr;
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->pictureFrame(charMapFile)) {
        t = f->getTexture();
        atlas = f->getRect();
    } else {
        t = TextureCache::getInstance()->addImage(charMapFile);
        if (!t) return nullptr;  // the cache logged why
        atlas = Rect(0, 0, static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh()));
    }
    auto* l = new LabelAtlas();
    l->m_texture = t;
    l->m_atlas = atlas;
    l->m_charMapFile = charMapFile;
    l->m_itemWidth = itemWidth;
    l->m_itemHeight = itemHeight;
    l->m_startChar = startChar;
    // Must follow the cell size assignments, since setString multiplies by them.
    l->setString(text);
    l->autorelease();
    return l;
}

// The width counts bytes, including those without a cell: "1234" with cells of 20 x 30 gives 80 x
// 30.
void LabelAtlas::setString(const std::string& text) {
    m_text = text;
    setContentSize(Size(static_cast<float>(m_itemWidth * static_cast<int>(text.size())),
                        static_cast<float>(m_itemHeight)));
}

// Cells are numbered row by row from m_startChar. With ten columns and a start of 32, 'A' (65) has
// index 33, so it sits in column 3 of row 3. Pass null for out to ask only whether the character
// has a cell.
bool LabelAtlas::glyphRect(char c, Rect* out) const {
    if (!m_texture) return false;
    const int columns = static_cast<int>(m_atlas.size.width) / m_itemWidth;
    const int rows = static_cast<int>(m_atlas.size.height) / m_itemHeight;
    // The cast keeps bytes above 127 positive where char is signed.
    const int index = static_cast<unsigned char>(c) - m_startChar;
    if (columns <= 0 || index < 0 || index >= columns * rows) return false;
    if (out) {
        *out = Rect(m_atlas.origin.x + static_cast<float>((index % columns) * m_itemWidth),
                    m_atlas.origin.y + static_cast<float>((index / columns) * m_itemHeight),
                    static_cast<float>(m_itemWidth), static_cast<float>(m_itemHeight));
    }
    return true;
}

void LabelAtlas::draw(RenderQueue& queue, const DrawContext& ctx) {
    if (!m_texture) return;
    const float tw = static_cast<float>(m_texture->getPixelsWide());
    const float th = static_cast<float>(m_texture->getPixelsHigh());
    const Color4B c(m_color.r, m_color.g, m_color.b, static_cast<uint8_t>(m_opacity * ctx.opacity + 0.5f));
    const float h = static_cast<float>(m_itemHeight);
    for (size_t i = 0; i < m_text.size(); ++i) {
        Rect r;
        if (!glyphRect(m_text[i], &r)) continue;
        // The position follows the index in the string, so a skipped character leaves a gap one
        // cell wide.
        const float x0 = static_cast<float>(i) * m_itemWidth, x1 = x0 + m_itemWidth;
        Vertex q[4];
        // The y = 0 edge takes maxY of the cell because pixel rows run downwards while the node's
        // y runs upwards.
        q[0] = {ctx.world.apply({x0, 0}), {r.minX() / tw, r.maxY() / th}, c};
        q[1] = {ctx.world.apply({x1, 0}), {r.maxX() / tw, r.maxY() / th}, c};
        q[2] = {ctx.world.apply({x0, h}), {r.minX() / tw, r.minY() / th}, c};
        q[3] = {ctx.world.apply({x1, h}), {r.maxX() / tw, r.minY() / th}, c};
        queue.addQuad(m_texture.get(),
                      m_texture->hasPremultipliedAlpha() ? BlendMode::Premultiplied : BlendMode::Alpha, q);
    }
}

// ---- Label ------------------------------------------------------------------

namespace {
// A local static is built on first use, so it is ready even when called during static
// initialisation.
Label::Measurer& measurer() {
    static Label::Measurer m;
    return m;
}
}  // namespace

// Labels already laid out keep their size until relayout runs on them again.
void Label::setMeasurer(Measurer m) { measurer() = std::move(m); }

// Without a measurer, "Hi\nyou" at size 20 has lines of 22 and 33, giving 33 x 48. A wrapWidth of
// 20 adds one line, since 33 / 20 rounds up to 2, and gives 20 x 72. A wrapWidth of zero or less
// means no wrapping.
Size Label::measure(const std::string& text, const std::string& font, float size, float wrapWidth) {
    if (measurer()) return measurer()(text, font, size, wrapWidth);
    // Estimate: average glyph a little over half the size, lines 1.2 high.
    float widest = 0, line = 0;
    int lines = 1;
    for (unsigned char ch : text) {
        if (ch == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        } else if ((ch & 0xC0) != 0x80) {  // one advance per UTF-8 character
            line += size * 0.55f;
        }
    }
    // The last line has no line break after it, so it is compared here.
    widest = std::max(widest, line);
    if (wrapWidth > 0 && widest > wrapWidth) {
        lines += static_cast<int>(std::ceil(widest / wrapWidth)) - 1;
        widest = wrapWidth;
    }
    return Size(widest, size * 1.2f * lines);
}

Label::Label() { m_anchorPoint = Vec2(0.5f, 0.5f); }

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size) {
    auto* l = new Label();
    l->m_font = font;
    l->m_fontSize = size > 0 ? size : 12;
    l->setString(text);
    l->autorelease();
    return l;
}

void Label::setString(const std::string& text) {
    m_text = text;
    relayout();
}

void Label::setDimensions(float width, float height) {
    m_dimensions = Size(width, height);
    relayout();
}

void Label::relayout() {
    // A positive width is both the wrap limit and the final width; a dimension of zero or less
    // takes the measured value instead.
    const Size measured = measure(m_text, m_font, m_fontSize, m_dimensions.width);
    setContentSize(Size(m_dimensions.width > 0 ? m_dimensions.width : measured.width,
                        m_dimensions.height > 0 ? m_dimensions.height : measured.height));
}

void Label::draw(RenderQueue& queue, const DrawContext& ctx) {
    if (m_text.empty()) return;
    DrawCommand cmd;
    cmd.text = m_text;
    cmd.font = m_font;
    cmd.fontSize = m_fontSize;
    // Multiplying the two colours and dividing by 255 lets white leave the other unchanged; 200
    // with 128 gives 100.
    cmd.textColor = Color4B(static_cast<uint8_t>(m_textColor.r * m_color.r / 255),
                            static_cast<uint8_t>(m_textColor.g * m_color.g / 255),
                            static_cast<uint8_t>(m_textColor.b * m_color.b / 255),
                            static_cast<uint8_t>(m_textColor.a * (m_opacity / 255.f) * ctx.opacity + 0.5f));
    cmd.transform = ctx.world;
    cmd.box = m_contentSize;
    cmd.hAlign = static_cast<int>(m_align);
    queue.addText(cmd);
}

}  // namespace engine
