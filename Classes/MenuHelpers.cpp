/*
 * Builds the sprites, menu items, labels and modal question boxes that other screens put together,
 * and keeps no state of its own between calls. The small builders feed one another: a frame lookup
 * falls back to a blank sprite, a menu item is made from such sprites, and ask() combines them
 * with a dim layer and a touch blocker into a working dialog. Close buttons hidden behind a dialog
 * are recorded in a list the caller owns, so the same list must go to the hiding call and later to
 * the restoring one.
 */
#include "MenuHelpers.h"

#include <cstdio>

#include <algorithm>

#include "GameTexts.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace MenuHelpers {

Sprite* frameOrBlank(const char* frame, const Size& fallback) {
    if (Sprite* s = Sprite::createWithSpriteFrameName(frame)) return s;
    Sprite* s = Sprite::create();
    s->setContentSize(fallback);
    return s;
}

void needFrame(const char* frame, const char* plist) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The test is on one frame, not on the sheet: if the sheet does not hold that frame either,
    // the next call asks for the sheet again.
    if (!frames->hasSpriteFrame(frame)) frames->addSpriteFramesWithFile(plist);
}

MenuItemSprite* frameItem(const char* normal, const char* selected, MenuItem::Callback callback,
                          const Size& fallback) {
    return MenuItemSprite::create(frameOrBlank(normal, fallback), Sprite::createWithSpriteFrameName(selected),
                                  std::move(callback));
}

