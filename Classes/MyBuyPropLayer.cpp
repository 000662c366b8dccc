/*
 * Sells three of one booster for coins in a panel that slides away when it is done. The panel is
 * created with its background and close button, then filled by one of two tag lookups, for the
 * play scene or for the popup, both reading the same offer table. The buy item's tag leads its
 * handler back to the offer, the payment is stored, and a thank-you dialog covers the panel until
 * OK starts the closing slide. While on stage the panel dims the screen, holds touches and hides
 * close buttons behind it, and leaving the stage undoes this. Positions assume that the layer's
 * origin is the middle of the screen.
 */
#include "MyBuyPropLayer.h"

#include <algorithm>

#include "GameGlobals.h"
#include "MainGame.h"
#include "MenuHelpers.h"
#include "MyPopUp.h"
#include "MyStoreLayer.h"
#include "PlayerState.h"
#include "PlayerTexts.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;
using MenuHelpers::number;

namespace {

struct PropOffer {
    int prop;
    const char* picture;
    int price;        // coins for three
    int panelTag;     // the play scene's panel tag
    int buyTag;       // its buy item
    int popupTag;     // the popup's booster item (= its panel tag); 0 when the popup does not offer it
    int popupBuyTag;  // the popup panel's buy item
};
// Tags are unique within a column but not across columns: 10 is the buy item of prop 2 in the
// popup and also the booster item of prop 5. A lookup must compare the column that belongs to its
// caller. Prop 2, for example, costs 300, opens from panel tag 108 and is bought through item tag
// 5.
const PropOffer kOffers[] = {
    {1, "prop10.png", 150, 102, 4, 9, 9},    {2, "prop20.png", 300, 108, 5, 11, 10},
    {3, "prop30.png", 300, 114, 6, 0, 0},    {4, "prop40.png", 600, 120, 7, 0, 0},
    {5, "prop50.png", 600, 126, 8, 10, 11},
};

template <class Match>
const PropOffer* findOffer(Match match) {
    // The first matching row wins, and null means no offer, which callers have to test.
    for (const PropOffer& o : kOffers)
        if (match(o)) return &o;
    return nullptr;
}


// The prices in kOffers are for this many, so the two have to change together.
constexpr int kPropsBought = 3;
constexpr int kCloseActionTag = 5401;
const char* const kStoreSheet = "MyStore.plist";

Sprite* panelSprite(const char* frame, const Size& fallback) {
    MenuHelpers::needFrame(frame, kStoreSheet);
    return MenuHelpers::frameOrBlank(frame, fallback);
}

MenuItemSprite* panelItem(const char* normal, const char* selected, MenuItem::Callback callback,
                          const Size& fallback) {
    // Only the normal frame is checked before loading the sheet; a missing pressed frame is left
    // to frameItem, which accepts it.
    MenuHelpers::needFrame(normal, kStoreSheet);
    return MenuHelpers::frameItem(normal, selected, std::move(callback), fallback);
}

void showPropOnTheBar(int prop) {
    MainGame* game = mainGameLayerGoal;
    // Without a play scene there is no bar to refresh, so the call does nothing.
    if (!game) return;
    switch (prop) {
        case 1: game->displayProp1Num(); break;
        case 2: game->displayProp2Num(); break;
        case 3: game->displayProp3Num(); break;
        case 4: game->displayProp4Num(); break;
        case 5: game->displayProp5Num(); break;
        default: break;
    }
}

}  // namespace

