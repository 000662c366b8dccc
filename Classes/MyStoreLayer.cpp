#include "MyStoreLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AdmobHelper.h"
#include "GameGlobals.h"
#include "GameTexts.h"
#include "MenuHelpers.h"
#include "MyGoalSchedule.h"
#include "MyLifeCornDiamond.h"
#include "MyWaitting.h"
#include "PlayerState.h"
#include "PlayerTexts.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;
using MenuHelpers::number;

namespace {

// One coin offer. The tag is put on the pack's buy button, and buyCornItem finds the offer again
// by it: tag 12 costs 95 diamonds and gives 10000 coins.
struct CornPack {
    int tag;
    int diamonds;  // what it costs
    int coins;     // what it gives
};
const CornPack kCornPacks[] = {
    {10, 10, 1000}, {11, 28, 3000}, {12, 95, 10000}, {13, 279, 30000}, {14, 449, 50000},
};

constexpr int kDiamondPackCount = 5;
const int kDiamondsInPack[kDiamondPackCount] = {10, 52, 105, 556, 1257};
// Shown until the platform's texts arrive.
const double kDefaultPrices[kDiamondPackCount] = {1.99, 2.99, 3.99, 4.99, 9.99};
// Heights of the price rows on the diamond page, pack 0 at the top: level with their buy buttons.
const float kPriceRows[kDiamondPackCount] = {0.79f, 0.645f, 0.5f, 0.355f, 0.21f};

// Marks the slide-out action, so that closeStore can tell that a page is already leaving.
constexpr int kCloseActionTag = 5301;
// Names the price timer, so that it can be cancelled once prices arrive or the store goes away.
const char* const kPriceWaitKey = "priceWait";
const char* const kStoreSheet = "MyStore.plist";

// Returns the address of the global label pointer, so callers can set and clear it as well as read
// it. There is no range check: pack must be 0..4.
Label** priceLabel(int pack) {
    static Label** const labels[kDiamondPackCount] = {&pricelabel1, &pricelabel2, &pricelabel3, &pricelabel4,
                                                      &pricelabel5};
    return labels[pack];
}

// In dollars, the currency of the store's own price list, as the language writes a price.
std::string defaultPriceText(int pack) {
    return GameTexts::format("store.price", {{"price", GameTexts::decimal(kDefaultPrices[pack], 2)}});
}

// A price text reads dark on its light plate, left of its buy button, and a
// long one (the platform's own currency format) shrinks to the plate.
constexpr float kPricePlateWidth = 92.f;
const Color4B kPriceInk(24, 64, 130, 255);

// Works from the unscaled content size, so it can run again after each new text: 152 wide gives
// scale 0.5, and a later short text goes back to 1. Call it after setString, not before.
void fitPrice(Label* label) {
    const float w = label->getContentSize().width;
    label->setScale(w > kPricePlateWidth ? kPricePlateWidth / w : 1.f);
}

// The heart page's line about the next free heart: the time the wallet bar
// shows, so that the two never read a second apart.
std::string nextHeartText() {
    if (PlayerState::readInt("heartNumName") >= MyGoalSchedule::kMaxHearts) return PlayerTexts::heartsFull();
    int seconds = 29 * 60 + 59;
    MyGoalSchedule* timer = MyGoalSchedule::m_pSchedule;
    if (timer && timer->shownSeconds >= 0) {
        seconds = timer->shownSeconds;
    } else if (timer) {
        seconds = timer->minutes * 60 + timer->tens * 10 + std::max(0, timer->units);
    } else {
        seconds = PlayerState::readInt("minitStrKey", 29) * 60 + PlayerState::readInt("second1StrKey", 5) * 10 +
                  std::max(0, PlayerState::readInt("second2StrKey", 9));
    }
    seconds = std::clamp(seconds, 0, 29 * 60 + 59);
    return PlayerTexts::nextFreeHeart(seconds / 60, seconds % 60);
}

// Store art comes from its own sheet, loaded when a frame is not there yet.
void needStoreFrame(const char* frame) { MenuHelpers::needFrame(frame, kStoreSheet); }

// The sheet has to be loaded before the frame is asked for, hence the order of the two calls.
Sprite* storeSprite(const char* frame, const Size& fallback) {
    needStoreFrame(frame);
    return MenuHelpers::frameOrBlank(frame, fallback);
}

// Only the normal frame is checked before loading, so the selected one should come from the same
// sheet. The tag lets one callback serve several buttons.
MenuItemSprite* storeItem(const char* normal, const char* selected, MenuItem::Callback callback, int tag,
                          const Size& fallback) {
    needStoreFrame(normal);
    MenuItemSprite* item = MenuHelpers::frameItem(normal, selected, std::move(callback), fallback);
    item->setTag(tag);
    return item;
}

// The position is in the parent's own coordinates, and the items are laid out around it.
Menu* menuAt(const std::vector<MenuItem*>& items, Node* parent, const Vec2& position, int z) {
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(position);
    parent->addChild(menu, z);
    return menu;
}

}  // namespace

