/*
 * Draws text from a grid of equal character cells in one image, through a label that exists only
 * while the cell size is positive and the image can be loaded. Text and cell size are kept here as
 * well, so the widget can be measured without a label.
 */
#include "engine/ui/TextAtlas.h"

#include "engine/Log.h"
#include "ui/UiImage.h"

namespace engine {
namespace ui {

TextAtlas* TextAtlas::create() { return initAndAutorelease(new TextAtlas()); }

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, char startChar) {
    TextAtlas* t = create();
    if (t) t->setProperty(text, charMapFile, itemWidth, itemHeight, startChar);
    return t;
}

TextAtlas::TextAtlas() { m_adaptsToImage = true; }

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                            int itemHeight, char startChar) {
    m_text = text;
    m_charMap = charMapFile;
    m_itemWidth = itemWidth > 0 ? itemWidth : 0;
    m_itemHeight = itemHeight > 0 ? itemHeight : 0;
    m_startChar = startChar;
    // Dropped before the checks, so a failed call leaves no label showing the old map.
    m_label.reset();
    if (m_itemWidth == 0 || m_itemHeight == 0) {
        log("ui: %s: character map \"%s\" needs a positive cell size, not %d x %d", describe(*this).c_str(),
            shown(charMapFile).c_str(), itemWidth, itemHeight);
    } else if (textureForFile(charMapFile, *this, "character map")) {
        // The cast keeps start characters above 127 from turning negative where char is signed.
        m_label = LabelAtlas::create(text, charMapFile, m_itemWidth, m_itemHeight,
                                     static_cast<unsigned char>(startChar));
    }
    imageChanged();
}

// Without a label the text still changes the measured size, and a later setProperty brings its own
// text.
void TextAtlas::setString(const std::string& text) {
    m_text = text;
    if (m_label) m_label->setString(text);
    imageChanged();
}

// Counts bytes: "128" with cells 10 wide measures 30, and a UTF-8 character of two bytes takes two
// cells.
Size TextAtlas::imageSize() const {
    // The label's own rule, kept when there is no label: every character advances a cell.
    return Size(static_cast<float>(m_itemWidth) * static_cast<float>(m_text.size()),
                static_cast<float>(m_itemHeight));
}

void TextAtlas::onSizeChanged() {
    if (m_label) m_label->setPosition(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f);
}

void TextAtlas::draw(RenderQueue& queue, const DrawContext& ctx) {
    if (!m_label) return;
    m_label->setColor(getDisplayedColor());
    m_label->setOpacity(m_opacity);
    drawPart(m_label.get(), queue, ctx);
}

}  // namespace ui
}  // namespace engine