MyBuyPropLayer* MyBuyPropLayer::createMyBuyPropBgImageWithSpriteFrameName(const std::string& name) {
    if (name.empty()) {
        log("Invalid filename for sprite");
        return nullptr;
    }
    // A failed init deletes the panel at once, before autorelease, so it is not released twice. A
    // successful one is returned autoreleased, and the caller must add or retain it.
    auto* panel = new MyBuyPropLayer();
    if (!panel->initWithFrameName(name)) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool MyBuyPropLayer::initWithFrameName(const std::string& name) {
    if (!Layer::init()) return false;
    visibleSize = Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    MenuHelpers::needFrame(name.c_str(), kStoreSheet);
    Sprite* bg = Sprite::createWithSpriteFrameName(name);
    if (!bg) {
        log("prop purchase panel: no frame %s", name.c_str());
        return false;
    }
    // The panel takes 70% of the screen's width: a 500-point picture on a 1000-point screen is
    // scaled by 1.4. Its children are placed in unscaled picture points.
    bg->setScale(0.7f * w / bg->getContentSize().width);
    bg->setPosition(0, 0);
    addChild(bg, 3, kBackgroundTag);
    const float bw = bg->getContentSize().width, bh = bg->getContentSize().height;

    MenuItemSprite* close =
        panelItem("close00.png", "close01.png", [this](Ref*) { closeMyBuyPropLayer(); }, Size(60, 60));
    // The size must be read before widenTouchArea triples it, or the button would be placed three
    // times as far from the corner. A 60 x 60 button on a 500-point wide background sits at x =
    // 500 - 72 = 428.
    const Size image = close->getContentSize();
    close->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::widenTouchArea(close);
    MenuHelpers::menuOf(close, bg, Vec2(bw - 1.2f * image.width, bh - 0.5f * image.height), 0);
    return true;
}

void MyBuyPropLayer::onEnter() {
    Layer::onEnter();
    visibleSize = Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width, h = visibleSize.height;
    // The layer can enter the stage more than once, so an existing cover is kept and not stacked
    // with a second one.
    if (!greyCover) {
        // What the panel opens over recedes behind it.
        const Color3B dim = MenuHelpers::kDimColor;
        greyCover = LayerColor::create(Color4B(dim.r, dim.g, dim.b, MenuHelpers::kDimOpacity), w, h);
        greyCover->setAnchorPoint(Vec2(0, 0));
        // The screen's lower-left corner is half a screen away from the centred origin: (-500,
        // -300) for 1000 x 600.
        greyCover->setPosition(-w * 0.5f, -h * 0.5f);
        addChild(greyCover, 1);
    }
    // An earlier listener is taken off first, so that entering again leaves one in place.
    if (touchListener) Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
    touchListener = MenuHelpers::holdTouches(this);
    MenuHelpers::hideCloseButtonsBehind(this, coveredCloseButtons);
}

void MyBuyPropLayer::onExit() {
    if (touchListener) Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
    touchListener.reset();
    // The list can hold buttons hidden by both onEnter and the thank-you dialog; this one call
    // brings back those still attached.
    MenuHelpers::showCloseButtonsAgain(coveredCloseButtons);
    Layer::onExit();
}

// ---- filling ------------------------------------------------------------------------

Menu* MyBuyPropLayer::fillForProp(int prop, int buyTag, MenuItem::Callback onBuy) {
    // Both ways of filling the panel end here and differ in the buy item's tag and callback.
    // Contents are added without removing earlier ones, so a panel is to be filled once.
    const PropOffer* offer = findOffer([prop](const PropOffer& o) { return o.prop == prop; });
    Node* bg = getChildByTag(kBackgroundTag);
    if (!offer || !bg) return nullptr;
    const float bw = bg->getContentSize().width, bh = bg->getContentSize().height;

    // What the three are and do, above their picture.
    Label* line = MenuHelpers::inkText(PlayerTexts::getThree(prop), 22);
    line->setDimensions(bw * 0.8f, 0);  // two lines rather than small letters
    line->setPosition(bw * 0.5f, bh * 0.745f);
    bg->addChild(line, 3);

    Sprite* picture = panelSprite(offer->picture, Size(100, 100));
    picture->setPosition(bw * 0.5f, bh * 0.56f);
    bg->addChild(picture, 3);
    addMySpNumBgAndBuyNumInPropRightBottom(picture, kPropsBought);

    MenuItemSprite* buy = panelItem("propUseCornBuy0.png", "propUseCornBuy1.png", std::move(onBuy), Size(240, 96));
    buy->setTag(buyTag);
    Menu* menu = MenuHelpers::menuOf(buy, bg, Vec2(bw * 0.5f, bh * 0.3f), 3);
    // A missing number atlas leaves the button without a price, but it still works. The label is
    // placed in the button's own space: (60, 19.2) on a 240 x 96 picture.
    if (LabelAtlas* price = MenuHelpers::priceTag(offer->price)) {
        const Size image = buy->getContentSize();
        price->setPosition(image.width * 0.25f, image.height * 0.2f);
        buy->addChild(price, 6);
    }
    return menu;
}

void MyBuyPropLayer::initMyBuyPropMenuWithTag(int tag) {
    const PropOffer* offer = findOffer([tag](const PropOffer& o) { return o.panelTag == tag; });
    if (!offer) return;
    fillForProp(offer->prop, offer->buyTag, [this](Ref* item) { buyPropInMainGameScene(item); });
}

void MyBuyPropLayer::initMyBuyPropWithTagInPopUpLayerAtBeganPlay(int tag) {
    // Zero marks props the popup does not offer; without the first test, tag 0 would find prop 3.
    const PropOffer* offer = findOffer([tag](const PropOffer& o) { return o.popupTag != 0 && o.popupTag == tag; });
    if (!offer) return;
    Menu* menu = fillForProp(offer->prop, offer->popupBuyTag, [this](Ref* item) { buyPropInMyPopLayerAtBeganPlay(item); });
    PlayerState::KeyName<32> countKey("prop%dKeyName", offer->prop);
    // A player who still owns this booster sees the offer but can't buy it from the popup.
    if (menu && PlayerState::readInt(countKey) > 0) menu->setEnabled(false);
}

void MyBuyPropLayer::addMySpNumBgAndBuyNumInPropRightBottom(Node* sprite, int n) {
    if (!sprite) return;
    Sprite* badge = panelSprite("PropNum.png", Size(40, 40));
    const Size b = badge->getContentSize();
    // The badge sits in the picture's lower-right corner: 40 x 40 on a 100-point wide picture is
    // centred at (80, 20). The scale of 1.2 grows it around that centre, so it sticks out by 4
    // points.
    badge->setPosition(sprite->getContentSize().width - b.width * 0.5f, b.height * 0.5f);
    badge->setScale(1.2f);
    sprite->addChild(badge, 3);
    if (LabelAtlas* label = MenuHelpers::numberLabel(number(n), "propNumLable.png", 18, 26)) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(b.width * 0.5f, b.height * 0.5f);
        badge->addChild(label, 3);
    }
}