// Built once, on the first call, and kept for the life of the program: the static pointer holds
// the creation reference, so leaving a parent does not destroy the layer. It starts fully
// transparent; onEnter gives it its colour and size.
MyStoreLayer* MyStoreLayer::sharedMyStoreLayer() {
    static MyStoreLayer* store = [] {
        auto* s = new MyStoreLayer();
        const Size v = Director::getInstance()->getVisibleSize();
        s->initWithColor(Color4B(0, 0, 0, 0), v.width, v.height);
        return s;
    }();
    return store;
}

// Moves the shared layer to the given parent. Under a different parent it is emptied and detached
// first, because a node can have only one parent; under the same parent it is just reordered and
// keeps its pages. A null parent changes nothing. The caller still has to open a page afterwards.
MyStoreLayer* MyStoreLayer::showStoreOn(Node* parent, int z, Vec2 position) {
    MyStoreLayer* store = sharedMyStoreLayer();
    if (!parent) return store;
    if (store->getParent() && store->getParent() != parent) store->removeStore();
    if (store->getParent() == parent) {
        parent->reorderChild(store, z);
    } else {
        parent->addChild(store, z);
    }
    // The last caller may have put it elsewhere (the prop panel places it off its centre).
    store->setPosition(position);
    return store;
}

// ---- shown and hidden ---------------------------------------------------------------

bool MyStoreLayer::onTouchBegan(Touch*) {
    if (!hasPage()) {
        // Left up without a page (its screen went while it was shown): it must
        // never hold the screen with nothing to close.
        log("store: up without a page; taken away");
        // Returning false leaves the touch unclaimed, so it can go on to what lies below.
        removeStore();
        return false;
    }
    // Claims the touch; since the listener swallows, nothing below the store receives it.
    return true;
}

// Runs at each showing, so size, dimming and touch handling are set afresh rather than once at
// creation.
void MyStoreLayer::onEnter() {
    LayerColor::onEnter();
    visibleSize = Director::getInstance()->getVisibleSize();
    setContentSize(visibleSize);
    // Whatever the store opens over recedes, and only the store's close button shows.
    setColor(MenuHelpers::kDimColor);
    setOpacity(MenuHelpers::kDimOpacity);
    MenuHelpers::hideCloseButtonsBehind(this, coveredCloseButtons);
    // Drops a listener left from before, so that there is one at a time.
    removeTouchListener();
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener.get(), this);
}

void MyStoreLayer::onExit() {
    removeTouchListener();
    // Pages never outlive a showing: a later caller opens its own.
    unschedule(kPriceWaitKey);
    removeAllChildrenWithCleanup(true);
    forgetPriceLabels();
    closeButtonsUnderSuccess.clear();  // they went with the pages
    onHeartBought = nullptr;
    heartBought = false;
    MenuHelpers::showCloseButtonsAgain(coveredCloseButtons);
    LayerColor::onExit();
}

// Does nothing when there is no listener, which lets onEnter, onExit and removeStore all call it
// freely.
void MyStoreLayer::removeTouchListener() {
    if (touchListener) Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
    touchListener.reset();
}

// The labels belong to the diamond page, so the globals would dangle once it is destroyed.
// Clearing the flag as well makes a late price delivery or timer do nothing.
void MyStoreLayer::forgetPriceLabels() {
    for (int i = 0; i < kDiamondPackCount; ++i) *priceLabel(i) = nullptr;
    waitingForPrices = false;
}

