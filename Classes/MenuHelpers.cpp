#include "MenuHelpers.h"

#include <cstdio>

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
    if (!frames->hasSpriteFrame(frame)) frames->addSpriteFramesWithFile(plist);
}

MenuItemSprite* frameItem(const char* normal, const char* selected, MenuItem::Callback callback,
                          const Size& fallback) {
    return MenuItemSprite::create(frameOrBlank(normal, fallback), Sprite::createWithSpriteFrameName(selected),
                                  std::move(callback));
}

void widenTouchArea(MenuItemSprite* item) {
    if (!item || !item->getNormalImage()) return;
    const Size image = item->getNormalImage()->getContentSize();
    item->setContentSize(Size(image.width * 3, image.height * 3));
    // Images sit with their lower-left corner at the given point inside the item.
    for (Node* n : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
        if (n) n->setPosition(image.width, image.height);
}

Menu* menuOf(MenuItem* item, Node* parent, const Vec2& position, int z) {
    Menu* menu = Menu::create({item});
    menu->setPosition(position);
    if (parent) parent->addChild(menu, z);
    return menu;
}

LabelAtlas* numberLabel(const std::string& text, const char* atlas, int glyphWidth, int glyphHeight) {
    return LabelAtlas::create(text, atlas, glyphWidth, glyphHeight, '0');
}

std::string number(int value) {
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace MenuHelpers