// ---- buying ---------------------------------------------------------------------------

bool MyBuyPropLayer::payForProp(int prop, int count) {
    // `count` is the total to store, not an amount to add, so the caller works it out first. False
    // means nothing was written.
    const PropOffer* offer = findOffer([prop](const PropOffer& o) { return o.prop == prop; });
    if (!offer) return false;
    const int coins = PlayerState::readInt("cornNumName");
    if (coins < offer->price) {
        MyStoreLayer* store = MyStoreLayer::sharedMyStoreLayer();
        // The store is one shared layer, so it is opened only when it has no parent yet. It is
        // shifted by half a screen to line up with the screen's corner.
        if (!store->getParent()) {
            MyStoreLayer::showStoreOn(this, kStoreZ, Vec2(-visibleSize.width * 0.5f, -visibleSize.height * 0.5f));
            store->buyCorn();
        }
        return false;
    }
    // The coins and the props they bought in one commit.
    PlayerState::KeyName<32> countKey("prop%dKeyName", prop);
    PlayerState::writeIntsTogether({{"cornNumName", coins - offer->price}, {countKey, count}});
    // The coin label is optional; when set, it shows the same balance that was just stored, such
    // as 450 - 300 = 150.
    if (cornLable) cornLable->setString(number(coins - offer->price));
    return true;
}

void MyBuyPropLayer::buyPropInMainGameScene(Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    // The sender's tag is the one fillForProp gave it; a sender that is not a menu item yields no
    // offer.
    const PropOffer* offer =
        item ? findOffer([item](const PropOffer& o) { return o.buyTag == item->getTag(); }) : nullptr;
    if (!offer) return;
    // A refused payment leaves the panel open and the item enabled, so the player can press it
    // again after visiting the store.
    if (!payForProp(offer->prop, kPropsBought)) return;
    showPropOnTheBar(offer->prop);
    buyPropSuccess(offer->prop);
    PlayerState::writeFloat(PlayerState::KeyName<32>("prop%dProgressKey", offer->prop), 100.f);
    // The item stays in the panel behind the thanks, and disabling it prevents a second charge.
    item->setEnabled(false);
}