// Counts any child as a page, so a waiting sign or a success dialog alone also keeps the store up.
bool MyStoreLayer::hasPage() const { return !getChildren().empty(); }

void MyStoreLayer::removeStore() {
    RefPtr<MyStoreLayer> keep(this);
    onHeartBought = nullptr;
    heartBought = false;
    unschedule(kPriceWaitKey);
    removeAllChildrenWithCleanup(true);
    forgetPriceLabels();
    removeTouchListener();
    removeFromParentAndCleanup(true);
}

// ---- page frames ------------------------------------------------------------------------

Sprite* MyStoreLayer::addPage(const char* frame, Vec2 position, int z, int tag) {
    visibleSize = Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    Sprite* page = storeSprite(frame, Size(w * 0.8f, w));
    page->setPosition(position);
    // Makes the page 0.8 of the screen's width whatever the size of its art: on a screen 640 wide,
    // art 400 wide gets scale 1.28. Children are placed in unscaled page units, so callers use the
    // content size and not the scaled one.
    page->setScale(0.8f * w / page->getContentSize().width);
    addChild(page, z, tag);
    // A page opened over another one (too few diamonds) is the only one to close.
    if (isRunning()) MenuHelpers::hideCloseButtonsBehind(page, coveredCloseButtons);
    return page;
}

// Measures from the page's top right corner in button sizes. With a 60 x 60 button, a factor of
// 1.5 puts its centre 90 in from the right and a divisor of 1.5 puts it 40 below the top. The tag
// tells closeStore which page to slide out; closeMode travels in the callback.
void MyStoreLayer::addCloseButton(Sprite* page, int tag, int closeMode, float widthFactor, float heightDivisor, int z) {
    MenuItemSprite* close = storeItem("close00.png", "close01.png",
                                      [this, closeMode](Ref* item) { closeStore(item, closeMode); }, tag, Size(60, 60));
    const Size image = close->getContentSize();
    close->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::widenTouchArea(close);
    const Size p = page->getContentSize();
    menuAt({close}, page, Vec2(p.width - widthFactor * image.width, p.height - image.height / heightDivisor), z);
}

// ---- hearts -----------------------------------------------------------------------------

void MyStoreLayer::buyHeart(int closeMode) {
    if (getChildByTag(kHeartPageTag)) return;
    visibleSize = Director::getInstance()->getVisibleSize();
    Sprite* page = addPage("buyHeartBg.png", Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f), 1,
                           kHeartPageTag);
    const float pw = page->getContentSize().width, ph = page->getContentSize().height;

    Sprite* heart = storeSprite("bigHeart.png", Size(150, 140));
    heart->setPosition(pw * 0.5f, ph * 0.68f);
    page->addChild(heart, 3);
    buyHeartHaloEffect(page, heart->getPosition());

    addCloseButton(page, kHeartCloseTag, closeMode, 1.3f, 1.2f, 3);

    // When the next free heart comes, counted down while the page is up.
    Label* next = MenuHelpers::inkText(nextHeartText(), 24);
    next->setPosition(pw * 0.5f, ph * 0.29f);
    page->addChild(next, 3, kNextHeartTag);
    next->schedule([next](float) { next->setString(nextHeartText()); }, 1.0f, "nextHeart");

    MenuItemSprite* buy = storeItem("buyHeaPri00.png", "buyHeaPri01.png", [this](Ref* item) { buyHeartItem(item); },
                                    kHeartBuyTag, Size(240, 96));
    // Inside the frame, clear of its rim.
    Menu* menu = menuAt({buy}, page, Vec2(pw * 0.5f, ph * 0.165f), 3);
    if (LabelAtlas* price = MenuHelpers::priceTag(kHeartPriceInDiamonds)) {
        const Size image = buy->getContentSize();
        price->setPosition(menu->getPositionX() - image.width * 0.2f, menu->getPositionY() - image.height * 0.25f);
        page->addChild(price, 6);
    }
}

