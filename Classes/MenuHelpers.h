#pragma once
// Small builders shared by the map's screens (level map, pre-level popup, wallet
// bar): pictures that never go missing, menu items from frame names, close
// buttons with a wider touch area, number labels from the character atlases.
#include <functional>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace MenuHelpers {

// The frame as a sprite; missing art gives a blank sprite of `fallback` size, so
// the layout around it stays.
engine::Sprite* frameOrBlank(const char* frame, const engine::Size& fallback);

// Loads the sheet `plist` when `frame` is not in the sprite-frame cache yet (art
// loaded on demand by the screen that needs it).
void needFrame(const char* frame, const char* plist);

// A menu item from a normal and a selected frame (the selected one may be missing).
engine::MenuItemSprite* frameItem(const char* normal, const char* selected, engine::MenuItem::Callback callback,
                                  const engine::Size& fallback = engine::Size(80, 80));

// Triples the item's touch area and keeps its picture in the middle of it, so the
// picture stays where the item is placed.
void widenTouchArea(engine::MenuItemSprite* item);

// One item alone in a menu at `position` inside `parent`.
engine::Menu* menuOf(engine::MenuItem* item, engine::Node* parent, const engine::Vec2& position, int z);

// A number label from a character atlas whose first glyph is '0'; null (the
// engine has logged why) when the atlas is missing.
engine::LabelAtlas* numberLabel(const std::string& text, const char* atlas, int glyphWidth, int glyphHeight);

// "%d" of a number.
std::string number(int value);

// What a modal overlay lays over the screen behind it: the picture behind
// recedes, so the dialog in front is what the eye finds.
constexpr engine::Color3B kDimColor{16, 22, 12};
constexpr uint8_t kDimOpacity = 150;
// A dim layer over the whole visible screen, added to `dialog` behind its
// content (z -1) and placed so that it covers the screen from the dialog's own
// space; it goes wherever the dialog goes.
void addDimBehind(engine::Node* dialog);
// Every touch that reaches `owner` stops there, so nothing behind a modal layer
// or dialog takes one while it is up. The listener goes with its owner; it is
// returned for the screens that take it off themselves.
engine::EventListenerTouchOneByOne* holdTouches(engine::Node* owner);

// A question before something is spent or lost ("Buy 1000 coins?" / "for 10
// diamonds"): a small dialog on `parent` over a veil, in the middle of the
// screen, with a title, a line and two buttons from the frames given; the
// second one cancels, and Back does what it does (frames NAME00.png, pressed
// NAME01.png). Either button takes the
// dialog away before its callback runs (a callback may be empty). Returns the
// dialog (frame "askBg.png").
constexpr int kAskDialogTag = 7001, kAskYesTag = 7002, kAskNoTag = 7003;  // the dialog (on `parent`) and its buttons
engine::Sprite* ask(engine::Node* parent, int z, const std::string& title, const std::string& line,
                    const char* yesFrame, const char* noFrame, std::function<void()> yes,
                    std::function<void()> no = nullptr);
// A text of the dialogs: the game's font in the dark ink that reads on parchment.
engine::Label* inkText(const std::string& text, float size);

// A price in "HerCorDiaNum.png" for a buy button's price plate: it stands on
// its place (anchored at the middle of its bottom edge) at 1.2 times its size.
engine::LabelAtlas* priceTag(int price);

// Scales a number label down (never up past `scale`) so that its text fits
// `maxWidth` points; its glyph cells are glyphWidth points wide.
void fitNumber(engine::LabelAtlas* label, float maxWidth, float scale);

// Only the front dialog shows a close button: every visible close button
// (an item showing "close00.png") that the running scene draws before `front`
// and that is not inside it is hidden. They are kept in `hidden` and
// showCloseButtonsAgain puts back those that are still there.
void hideCloseButtonsBehind(engine::Node* front, std::vector<engine::RefPtr<engine::Node>>& hidden);
void showCloseButtonsAgain(std::vector<engine::RefPtr<engine::Node>>& hidden);

}  // namespace MenuHelpers
