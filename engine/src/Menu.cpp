/*
 * Builds tappable menus: items that show different images by state, a toggle that steps through
 * items, and a layer that lays items out and turns touches into taps. A press highlights the item
 * under the finger, movement shifts the highlight, and release runs the tap observer and then the
 * item's callback. The menu follows one touch at a time through m_tracking and m_selectedItem,
 * which release, cancel and leaving the scene all clear. Callbacks may remove items or menus, so
 * references are held while they run.
 */
#include "engine/Menu.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

namespace {
// One observer serves all menus. Being a function-local static, it is constructed on first use.
Menu::TapObserver& tapObserver() {
    static Menu::TapObserver observer;
    return observer;
}
}  // namespace

// ---- MenuItem ---------------------------------------------------------------

MenuItem::MenuItem() { m_anchorPoint = Vec2(0.5f, 0.5f); }

void MenuItem::activate() {
    if (!m_enabled) return;
    if (m_callback) {
        RefPtr<Ref> keep(this);  // the callback may remove the item
        // Calling a copy lets the callback replace m_callback without destroying the function that
        // is still running.
        Callback cb = m_callback;
        cb(this);
    }
}

// ---- MenuItemSprite ---------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback cb) {
    if (!normal) {
        log("menu: an item needs a normal image");
        return nullptr;
    }
    auto* item = new MenuItemSprite();
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->m_callback = std::move(cb);
    item->autorelease();
    return item;
}

// Swaps the child node behind one of the three image slots. Passing the current image again does
// nothing, so it is not removed and re-added; null just empties the slot. Callers run updateImages
// afterwards, because a new child's visibility has not been matched to the item's state yet.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        // With anchor and position both at zero, the image's lower left corner sits on the item's
        // origin, so the image covers the content size taken from the normal image.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image);
    }
}

void MenuItemSprite::setNormalImage(Node* n) {
    replaceImage(m_normal, n);
    // Only the normal image sets the item's size, and with it the touch area. Null keeps the
    // previous size.
    if (n) setContentSize(n->getContentSize());
    updateImages();
}

void MenuItemSprite::setSelectedImage(Node* n) {
    replaceImage(m_selectedImage, n);
    updateImages();
}

void MenuItemSprite::setDisabledImage(Node* n) {
    replaceImage(m_disabled, n);
    updateImages();
}

// Shows at most one image and hides the rest. A missing disabled or selected image falls back to
// the normal one, and a disabled item never shows its selected image even while m_selected is set.
void MenuItemSprite::updateImages() {
    Node* shown = m_normal;
    if (!m_enabled && m_disabled) {
        shown = m_disabled;
    } else if (m_enabled && m_selected && m_selectedImage) {
        shown = m_selectedImage;
    }
    for (Node* n : {m_normal, m_selectedImage, m_disabled})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImages();
}

// ---- MenuItemImage ----------------------------------------------------------

namespace {
// Sprite frames in the cache win over Sprite::create with the same name. An empty name gives null,
// which leaves an optional image out but makes MenuItemImage::create fail for the normal one.
Sprite* imageByName(const std::string& name) {
    if (name.empty()) return nullptr;
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        return Sprite::createWithSpriteFrame(f);
    return Sprite::create(name);
}
}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback cb) {
    Sprite* n = imageByName(normal);
    if (!n) {
        log("menu: no image \"%s\" for an item", normal.c_str());
        return nullptr;
    }
    auto* item = new MenuItemImage();
    item->setNormalImage(n);
    item->setSelectedImage(imageByName(selected));
    item->setDisabledImage(imageByName(disabled));
    item->m_callback = std::move(cb);
    item->autorelease();
    return item;
}

// ---- MenuItemToggle ---------------------------------------------------------

MenuItemToggle* MenuItemToggle::createWithCallback(Callback cb, std::initializer_list<MenuItem*> items) {
    return createWithCallback(std::move(cb), std::vector<MenuItem*>(items));
}

MenuItemToggle* MenuItemToggle::createWithCallback(Callback cb, const std::vector<MenuItem*>& items) {
    auto* t = new MenuItemToggle();
    // Null entries are dropped, so indices count only the items kept. If none remain, the toggle
    // is still created, but has no selected item.
    for (MenuItem* i : items)
        if (i) t->m_items.emplace_back(i);
    t->m_callback = std::move(cb);
    t->m_index = 0;
    t->setSelectedIndex(0);
    t->autorelease();
    return t;
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return m_index < m_items.size() ? m_items[m_index].get() : nullptr;
}