void MyStoreLayer::buyHeartItem(Ref*) {
    const int hearts = PlayerState::readInt("heartNumName");
    if (hearts >= MyGoalSchedule::kMaxHearts) return;
    const int diamonds = PlayerState::readInt("diamondNumName");
    if (diamonds < kHeartPriceInDiamonds) {
        buyDiamond(PlayerTexts::shortOfDiamonds(kHeartPriceInDiamonds - diamonds, PlayerTexts::ShortFor::Heart));
        return;
    }
    MenuHelpers::ask(this, kSuccessDialogZ, PlayerTexts::buyAHeart(), PlayerTexts::forDiamonds(kHeartPriceInDiamonds),
                     "askBuy00.png", "askCancel00.png", [this] { payForAHeart(); });
}

void MyStoreLayer::payForAHeart() {
    const int hearts = PlayerState::readInt("heartNumName");
    const int diamonds = PlayerState::readInt("diamondNumName");
    // Asked a while ago: what stands now decides.
    if (hearts >= MyGoalSchedule::kMaxHearts || diamonds < kHeartPriceInDiamonds) return;
    // Both sides of the exchange in one commit: a crash cannot keep one without the other.
    PlayerState::writeIntsTogether({{"heartNumName", hearts + 1}, {"diamondNumName", diamonds - kHeartPriceInDiamonds}});
    if (heartLable) heartLable->setString(number(hearts + 1));
    if (diamondLable) diamondLable->setString(number(diamonds - kHeartPriceInDiamonds));
    heartBought = true;
    buySuccess(PlayerTexts::heartBought());
    if (hearts + 1 > MyGoalSchedule::kMaxHearts - 1) MyGoalSchedule::stopRemoveInitCountDownIconAndAddFullIcon();
}

void MyStoreLayer::buyHeartThen(int closeMode, std::function<void()> afterBought) {
    buyHeart(closeMode);
    onHeartBought = std::move(afterBought);
}

// ---- coins ------------------------------------------------------------------------------

void MyStoreLayer::buyCorn() {
    if (getChildByTag(kCornPageTag)) return;
    visibleSize = Director::getInstance()->getVisibleSize();
    Sprite* page = addPage("buyCornBg.png", Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f), 1,
                           kCornPageTag);
    const float pw = page->getContentSize().width, ph = page->getContentSize().height;
    addCloseButton(page, kCornCloseTag, 1, 1.5f, 1.5f, 3);
    std::vector<MenuItem*> packs;
    for (const CornPack& p : kCornPacks)
        packs.push_back(storeItem("buy00.png", "buy01.png", [this](Ref* item) { buyCornItem(item); }, p.tag,
                                  Size(150, 60)));
    Menu* menu = menuAt(packs, page, Vec2(pw * 0.79f, ph * 0.49f), 3);
    menu->alignItemsVerticallyWithPadding(ph * 0.07f);
}

void MyStoreLayer::buyCornItem(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    const CornPack* pack = nullptr;
    for (const CornPack& p : kCornPacks)
        if (item && item->getTag() == p.tag) pack = &p;
    if (!pack) return;
    const int diamonds = PlayerState::readInt("diamondNumName");
    if (diamonds < pack->diamonds) {
        buyDiamond(PlayerTexts::shortOfDiamonds(pack->diamonds - diamonds, PlayerTexts::ShortFor::Coins, pack->coins));
        return;
    }
    const int tag = pack->tag;
    MenuHelpers::ask(this, kSuccessDialogZ, PlayerTexts::buyCoins(pack->coins), PlayerTexts::forDiamonds(pack->diamonds),
                     "askBuy00.png", "askCancel00.png", [this, tag] { payForCoins(tag); });
}

void MyStoreLayer::payForCoins(int tag) {
    const CornPack* pack = nullptr;
    for (const CornPack& p : kCornPacks)
        if (p.tag == tag) pack = &p;
    if (!pack) return;
    const int coins = PlayerState::readInt("cornNumName");
    const int diamonds = PlayerState::readInt("diamondNumName");
    if (diamonds < pack->diamonds) return;  // spent elsewhere meanwhile
    // Only a purchase writes: an untouched wallet keeps its keys as they are.
    PlayerState::writeIntsTogether({{"cornNumName", PlayerState::addClamped(coins, pack->coins)},
                                    {"diamondNumName", diamonds - pack->diamonds}});
    buySuccess(PlayerTexts::coinsBought(pack->coins));
    if (cornLable) cornLable->setString(number(PlayerState::readInt("cornNumName")));
    if (diamondLable) diamondLable->setString(number(PlayerState::readInt("diamondNumName")));
}