void widenTouchArea(MenuItemSprite* item) {
    if (!item || !item->getNormalImage()) return;
    // Sizes come from the picture and not from the item, so a second call gives the same result. A
    // 60 x 60 picture makes a 180 x 180 item with the picture at (60, 60), covering 60 to 120 both
    // ways.
    const Size image = item->getNormalImage()->getContentSize();
    item->setContentSize(Size(image.width * 3, image.height * 3));
    // Images sit with their lower-left corner at the given point inside the item.
    for (Node* n : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
        if (n) n->setPosition(image.width, image.height);
}

Menu* menuOf(MenuItem* item, Node* parent, const Vec2& position, int z) {
    Menu* menu = Menu::create({item});
    menu->setPosition(position);
    // With a null parent the menu is returned unattached, and the caller has to add it.
    if (parent) parent->addChild(menu, z);
    return menu;
}

LabelAtlas* numberLabel(const std::string& text, const char* atlas, int glyphWidth, int glyphHeight) {
    return LabelAtlas::create(text, atlas, glyphWidth, glyphHeight, '0');
}

std::string number(int value) {
    // The longest 32-bit value, -2147483648, needs 11 characters and the terminator, so 16 is
    // enough.
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

void addDimBehind(Node* dialog) {
    if (!dialog) return;
    const Size v = Director::getInstance()->getVisibleSize();
    LayerColor* dim = LayerColor::create(Color4B(kDimColor.r, kDimColor.g, kDimColor.b, kDimOpacity), v.width, v.height);
    // The screen's lower-left corner in the dialog's space, with the dialog's scale undone.
    const float sx = dialog->getScaleX() != 0 ? 1 / dialog->getScaleX() : 1;
    // A dialog scaled to 0.5 gets a dim layer scaled to 2, which cancels out on screen; a scale of
    // 0 is replaced by 1 to avoid the division.
    const float sy = dialog->getScaleY() != 0 ? 1 / dialog->getScaleY() : 1;
    dim->setAnchorPoint(Vec2(0, 0));
    dim->setScale(sx, sy);
    // This conversion uses the dialog's present position, scale and parents, so all of them must
    // be set before addDimBehind is called.
    dim->setPosition(dialog->convertToNodeSpace(Vec2(0, 0)));
    dialog->addChild(dim, -1);
}

EventListenerTouchOneByOne* holdTouches(Node* owner) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing then keeps it from listeners further back.
    // Menus inside the owner are drawn in front of it and so get the touch first.
    listener->onTouchBegan = [](Touch*) { return true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, owner);
    return listener;
}

Label* inkText(const std::string& text, float size) {
    Label* l = Label::createWithSystemFont(text, GameTexts::font(), size);
    l->setHorizontalAlignment(Label::HAlign::Center);
    l->setTextColor(Color4B(90, 52, 24, 255));
    return l;
}

Sprite* ask(Node* parent, int z, const std::string& title, const std::string& line, const char* yesFrame,
            const char* noFrame, std::function<void()> yes, std::function<void()> no) {
    if (!parent) return nullptr;
    needFrame("askBg.png", "MyStore.plist");
    const Size v = Director::getInstance()->getVisibleSize();
    Sprite* dialog = frameOrBlank("askBg.png", Size(520, 320));
    const Size ds = dialog->getContentSize();
    // The scale makes the dialog 72% of the screen's width, while ds stays unscaled because the
    // children below are placed in the dialog's own space.
    dialog->setScale(v.width * 0.72f / ds.width);
    dialog->setPosition(parent->convertToNodeSpace(Vec2(v.width * 0.5f, v.height * 0.5f)));
    parent->addChild(dialog, z, kAskDialogTag);
    addDimBehind(dialog);
    holdTouches(dialog);
    Label* head = inkText(title, 32);
    head->setPosition(ds.width * 0.5f, ds.height * 0.74f);
    dialog->addChild(head, 3);
    Label* words = inkText(line, 26);
    words->setPosition(ds.width * 0.5f, ds.height * 0.52f);
    dialog->addChild(words, 3);
    // The buttons live inside the dialog: they name it without holding it (a
    // held dialog would hold itself through them), and hold it only while they answer.
    Sprite* asked = dialog;
    auto answer = [asked](const std::function<void()>& then) {
        if (!asked->getParent()) return;  // answered already
        // Removal can drop the last reference to the dialog, and `then` lives in a button inside
        // it, so the dialog has to be held until the callback returns.
        RefPtr<Sprite> keep(asked);
        asked->removeFromParentAndCleanup(true);
        if (then) then();
    };
    // The pressed frame's name is the normal one with its last six characters replaced: "ok00.png"
    // becomes "ok" and then "ok01.png". Names passed to ask() must therefore end in "00.png".
    MenuItemSprite* yesItem = frameItem(yesFrame, (std::string(yesFrame).substr(0, std::string(yesFrame).size() - 6) + "01.png").c_str(),
                                        [answer, yes](Ref*) { answer(yes); }, Size(200, 64));
    MenuItemSprite* noItem = frameItem(noFrame, (std::string(noFrame).substr(0, std::string(noFrame).size() - 6) + "01.png").c_str(),
                                       [answer, no](Ref*) { answer(no); }, Size(200, 64));
    yesItem->setTag(kAskYesTag);
    noItem->setTag(kAskNoTag);
    noItem->setBackRole(Node::BackRole::ClosesDialog);
    menuOf(yesItem, dialog, Vec2(ds.width * 0.28f, ds.height * 0.22f), 3);
    menuOf(noItem, dialog, Vec2(ds.width * 0.72f, ds.height * 0.22f), 3);
    return dialog;
}

LabelAtlas* priceTag(int price) {
    LabelAtlas* label = numberLabel(number(price), "HerCorDiaNum.png", 16, 25);
    if (!label) return nullptr;
    label->setAnchorPoint(Vec2(0.5f, 0.f));
    label->setScale(1.2f);
    return label;
}

void fitNumber(LabelAtlas* label, float maxWidth, float scale) {
    if (!label) return;
    // Glyph cells have equal width, so five digits of 18 points take 90; with maxWidth 60 and
    // scale 1 the scale becomes 60 / 90, about 0.67. An empty text has width 0 and keeps the given
    // scale.
    const float width = static_cast<float>(label->getItemWidth()) * static_cast<float>(label->getString().size());
    if (width * scale > maxWidth && width > 0) scale = maxWidth / width;
    label->setScale(scale);
}

namespace {
bool isCloseButton(Node* n) {
    auto* item = dynamic_cast<MenuItemSprite*>(n);
    auto* image = item ? dynamic_cast<Sprite*>(item->getNormalImage()) : nullptr;
    return image && image->getDisplayName() == "close00.png";
}

bool inside(const Node* n, const Node* ancestor) {
    for (; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}
}  // namespace

void hideCloseButtonsBehind(Node* front, std::vector<RefPtr<Node>>& hidden) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!front || !scene) return;
    std::vector<Node*> behind;
    bool reached = false;
    scene->walkInDrawOrder(
        [&](Node* n) {
            if (n == front) reached = true;
            // A child of `front` with a negative z is drawn before it, so draw order alone would
            // pick up the dialog's own button; inside() rules that out. If the walk does not meet
            // `front`, nothing stops the collecting.
            if (!reached && isCloseButton(n) && !inside(n, front)) behind.push_back(n);
        },
        true);
    // Hiding waits until the walk is over, so visibility does not change under it. New entries are
    // appended, which lets several calls share one list.
    for (Node* n : behind) {
        n->setVisible(false);
        hidden.emplace_back(n);
    }
}

void showCloseButtonsAgain(std::vector<RefPtr<Node>>& hidden) {
    // The list's references keep removed buttons valid for this parent test; clearing it
    // afterwards releases them and makes a repeated call do nothing.
    for (RefPtr<Node>& n : hidden)
        if (n->getParent()) n->setVisible(true);
    hidden.clear();
}

}  // namespace MenuHelpers
