#pragma once
// The store: a modal overlay with three pages. Hearts (one for 12 diamonds,
// only below five), coins (five packs paid with diamonds) and diamonds (five
// packs bought through the platform's billing; the page waits behind a spinning
// sign for the platform's price texts). A heart or coin purchase shows a
// success dialog over the page; too few diamonds open the diamond page.
//
// One process-wide grey layer, never freed. A caller adds it (showStoreOn) and
// then opens one page; while it is in a running scene it swallows every touch
// that its pages do not take. Leaving the scene, or closing, takes all its
// pages with it, so a later showing starts empty.
#include <functional>
#include <string>
#include <vector>

#include "StorePlatform.h"
#include "engine/EventDispatcher.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class MyStoreLayer : public engine::LayerColor {
public:
    // Children, by tag.
    static constexpr int kHeartPageTag = 5, kCornPageTag = 8, kDiamondPageTag = 15, kWaitingTag = 17;
    // Menu items, by tag: the pages' close buttons, the heart buy button, the
    // coin packs 10..14 (diamond packs are 0..4).
    static constexpr int kHeartCloseTag = 6, kHeartBuyTag = 7, kCornCloseTag = 9, kDiamondCloseTag = 16;
    static constexpr int kFirstCornPackTag = 10;
    // On the diamond page: what the installed platform tells the player (the sandbox's notice).
    static constexpr int kPlatformNoticeTag = 18;
    // On the heart page: when the next free heart comes. Above the diamond page: why it opened.
    static constexpr int kNextHeartTag = 19, kWhyTag = 21;
    // On the diamond page while progress cannot be saved: the band saying so
    // (the packs are disabled and greyed).
    static constexpr int kPurchasesPausedTag = 20;
    static constexpr int kSuccessDialogZ = 12;
    static constexpr int kHeartPriceInDiamonds = 12;
    // Close mode of the heart page that reloads the scene by the heart count.
    static constexpr int kCloseAndReload = 3;
    // How long the diamond page waits for the platform's prices before it comes
    // in with the default texts, so that the player can always close the store.
    static constexpr float kPriceWaitSeconds = 3.0f;

    static MyStoreLayer* sharedMyStoreLayer();
    // Puts the store on `parent` (taking it from any other parent first, with
    // its pages) at `position` in the parent's space, with drawing order `z`.
    static MyStoreLayer* showStoreOn(engine::Node* parent, int z, engine::Vec2 position = engine::Vec2());

    // The pages. `closeMode` goes to the heart page's close button: 3 reloads
    // the scene by the heart count after closing, anything else just closes.
    // Opening a page that is already open does nothing.
    void buyHeart(int closeMode);
    // The heart page for a player who wanted to play: once a heart is bought and
    // its thanks are read, the store goes and `afterBought` runs (into the level).
    void buyHeartThen(int closeMode, std::function<void()> afterBought);
    void buyCorn();
    // `why`, when given, stands on a plate above the page (too few diamonds for
    // what: PlayerTexts::shortOfDiamonds).
    void buyDiamond(const std::string& why = std::string());

    // Buy buttons: a heart and a coin pack ask first, naming what and for how many diamonds.
    void buyHeartItem(engine::Ref* item);
    void buyCornItem(engine::Ref* item);
    // The answers' yes: the purchase, if it can still be paid.
    void payForAHeart();
    void payForCoins(int packTag);
    void buyDiamondItem(engine::Ref* item);

    // Close buttons: the item's page slides out in 0.5 s, then the store goes
    // (and with close mode 3 the scene is reloaded). Nothing without that page.
    void closeStore(engine::Ref* item, int closeMode);
    // Takes every page and the store itself away.
    void removeStore();

    // The thanks, naming what was bought.
    void buySuccess(const std::string& what);
    void afterBuySuccess(engine::Node* dialog);
    // The glow ("halo_0.png" .. "halo_54.png" at 18 frames a second, then a
    // second's rest, for ever) on `sprite` at `position`.
    void buyHeartHaloEffect(engine::Node* sprite, engine::Vec2 position);
    // The diamond page comes in (1.0 s) and the wait sign goes.
    void popBuyDiamondAfterPriceLableLoaded();
    // After the heart page closed in mode 3: play when there are hearts, else the map.
    void callThisMethonIfBuyHeartInMainLayer();
    // New prices were delivered: a diamond page still waiting shows them and comes in.
    void showDeliveredPrices();

    bool onTouchBegan(engine::Touch* touch);
    void onEnter() override;
    void onExit() override;

    // Whether diamond packs may be bought: only while what they bring can be stored.
    static bool canSellDiamonds();

    // Whether the diamond page is still above the screen, waiting for prices.
    bool isWaitingForPrices() const { return waitingForPrices; }

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::Size visibleSize;

private:
    MyStoreLayer() = default;
    // A page sprite at (x, y), scaled to 0.8 of the screen's width, added with z and tag.
    engine::Sprite* addPage(const char* frame, engine::Vec2 position, int z, int tag);
    // Its close button at `position` on the page.
    void addCloseButton(engine::Sprite* page, int tag, int closeMode, float widthFactor, float heightDivisor, int z);
    bool hasPage() const;
    void addPlatformNotice(engine::Sprite* page);
    // Shows the first five texts of theArr on the waiting page; false without five.
    bool fillDeliveredPrices();
    void forgetPriceLabels();
    void removeTouchListener();

    bool waitingForPrices = false;
    bool heartBought = false;
    std::function<void()> onHeartBought;
    // Close buttons of what the store covers, hidden while it is shown, and of
    // the page under a success dialog, hidden until its OK.
    std::vector<engine::RefPtr<engine::Node>> coveredCloseButtons;
    std::vector<engine::RefPtr<engine::Node>> closeButtonsUnderSuccess;
};

// Credits a bought diamond pack 0..4 (10, 52, 105, 556 or 1257 diamonds) and
// shows the new count on the wallet bar. Any other number logs one line and
// credits nothing. True only when the diamonds reached the store's file.
bool buyDiamondsSuccess(int pack);

// The same for a purchase with its token: credited once per token. The
// diamonds and the record of the token (purchaseRecordKey) are written in one
// commit of the player store, so a crash keeps both or neither, and a token
// found recorded credits nothing more. A pack outside 0..4, or an empty or
// oversized token, is refused with one log line.
PurchaseCredit buyDiamondsSuccess(int pack, const std::string& purchaseToken);

// The stored key that records a credited purchase token (its value is the pack).
std::string purchaseRecordKey(const std::string& purchaseToken);

// Diamonds in pack 0..4; 0 for any other number.
int diamondsInPack(int pack);