// ---- diamonds ---------------------------------------------------------------------------

void MyStoreLayer::buyDiamond(const std::string& why) {
    if (getChildByTag(kDiamondPageTag)) return;
    visibleSize = Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width, h = visibleSize.height;

    if (MyWaitting* sign = MyWaitting::createWithBgImage("loading.png")) {
        sign->setPosition(w * 0.5f, h * 0.5f);
        addChild(sign, 1, kWaitingTag);
        sign->startAnimation();
        sign->setVisible(true);
        // The player is told what the sign waits for.
        Label* words = Label::createWithSystemFont(GameTexts::get("store.prices"), GameTexts::font(), 28);
        words->setPosition(sign->getContentSize().width * 0.5f, -30.f);
        sign->addChild(words);
    }

    Sprite* page = addPage("buyDiamondBg.png", Vec2(w * 0.5f, h * 1.5f), 3, kDiamondPageTag);
    const float pw = page->getContentSize().width, ph = page->getContentSize().height;
    for (int i = 0; i < kDiamondPackCount; ++i) {
        Label* label = Label::createWithSystemFont(defaultPriceText(i), GameTexts::font(), 32);
        label->setTextColor(kPriceInk);
        fitPrice(label);
        label->setPosition(pw * 0.58f, ph * kPriceRows[i]);
        page->addChild(label, 3);
        *priceLabel(i) = label;
    }
    addCloseButton(page, kDiamondCloseTag, 1, 1.5f, 1.5f, 3);
    std::vector<MenuItem*> packs;
    for (int i = 0; i < kDiamondPackCount; ++i)
        packs.push_back(storeItem("buy00.png", "buy01.png", [this](Ref* item) { buyDiamondItem(item); }, i,
                                  Size(150, 60)));
    Menu* menu = menuAt(packs, page, Vec2(pw * 0.79f, ph * 0.5f), 3);
    menu->alignItemsVerticallyWithPadding(ph * 0.07f);
    addPlatformNotice(page);
    if (!why.empty()) {
        // Why the page opened, on a plate above it.
        Sprite* plate = storeSprite("notePlate.png", Size(580, 100));
        plate->setPosition(pw * 0.5f, ph + plate->getContentSize().height * 0.5f + 12);
        page->addChild(plate, 4, kWhyTag);
        Label* words = Label::createWithSystemFont(why, GameTexts::font(), 26);
        words->setTextColor(Color4B(255, 255, 255, 255));
        const Size plateSize = plate->getContentSize();
        words->setPosition(plateSize.width * 0.5f, plateSize.height * 0.5f);
        if (words->getContentSize().width > plateSize.width * 0.92f)
            words->setScale(plateSize.width * 0.92f / words->getContentSize().width);
        plate->addChild(words, 1);
    }
    if (!canSellDiamonds()) {
        // Money must not go for diamonds that may be gone at the next start.
        menu->setEnabled(false);
        for (MenuItem* pack : packs) {
            pack->setEnabled(false);
            pack->setColor(Color3B(150, 150, 150));
        }
        const float bw = pw * 0.86f, bh = 100.f;
        LayerColor* band = LayerColor::create(Color4B(255, 250, 238, 240), bw, bh);
        band->setPosition((pw - bw) * 0.5f, ph * 0.5f - bh * 0.5f);
        page->addChild(band, 4, kPurchasesPausedTag);
        Label* paused = Label::createWithSystemFont(PlayerTexts::purchasesPaused(), GameTexts::font(), 28);
        paused->setTextColor(Color4B(170, 20, 20, 255));
        paused->setHorizontalAlignment(Label::HAlign::Center);
        if (paused->getContentSize().width > bw * 0.94f) paused->setScale(bw * 0.94f / paused->getContentSize().width);
        paused->setPosition(bw * 0.5f, bh * 0.5f);
        band->addChild(paused);
    }
    waitingForPrices = true;
    if (fillDeliveredPrices()) {
        popBuyDiamondAfterPriceLableLoaded();
        return;
    }
    // No usable price list yet: it may still come (showDeliveredPrices); if it
    // does not, the page comes in with its default texts and can be closed.
    scheduleOnce(
        [this](float) {
            if (!waitingForPrices) return;
            debug("store: no prices from the platform; the diamond page shows its own");
            popBuyDiamondAfterPriceLableLoaded();
        },
        kPriceWaitSeconds, kPriceWaitKey);
}