void MyBuyPropLayer::buyPropInMyPopLayerAtBeganPlay(Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    const PropOffer* offer = item ? findOffer([item](const PropOffer& o) {
        return o.popupBuyTag != 0 && o.popupBuyTag == item->getTag();
    })
                                  : nullptr;
    if (!offer) return;
    PlayerState::KeyName<32> countKey("prop%dKeyName", offer->prop);
    // The total is capped at three: with none left it becomes 3, and with 2 left the sum of 5 is
    // cut to 3.
    const int count = std::min(PlayerState::addClamped(PlayerState::readInt(countKey), kPropsBought), kPropsBought);
    if (!payForProp(offer->prop, count)) return;
    buyPropSuccess(offer->prop);
    item->setEnabled(false);
    MyPopUp::shareMyPopUp()->selectBoosterForBuyProp();
    PlayerState::writeFloat(PlayerState::KeyName<32>("prop%dProgressKey", offer->prop), 100.f);
}

// ---- success and closing ---------------------------------------------------------------

void MyBuyPropLayer::buyPropSuccess(int prop) {
    const float w = visibleSize.width, h = visibleSize.height;
    Sprite* dialog = panelSprite("gmcgbg.png", Size(w * 0.6f, w * 0.5f));
    dialog->setPosition(0, h * 0.05f);
    dialog->setScale(0.6f * w / dialog->getContentSize().width);
    addChild(dialog, kSuccessDialogZ);
    const float dw = dialog->getContentSize().width, dh = dialog->getContentSize().height;
    Sprite* picture = panelSprite("dh_00.png", Size(150, 150));
    picture->setPosition(dw * 0.5f, dh * 0.7f);
    dialog->addChild(picture, 3);
    // What was bought, between the badge and OK.
    Label* words = MenuHelpers::inkText(PlayerTexts::boostersBought(prop), 26);
    words->setPosition(dw * 0.5f, dh * 0.46f);
    dialog->addChild(words, 3);
    MenuItemSprite* ok = panelItem("ok00.png", "ok01.png", [this, dialog](Ref*) { afterBuyPropSucess(dialog); },
                                   Size(160, 70));
    ok->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::menuOf(ok, dialog, Vec2(dw * 0.5f, dh * 0.27f), 3);
    // The thanks stand alone: the panel under them gives way until OK.
    if (Node* bg = getChildByTag(kBackgroundTag)) bg->setVisible(false);
    // OK is the way on: the panel's close button under it hides.
    MenuHelpers::hideCloseButtonsBehind(dialog, coveredCloseButtons);
}

void MyBuyPropLayer::afterBuyPropSucess(Node* dialog) {
    // Only a dialog still attached to this panel is removed, and `keep` holds it until both
    // removals are done.
    if (dialog && dialog->getParent() == this) {
        RefPtr<Node> keep(dialog);
        dialog->removeAllChildrenWithCleanup(true);
        dialog->removeFromParentAndCleanup(true);
    }
    if (Node* bg = getChildByTag(kBackgroundTag)) bg->setVisible(true);  // it slides away in sight
    closeMyBuyPropLayer();
}

void MyBuyPropLayer::closeMyBuyPropLayer() {
    // The running slide is recognised by its action tag, so no separate flag is needed.
    Node* bg = getChildByTag(kBackgroundTag);
    // A second press while it slides away closes nothing twice.
    if (!bg || bg->getActionByTag(kCloseActionTag)) return;
    // Only the background moves. The dim layer and the touch listener stay for the whole second,
    // so the screen behind takes no touches until the last step removes the layer. On a 600-point
    // high screen the background goes to y = 900, while the top edge is at 300.
    Action* out = Sequence::create({
        MoveTo::create(1.0, Vec2(0, visibleSize.height * 1.5f)),
        CallFunc::create([this] { removeEventDisAndThisLayer(); }),
    });
    out->setTag(kCloseActionTag);
    bg->runAction(out);
}

void MyBuyPropLayer::removeEventDisAndThisLayer() {
    // The steps below destroy the background, whose action is making this call, and may drop the
    // last reference to the layer, so it holds itself until the end.
    RefPtr<MyBuyPropLayer> keep(this);
    if (touchListener) Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
    // Cleared here so that onExit, which follows from the removal below, does not take the
    // listener off again.
    touchListener.reset();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    removeAllChildrenWithCleanup(true);
    // The cover has gone with the other children; clearing the pointer makes a later onEnter build
    // a new one.
    greyCover = nullptr;
    removeFromParentAndCleanup(true);
}
