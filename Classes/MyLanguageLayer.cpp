/*
 * Builds the dialog for choosing the language of the texts and reports how it ended. A row's tag
 * carries its choice: the stored choice becomes a tag to find the row in use, and a row's handler
 * turns its tag back into an index, -1 for the platform's language. A pick that changes the choice
 * stores it and runs the first callback; the close button, or a pick of the row in use, runs the
 * second. Both ways out share one flag, so only the first press counts.
 */
#include "MyLanguageLayer.h"

#include "GameTexts.h"
#include "MenuHelpers.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"

using namespace engine;

namespace {
const char* const kSheet = "OptionsMenu.plist";
const Color4B kInk(90, 52, 24, 255);
// Two columns of names under the row of the platform's language.
constexpr float kTopRow = 0.80f, kRowStep = 0.098f;
// Column centres as fractions of the dialog's width: at 600 wide they are 171 and 429, which
// leaves 18 between plates 240 wide.
constexpr float kColumns[2] = {0.285f, 0.715f};
}  // namespace

MyLanguageLayer* MyLanguageLayer::create(std::function<void()> chosen, std::function<void()> closed) {
    auto* layer = new MyLanguageLayer();
    if (!layer->initWithCallbacks(std::move(chosen), std::move(closed))) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

int MyLanguageLayer::markedRowTag() {
    const int stored = GameTexts::storedChoice();
    return stored < 0 ? kPlatformRowTag : kFirstRowTag + stored;
}

bool MyLanguageLayer::initWithCallbacks(std::function<void()> chosen, std::function<void()> closed) {
    const Size v = Director::getInstance()->getVisibleSize();
    const Color3B dim = MenuHelpers::kDimColor;
    if (!initWithColor(Color4B(dim.r, dim.g, dim.b, MenuHelpers::kDimOpacity), v.width, v.height)) return false;
    m_chosen = std::move(chosen);
    m_closed = std::move(closed);
    MenuHelpers::needFrame("langPickerBg.png", kSheet);

    Sprite* dialog = MenuHelpers::frameOrBlank("langPickerBg.png", Size(600, 760));
    // Only ever shrinks: 760 high on a 700 high screen gives 644 / 760, about 0.85, while a tall
    // screen keeps 1.
    dialog->setScale(std::min(1.f, v.height * 0.92f / dialog->getContentSize().height));
    dialog->setPosition(v.width * 0.5f, v.height * 0.5f);
    addChild(dialog, 1, kDialogTag);
    const float w = dialog->getContentSize().width, h = dialog->getContentSize().height;
    const int marked = markedRowTag();

    // A row: its plate (green when in use), the name on it in its own font.
    auto row = [&](bool wide, int tag, const std::string& name, const char* font, Vec2 at) {
        const bool on = tag == marked;
        const char* normal =
            on ? (wide ? "langRowWideOn.png" : "langRowOn.png") : (wide ? "langRowWide00.png" : "langRow00.png");
        const char* pressed = on ? normal : (wide ? "langRowWide01.png" : "langRow01.png");
        // Takes the tag by value, because the handler runs long after this function has returned.
        MenuItemSprite* item = MenuHelpers::frameItem(
            normal, pressed, [this, tag](Ref*) { choose(tag == kPlatformRowTag ? -1 : tag - kFirstRowTag); },
            wide ? Size(500, 56) : Size(240, 56));
        item->setTag(tag);
        MenuHelpers::menuOf(item, dialog, at, 2);
        Label* label = Label::createWithSystemFont(name, font, 26);
        label->setTextColor(on ? Color4B(255, 255, 255, 255) : kInk);
        const Size is = item->getContentSize();
        // A name too long for its plate is scaled down to 86% of the width: 258 on a 240 wide
        // plate gets 206.4 / 258 = 0.8.
        if (label->getContentSize().width > is.width * 0.86f)
            label->setScale(is.width * 0.86f / label->getContentSize().width);
        label->setPosition(is.width * 0.5f, is.height * 0.5f);
        item->addChild(label, 1);
    };
    row(true, kPlatformRowTag, GameTexts::get("language.platform"), GameTexts::font(), Vec2(w * 0.5f, h * kTopRow));
    const auto& langs = GameTexts::languages();
    // Rounded up, so an odd count puts the extra name on the left and the column index stays 0 or
    // 1: nine languages make five and four.
    const int perColumn = static_cast<int>((langs.size() + 1) / 2);
    for (int i = 0; i < static_cast<int>(langs.size()); ++i) {
        const int col = i / perColumn, line = i % perColumn;
        row(false, kFirstRowTag + i, langs[static_cast<size_t>(i)].name, langs[static_cast<size_t>(i)].font,
            Vec2(w * kColumns[col], h * (kTopRow - kRowStep * (line + 1))));
    }

    MenuHelpers::needFrame("close00.png", kSheet);
    MenuItemSprite* closeItem = MenuHelpers::frameItem(
        "close00.png", "close01.png", [this](Ref*) { close(); }, Size(64, 64));
    closeItem->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::widenTouchArea(closeItem);
    Menu* closeMenu = MenuHelpers::menuOf(closeItem, dialog, Vec2(w * 0.93f, h * 0.95f), 3);
    closeMenu->setTag(kCloseTag);
    return true;
}

void MyLanguageLayer::onEnter() {
    LayerColor::onEnter();
    MenuHelpers::holdTouches(this);
}

void MyLanguageLayer::choose(int index) {
    if (m_done) return;
    m_done = true;
    // Keeps the layer alive past its removal, since members are still read below.
    RefPtr<MyLanguageLayer> keep(this);
    const std::function<void()> chosen = m_chosen;
    // Compared before storeChoice, which would make the two equal.
    const bool changed = index != GameTexts::storedChoice();
    removeFromParentAndCleanup(true);
    if (!changed) {
        if (m_closed) m_closed();
        return;
    }
    // Stored before the callback, so whatever it rebuilds finds the new choice in place.
    GameTexts::storeChoice(index);
    log("texts: the player chose %s",
        index < 0 ? "the platform's language" : GameTexts::languages()[static_cast<size_t>(index)].code);
    if (chosen) chosen();
}

// Leaves the stored choice as it was.
void MyLanguageLayer::close() {
    if (m_done) return;
    m_done = true;
    RefPtr<MyLanguageLayer> keep(this);
    const std::function<void()> closed = m_closed;
    removeFromParentAndCleanup(true);
    if (closed) closed();
}