void MyStoreLayer::addPlatformNotice(Sprite* page) {
    StorePlatform* platform = StorePlatform::installed();
    const std::string notice = platform ? platform->notice() : std::string();
    if (notice.empty()) return;
    // Nobody may take the sandbox for a real shop: its notice sits on the page itself.
    const Size p = page->getContentSize();
    Label* label = Label::createWithSystemFont(notice, GameTexts::font(), 24);
    label->setTextColor(Color4B(200, 20, 20, 255));
    // Longer in some languages: it shrinks to stay on the page.
    if (label->getContentSize().width > p.width * 0.84f)
        label->setScale(p.width * 0.84f / label->getContentSize().width);
    label->setPosition(p.width * 0.5f, p.height * 0.1f);
    page->addChild(label, 4, kPlatformNoticeTag);
}

// All or nothing: with fewer than five texts it changes no label and returns false, so default and
// delivered prices are not mixed on one page. Extra texts are ignored, and a cleared label is
// skipped.
bool MyStoreLayer::fillDeliveredPrices() {
    if (!theArr || theArr->size() < kDiamondPackCount) return false;
    for (int i = 0; i < kDiamondPackCount; ++i) {
        if (Label* label = *priceLabel(i)) {
            label->setString((*theArr)[static_cast<size_t>(i)]);
            fitPrice(label);
            label->setVisible(true);
        }
    }
    return true;
}

// Acts only while the page is still waiting. Once the timer has brought the page in with its
// default texts, a later delivery leaves them alone.
void MyStoreLayer::showDeliveredPrices() {
    if (waitingForPrices && getChildByTag(kDiamondPageTag) && fillDeliveredPrices()) popBuyDiamondAfterPriceLableLoaded();
}

// Ends the wait, whether prices came or the timer ran out. The flag and the timer are cleared
// before the move starts, so the page slides in once per opening.
void MyStoreLayer::popBuyDiamondAfterPriceLableLoaded() {
    Node* page = getChildByTag(kDiamondPageTag);
    if (!page) return;
    waitingForPrices = false;
    unschedule(kPriceWaitKey);
    page->runAction(MoveTo::create(1.0, Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f)));
    if (auto* sign = dynamic_cast<MyWaitting*>(getChildByTag(kWaitingTag))) {
        sign->stopAnimation();
        // Only hidden; the sign stays a child until the store is emptied.
        sign->setVisible(false);
    }
}

void MyStoreLayer::buyDiamondItem(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item || item->getTag() < 0 || item->getTag() >= kDiamondPackCount) return;
    if (!canSellDiamonds()) return;
    AdmobHelper::clickBuyPropsOkButton(item->getTag());
}

namespace {

// As unsigned, a negative number becomes very large (-1 turns into 4294967295), so one comparison
// rejects both ends of the range.
bool knownPack(int pack) {
    if (static_cast<unsigned>(pack) < static_cast<unsigned>(kDiamondPackCount)) return true;
    log("======error,buyDiamondsSuccess %d\n", pack);
    return false;
}

// The wallet after the pack. A purchase reported before the wallet bar first
// stored the diamonds must not cost the player the starting ones.
int diamondsWith(int pack) {
    return PlayerState::addClamped(PlayerState::readInt("diamondNumName", PlayerState::kFirstDiamonds),
                                   kDiamondsInPack[pack]);
}

void showDiamonds(int diamonds) {
    if (diamondLable) diamondLable->setString(number(diamonds));
}

}  // namespace

bool MyStoreLayer::canSellDiamonds() { return !engine::KeyValueStore::shared().isInMemory(); }