// Makes one item the toggle's only shown child and takes over its size. An index past the end
// wraps to 0: with two items, activate at index 1 asks for 2 and gets 0.
void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (m_items.empty()) return;
    if (index >= m_items.size()) index = 0;
    // Must run before m_index changes, since getSelectedItem reads it. The old item stays in
    // m_items, ready to be shown again.
    if (MenuItem* old = getSelectedItem(); old && old->getParent() == this) removeChild(old, false);
    m_index = index;
    MenuItem* item = m_items[m_index].get();
    addChild(item);
    const Size s = item->getContentSize();
    setContentSize(s);
    // Places the item at the middle of the toggle's box, which matches its centred anchor.
    item->setPosition(Vec2(s.width / 2, s.height / 2));
}

void MenuItemToggle::activate() {
    if (!m_enabled) return;
    // Advances before the callback runs, so the callback sees the new selection. The inner item's
    // own callback is not called.
    setSelectedIndex(m_index + 1);
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* i = getSelectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* i = getSelectedItem()) i->unselected();
}

void MenuItemToggle::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    // Every item is updated, not just the shown one, so later steps of the toggle have the right
    // state.
    for (auto& i : m_items) i->setEnabled(on);
}

// ---- Menu -------------------------------------------------------------------

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    if (!m->init()) {
        delete m;
        return nullptr;
    }
    for (MenuItem* i : items)
        if (i) m->addChild(i);
    m->autorelease();
    return m;
}

bool Menu::init() {
    Layer::init();
    const Size s = Director::getInstance()->getVisibleSize();
    // Items are placed around the menu's position, which defaults to the screen's centre.
    setPosition(Vec2(s.width / 2, s.height / 2));
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    // The listener is registered against this node, and its lambdas hold a plain this pointer, so
    // they must not run after the menu is gone.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Menu::addChild(Node* child, int localZOrder) {
    // A null child fails this cast too and is refused with the same message.
    if (!dynamic_cast<MenuItem*>(child)) {
        log("menu: only menu items can be added to a menu");
        return;
    }
    Layer::addChild(child, localZOrder);
}

// Returns the front-most visible, enabled item under the point, or null. Hidden and disabled items
// are skipped, so a touch can reach an item behind them.
MenuItem* Menu::itemForLocation(const Vec2& scenePoint) const {
    const Vec2 local = convertToNodeSpace(scenePoint);
    // Front-most first: children are kept in drawing order.
    const_cast<Menu*>(this)->sortAllChildren();
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* t) {
    // A second finger is declined while the first is tracked.
    if (m_tracking || !m_enabled) return false;
    // A hidden ancestor hides the menu without changing the menu's own flag, so the whole parent
    // chain is checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    m_selectedItem.reset(itemForLocation(t->getLocation()));
    if (!m_selectedItem) return false;
    m_tracking = true;
    m_selectedItem->selected();
    return true;
}

// Sliding off an item clears the highlight but keeps tracking, so the finger can return or move on
// to another item, which then becomes the one a release activates.
void Menu::onTouchMoved(Touch* t) {
    if (!m_tracking) return;
    MenuItem* now = itemForLocation(t->getLocation());
    if (now == m_selectedItem.get()) return;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem.reset(now);
    if (m_selectedItem) m_selectedItem->selected();
}

void Menu::onTouchEnded(Touch* t) {
    if (!m_tracking) return;
    // State is cleared before any outside code runs, so a callback finds the menu ready for a new
    // touch. The local references keep item and menu alive if that code removes them.
    m_tracking = false;
    RefPtr<MenuItem> item = m_selectedItem;
    m_selectedItem.reset();
    if (!item) return;
    RefPtr<Node> keepMenu(this);
    item->unselected();
    // The finger must still be on the item that it pressed.
    if (item->getParent() != this || itemForLocation(t->getLocation()) != item.get()) return;
    if (item->isEnabled() && tapObserver()) tapObserver()(*item);
    // activate checks the enabled flag again, so an observer that disables the item stops its
    // callback.
    item->activate();
}

// Replaces the observer for all menus; an empty function turns observation off.
void Menu::setTapObserver(TapObserver observer) { tapObserver() = std::move(observer); }

void Menu::onTouchCancelled(Touch*) {
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem.reset();
    m_tracking = false;
}

// Leaving the scene during a press drops it; a leftover m_tracking would make onTouchBegan refuse
// later touches.
void Menu::onExit() {
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem.reset();
    m_tracking = false;
    Layer::onExit();
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    sortAllChildren();
    // Starting at minus one padding cancels the extra one added after the last item. Heights 40
    // and 60 with padding 10 give 110, so y starts at 55 and the centres land at 35 and -25, in
    // drawing order from the top down.
    float height = -padding;
    for (Node* c : m_children) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2.f;
    for (Node* c : m_children) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2.f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    sortAllChildren();
    float width = -padding;
    for (Node* c : m_children) width += c->getContentSize().width * c->getScaleX() + padding;
    // Runs left to right around zero: widths 100 and 50 with padding 20 total 170, so x starts at
    // -85 and the centres are -35 and 60.
    float x = -width / 2.f;
    for (Node* c : m_children) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2.f, 0));
        x += w + padding;
    }
}

}  // namespace engine
