#pragma once
// A number label drawn from a character-map image of equal cells (see
// LabelAtlas). Its size is the text's: cell width × characters by cell height,
// unless given a size of its own (the text is then centred in it). When the
// character map cannot be loaded it logs one line, draws nothing and keeps its
// text and size.
#include <string>

#include "engine/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class TextAtlas : public Widget {
public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, char startChar);

    // Cell sizes must be positive (a bad size logs a line and draws nothing).
    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     char startChar);
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    const std::string& getCharMapFile() const { return m_charMap; }
    int getItemWidth() const { return m_itemWidth; }
    int getItemHeight() const { return m_itemHeight; }
    char getStartChar() const { return m_startChar; }
    // Null while the character map is missing.
    LabelAtlas* getLabel() const { return m_label.get(); }

    // The character map's file name.
    const std::string& getDisplayName() const override { return m_charMap; }
    const char* kind() const override { return "textatlas"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

protected:
    TextAtlas();
    Size imageSize() const override;
    void onSizeChanged() override;

private:
    std::string m_text, m_charMap;
    int m_itemWidth = 0, m_itemHeight = 0;
    char m_startChar = '0';
    RefPtr<LabelAtlas> m_label;
};

}  // namespace ui
}  // namespace engine