// Gives 0 for an unknown pack and, unlike knownPack, does not log it.
int diamondsInPack(int pack) {
    return static_cast<unsigned>(pack) < static_cast<unsigned>(kDiamondPackCount) ? kDiamondsInPack[pack] : 0;
}

// The prefix keeps purchase records apart from the wallet's own keys: token abc is stored under
// purchase:abc.
std::string purchaseRecordKey(const std::string& purchaseToken) { return "purchase:" + purchaseToken; }

bool buyDiamondsSuccess(int pack) {
    if (!knownPack(pack)) return false;
    // Without a token nothing tells a second report from a new purchase: one
    // credited in memory now and saved later would be credited again when the
    // host reports it once more. It stays open until it can be stored.
    if (engine::KeyValueStore::shared().isInMemory()) {
        log("store: %d diamonds not credited: progress cannot be saved now", kDiamondsInPack[pack]);
        return false;
    }
    const int diamonds = diamondsWith(pack);
    const bool stored = PlayerState::writeIntsTogether({{"diamondNumName", diamonds}});
    if (!stored) log("store: %d diamonds credited but not on disk yet", kDiamondsInPack[pack]);
    showDiamonds(diamonds);
    return stored;
}

PurchaseCredit buyDiamondsSuccess(int pack, const std::string& purchaseToken) {
    if (!knownPack(pack)) return PurchaseCredit::Refused;
    if (purchaseToken.empty() || purchaseToken.size() > AdmobHelper::kMaxPurchaseTokenBytes ||
        purchaseToken.find('\0') != std::string::npos) {
        log("store: purchase %s of pack %d has no usable token; nothing credited",
            purchaseTokenDigest(purchaseToken).c_str(), pack);
        return PurchaseCredit::Refused;
    }
    const std::string record = purchaseRecordKey(purchaseToken);
    if (PlayerState::intKeyExists(record.c_str())) {
        // Reported again, maybe because its consumption never reached the
        // billing service: consuming is right once that credit is on disk.
        if (PlayerState::commitTogether()) return PurchaseCredit::CreditedBefore;
        log("store: a purchase of pack %d is credited but not on disk; it stays open", pack);
        return PurchaseCredit::NotStored;
    }
    // One commit holds both: a crash keeps both or neither.
    const int diamonds = diamondsWith(pack);
    PlayerState::writeIntUncommitted("diamondNumName", diamonds);
    PlayerState::writeIntUncommitted(record.c_str(), pack);
    PurchaseSteps::reach(PurchaseStep::BeforeCommit);
    const bool stored = PlayerState::commitTogether();
    PurchaseSteps::reach(PurchaseStep::AfterCommit);
    showDiamonds(diamonds);
    if (!stored) {
        log("store: %d diamonds credited but not on disk yet; the purchase stays open", kDiamondsInPack[pack]);
        return PurchaseCredit::NotStored;
    }
    return PurchaseCredit::Credited;
}

// ---- closing ----------------------------------------------------------------------------

void MyStoreLayer::closeStore(Ref* sender, int closeMode) {
    // The sender's tag chooses what slides out. A sender that is none of the three close buttons
    // moves the whole layer.
    auto* item = dynamic_cast<Node*>(sender);
    const int tag = item ? item->getTag() : Node::kInvalidTag;
    Node* target = this;
    if (tag == kHeartCloseTag) {
        target = getChildByTag(kHeartPageTag);
    } else if (tag == kCornCloseTag) {
        target = getChildByTag(kCornPageTag);
    } else if (tag == kDiamondCloseTag) {
        target = getChildByTag(kDiamondPageTag);
    }
    // A second press while the page slides out closes nothing twice.
    if (!target || target->getActionByTag(kCloseActionTag)) return;
    // Stops a slide-in that is still running; otherwise two moves would pull the page to different
    // places.
    target->stopAllActions();
    Action* out = Sequence::create({
        MoveTo::create(0.5, Vec2(visibleSize.width * 0.5f, visibleSize.height * 1.5f)),
        CallFunc::create([this, closeMode] {
            // Empties and detaches the whole store, not just the page that slid out, so a heart
            // page under the diamond page goes too. The reload comes after this, when the store is
            // already off the screen.
            removeStore();
            if (closeMode == kCloseAndReload) callThisMethonIfBuyHeartInMainLayer();
        }),
    });
    // Tagged before it runs, so that the check above sees it on the next press.
    out->setTag(kCloseActionTag);
    target->runAction(out);
}

