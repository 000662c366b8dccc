#pragma once
// Text on screen: number labels from a character atlas, and text labels in a
// named font. Both keep their anchor at the centre by default.
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/RenderQueue.h"
#include "engine/Texture2D.h"

namespace engine {

// Characters from an image of equal cells in ASCII order from `startChar`. Every
// character advances by the cell width; characters outside the atlas draw nothing.
class LabelAtlas : public Node {
public:
    // The atlas is the picture of that name in a loaded sheet when one holds it
    // whole (drawn with the rest of that sheet), else the image file.
    // Null (and a log line) when the atlas image cannot be loaded or the cell size is not positive.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startChar);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    const std::string& getCharMapFile() const { return m_charMapFile; }
    int getItemWidth() const { return m_itemWidth; }
    int getItemHeight() const { return m_itemHeight; }
    int getStartChar() const { return m_startChar; }
    Texture2D* getTexture() const { return m_texture.get(); }

    // Cell of a character in the atlas's texture (pixels, origin top left); false when outside it.
    bool glyphRect(char c, Rect* out) const;

    const char* kind() const override { return "labelatlas"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

private:
    LabelAtlas();
    RefPtr<Texture2D> m_texture;
    Rect m_atlas;  // where the atlas is in its texture, pixels
    std::string m_text, m_charMapFile;
    int m_itemWidth = 0, m_itemHeight = 0, m_startChar = 0;
};

// A text label in a font by name ("Arial" and the like) and size in points.
// Measuring is the backend's: without one, a simple estimate is used.
class Label : public Node {
public:
    enum class HAlign { Left, Center, Right };
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    const std::string& getFontName() const { return m_font; }
    float getFontSize() const { return m_fontSize; }
    void setTextColor(const Color4B& c) { m_textColor = c; }
    const Color4B& getTextColor() const { return m_textColor; }
    void setHorizontalAlignment(HAlign a) { m_align = a; }
    HAlign getHorizontalAlignment() const { return m_align; }
    // A fixed box instead of the measured text size (0 = measured). With a
    // width, longer lines are broken to it and the measured height is that of
    // all the lines.
    void setDimensions(float width, float height);

    const char* kind() const override { return "label"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

    // The size of `text`, its lines broken to `wrapWidth` points when that is > 0.
    using Measurer = std::function<Size(const std::string& text, const std::string& font, float size, float wrapWidth)>;
    // Installed by a backend that can measure real fonts; empty restores the estimate.
    static void setMeasurer(Measurer m);
    static Size measure(const std::string& text, const std::string& font, float size, float wrapWidth = 0);

private:
    Label();
    void relayout();
    std::string m_text, m_font;
    float m_fontSize = 12;
    Color4B m_textColor{255, 255, 255, 255};
    HAlign m_align = HAlign::Left;
    Size m_dimensions;
};

}  // namespace engine
