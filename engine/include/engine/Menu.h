#pragma once
// Menus of tappable items. A menu takes a touch that begins on one of its
// enabled, visible items: the item shows its selected look while the finger is
// on it and activates when the finger is lifted inside its area (its content
// size). A menu swallows the touches it takes.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    void setCallback(Callback cb) { m_callback = std::move(cb); }
    virtual void activate();
    virtual void selected() { m_selected = true; }
    virtual void unselected() { m_selected = false; }
    virtual void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }
    // The touch area in the item's parent space (the menu's).
    Rect rect() const { return getBoundingBox(); }
    const char* kind() const override { return "menuitem"; }

protected:
    MenuItem();
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

// An item drawn with up to three images (nodes): normal, selected and disabled.
// Missing selected/disabled images fall back to the normal one.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback cb) {
        return create(normal, selected, nullptr, std::move(cb));
    }
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback cb);

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);

protected:
    MenuItemSprite() = default;
    void replaceImage(Node*& slot, Node* image);
    void updateImages();
    Node* m_normal = nullptr;
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

// MenuItemSprite whose images are sprite frames or image files, looked up by
// name (frame cache first, then files). Missing images make creation fail.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb) {
        return create(normal, selected, "", std::move(cb));
    }
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Callback cb);
};

// Cycles through its sub-items on every activation; the new index is set before
// the callback runs.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* createWithCallback(Callback cb, std::initializer_list<MenuItem*> items);
    static MenuItemToggle* createWithCallback(Callback cb, const std::vector<MenuItem*>& items);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return m_index; }
    MenuItem* getSelectedItem() const;
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return m_items; }

private:
    MenuItemToggle() = default;
    std::vector<RefPtr<MenuItem>> m_items;
    unsigned m_index = 0;
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);

    void addChild(Node* child, int localZOrder) override;
    using Node::addChild;

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5.f); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5.f); }
    void alignItemsHorizontallyWithPadding(float padding);

    const char* kind() const override { return "menu"; }
    // The item under a scene point, front-most first; null if none.
    MenuItem* itemForLocation(const Vec2& scenePoint) const;

    // Called just before a tap activates an enabled item of any menu (a click
    // sound); empty: nothing. Not called for activate() calls made by code.
    using TapObserver = std::function<void(MenuItem& item)>;
    static void setTapObserver(TapObserver observer);

protected:
    Menu() = default;
    bool init() override;
    void onExit() override;

private:
    bool onTouchBegan(Touch* t);
    void onTouchMoved(Touch* t);
    void onTouchEnded(Touch* t);
    void onTouchCancelled(Touch* t);

    bool m_enabled = true;
    RefPtr<MenuItem> m_selectedItem;
    bool m_tracking = false;
};

}  // namespace engine