// Passes the reload on to the shared wallet bar; closeStore calls it only for kCloseAndReload.
void MyStoreLayer::callThisMethonIfBuyHeartInMainLayer() {
    MyLifeCornDiamond::sharedMyLifeCornDiamond()->reLoadingMainGameLayerWhenBuyHeartDone();
}

// ---- success dialog and glow ------------------------------------------------------------

void MyStoreLayer::buySuccess(const std::string& what) {
    visibleSize = Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width, h = visibleSize.height;
    Sprite* dialog = storeSprite("gmcgbg.png", Size(w * 0.6f, w * 0.5f));
    dialog->setPosition(w * 0.5f, h * 0.5f);
    dialog->setScale(0.6f * w / dialog->getContentSize().width);
    addChild(dialog, kSuccessDialogZ);
    const float dw = dialog->getContentSize().width, dh = dialog->getContentSize().height;

    Sprite* picture = storeSprite("dh_00.png", Size(150, 150));
    picture->setPosition(dw * 0.5f, dh * 0.7f);
    dialog->addChild(picture, 3);
    buyHeartHaloEffect(dialog, picture->getPosition());
    // What was bought, between the badge and OK.
    Label* words = MenuHelpers::inkText(what, 26);
    words->setPosition(dw * 0.5f, dh * 0.46f);
    dialog->addChild(words, 3);

    MenuItemSprite* ok = storeItem("ok00.png", "ok01.png", [this, dialog](Ref*) { afterBuySuccess(dialog); },
                                   Node::kInvalidTag, Size(160, 70));
    ok->setBackRole(Node::BackRole::ClosesDialog);
    menuAt({ok}, dialog, Vec2(dw * 0.5f, dh * 0.27f), 3);
    // It stands alone: the page under it gives way to it.
    if (Node* under = getChildByTag(kHeartPageTag)) under->setVisible(false);
    if (Node* under = getChildByTag(kCornPageTag)) under->setVisible(false);

    // The page under the dialog takes nothing until OK, nor shows its close button.
    MenuHelpers::hideCloseButtonsBehind(dialog, closeButtonsUnderSuccess);
    MenuHelpers::holdTouches(dialog);
}

void MyStoreLayer::afterBuySuccess(Node* dialog) {
    if (!dialog || dialog->getParent() != this) return;
    RefPtr<Node> keep(dialog);
    dialog->removeAllChildrenWithCleanup(true);
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(dialog);
    dialog->removeFromParentAndCleanup(true);
    MenuHelpers::showCloseButtonsAgain(closeButtonsUnderSuccess);
    // A heart bought to play: on into the level.
    if (heartBought && onHeartBought) {
        std::function<void()> then = std::move(onHeartBought);
        onHeartBought = nullptr;
        heartBought = false;
        removeStore();
        then();
        return;
    }
    heartBought = false;
    for (int tag : {kHeartPageTag, kCornPageTag})
        if (Node* under = getChildByTag(tag)) under->setVisible(true);
}

void MyStoreLayer::buyHeartHaloEffect(Node* sprite, Vec2 position) {
    if (!sprite) return;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("halo.plist", "halo.pvr.ccz");
    Sprite* halo = Sprite::createWithSpriteFrameName("halo_0.png");
    if (!halo) return;  // no glow art: the picture shows without it
    halo->setPosition(position);
    // Added at the default z of 0, so the glow lies behind the picture, which both callers add at
    // 3.
    sprite->addChild(halo);
    std::vector<std::string> names;
    char name[24];
    for (int i = 0; i <= 54; ++i) {
        std::snprintf(name, sizeof name, "halo_%d.png", i);
        names.push_back(name);
    }
    Animation* glow = Animation::createWithFrameNames(names, 1.f / 18.f);
    // 55 frames at 18 per second run for about 3.06 s; with the 1 s pause a round takes about 4.06
    // s. It repeats until the halo is removed with its page or dialog.
    halo->runAction(RepeatForever::create(Sequence::create({Animate::create(glow), DelayTime::create(1.0)})));
}
