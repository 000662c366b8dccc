#pragma once
// The prop purchase panel: three of one prop for coins (150 for prop 1, 300 for
// props 2 and 3, 600 for props 4 and 5). It opens from the play scene's prop
// bar for any prop and from the pre-level popup for props 1, 2 and 5. Paying
// fills the prop, refills its recharge and shows a success dialog; OK slides
// the panel away. Too few coins open the store's coin page over the panel.
//
// A layer made per use, placed by its creator at the screen's centre: its
// children are positioned around that centre. While it is in a running scene
// it swallows every touch below it.
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class MyBuyPropLayer : public engine::Layer {
public:
    static constexpr int kBackgroundTag = 3;
    static constexpr int kSuccessDialogZ = 9;
    static constexpr int kStoreZ = 32;
    // Buy items: 4..8 for props 1..5 in the play scene; 9, 10, 11 for props 1, 2, 5 in the popup.
    static constexpr int kFirstPlayBuyTag = 4;

    // A panel on the sprite frame `name`; null (with a log line) for an empty
    // name or a frame that cannot be found.
    static MyBuyPropLayer* createMyBuyPropBgImageWithSpriteFrameName(const std::string& name);

    // Fills the panel for the play scene's prop whose panel tag this is (102,
    // 108, 114, 120, 126); any other tag leaves it empty.
    void initMyBuyPropMenuWithTag(int tag);
    // Fills the panel for the popup's booster item tag (9 prop 1, 11 prop 2, 10
    // prop 5); its buy button is off while the player still has that prop.
    void initMyBuyPropWithTagInPopUpLayerAtBeganPlay(int tag);

    // Buy buttons. The play scene sets the prop to 3; the popup to min(old + 3, 3).
    void buyPropInMainGameScene(engine::Ref* item);
    void buyPropInMyPopLayerAtBeganPlay(engine::Ref* item);

    // The badge with `n` in the bottom-right corner of `sprite`.
    void addMySpNumBgAndBuyNumInPropRightBottom(engine::Node* sprite, int n);
    // The thanks for three of prop 1..5, naming them.
    void buyPropSuccess(int prop);
    void afterBuyPropSucess(engine::Node* dialog);
    // The background slides up and away in 1.0 s, then the panel goes.
    void closeMyBuyPropLayer();
    void removeEventDisAndThisLayer();

    void onEnter() override;
    void onExit() override;

    engine::Size visibleSize;

private:
    MyBuyPropLayer() = default;
    bool initWithFrameName(const std::string& name);
    // The prop picture, the buy button with its price; the menu it is in.
    engine::Menu* fillForProp(int prop, int buyTag, engine::MenuItem::Callback onBuy);
    // Pays `price` coins and stores `count` props of kind `prop`; false (and the
    // store's coin page, when the store is not up) when the coins are short.
    bool payForProp(int prop, int count);

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::Node* greyCover = nullptr;
    // Close buttons of what the panel covers, hidden while it is shown.
    std::vector<engine::RefPtr<engine::Node>> coveredCloseButtons;
};
