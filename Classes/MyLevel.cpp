/*
 * Builds the level map and drives it until a level is chosen. init takes the shared wallet bar
 * over from the map before, hangs the options button on it, and lets initVellumFileAndScrollView
 * load the layout and work out latestLevel before the buttons up to that level are opened. A tap
 * on an open level puts its number into the global MyLevelNum, and initMyLevelGoal checks that the
 * goals can be read before it shows the popup. A level bar that waits to be bought leads through a
 * dialog to buyLevelBar, which moves latestLevel and the stored "MyLevelLatestNum" on together.
 */
#include "MyLevel.h"

#include "MyLevelDone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameGlobals.h"
#include "GameTexts.h"
#include "HardLevels.h"
#include "LevelGoals.h"
#include "MenuHelpers.h"
#include "MyGoalSchedule.h"
#include "MyLifeCornDiamond.h"
#include "MyOptions.h"
#include "MyPopUp.h"
#include "PlayerState.h"
#include "PlayerTexts.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {
// Where a level bar stands from its level's button, in scaled button sizes.
struct LevelBarPlace {
    // Has to lie in 1..kLevelCount: bars are placed while the map walks its levels.
    int level;
    // Counted from the button's position; a negative dx, as after level 39, puts the bar to the
    // left.
    float dx, dy;
};
// isLevelBarLevel asks this table too. MyLevelDone::intoNextLevel names these levels in a list of
// its own, so a bar added here must be added there, or the Next button would walk past it.
const LevelBarPlace kLevelBars[] = {{19, 1.1f, 0.45f}, {39, -1.5f, 1.8f}, {59, 1.1f, 1.1f}, {79, 1.0f, 1.05f},
                                    {99, 1.4f, 1.4f}};

// Null means that the level has no bar. The pointer leads into the constant table, so it stays
// valid and nobody frees it.
const LevelBarPlace* levelBarPlace(int level) {
    for (const LevelBarPlace& p : kLevelBars)
        if (p.level == level) return &p;
    return nullptr;
}

// Children of a bar's "Button_1": hidden while the bar is closed, lit once it is bought or lies
// behind the latest level.
const char* const kBarImages[] = {"ImageView_1", "ImageView_2", "ImageView_3"};
constexpr int kSlideOutTag = 7;  // the level bar dialog is already leaving

// A null widget is passed over, so callers can hand on a failed lookup or dynamic_cast without a
// check.
void dimAndHide(ui::Widget* w) {
    if (!w) return;
    w->setBright(false);
    w->setVisible(false);
}

void brightAndShow(ui::Widget* w) {
    if (!w) return;
    w->setBright(true);
    w->setVisible(true);
}

// A null parent gives null, so one lookup can feed the next and only the last result needs a test.
ui::Widget* childWidget(Node* parent, const char* name) {
    return parent ? ui::seekWidgetByName(parent, name) : nullptr;
}
}  // namespace

bool MyLevel::isLevelBarLevel(int level) { return levelBarPlace(level) != nullptr; }

// When the layer cannot be built the scene comes back empty, not null.
Scene* MyLevel::createScene() {
    Scene* scene = Scene::create();
    if (MyLevel* layer = MyLevel::create()) scene->addChild(layer);
    return scene;
}

Scene* MyLevel::createSceneSayingLevelCannotOpen(int level) {
    Scene* scene = Scene::create();
    if (MyLevel* layer = MyLevel::create()) {
        scene->addChild(layer);
        layer->sayLevelCannotOpen(level);
    }
    return scene;
}

MyLevel* MyLevel::create() {
    auto* layer = new MyLevel();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

MyLevel::~MyLevel() {
    // A map built but never shown has not gone through onExit.
    takeOptionsButtonOffTheWallet();
}

void MyLevel::takeOptionsButtonOffTheWallet() {
    // Its callback reaches this map: it must not outlive it on the wallet.
    if (optionsMenu && optionsMenu->getParent()) optionsMenu->removeFromParentAndCleanup(true);
    // Both onExit and the destructor come through here; after this reset the second call finds
    // nothing to do.
    optionsMenu.reset();
}

bool MyLevel::init() {
    if (!Layer::init()) return false;
    // The first-run values the map writes (the wallet, the latest level, the
    // level bars) go to disk in one commit.
    PlayerState::OneCommit oneCommit;
    Director* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    GameTexts::usePendingLanguage();  // before any art: the language the phone changed to
    TextureCache::getInstance()->setPvrImagesHavePremultipliedAlpha(true);

    MyLifeCornDiamond* wallet = MyLifeCornDiamond::sharedMyLifeCornDiamond();
    // Still on the map this one replaces: the bar moves over, the old map keeps nothing.
    if (wallet->getParent()) wallet->removeFromParentAndCleanup(false);
    // z 12 keeps the wallet, and the options button on it, above the layout at z 3 and below the
    // dialogs and notices.
    addChild(wallet, 12);
    wallet->initMyLifeCornDiamond();

    // With five hearts there is nothing to wait for, so the timer starts only below that.
    if (PlayerState::readInt("heartNumName") < 5) MyGoalSchedule::start(1.0f, 0.0f);

    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("OptionsMenu.plist");
    isOptionsOpen = false;
    isOptionsShown = false;
    // Both faces of the toggle use the same pictures: whether the options are open is kept in
    // isOptionsOpen and isOptionsShown, not in the face that is up.
    MenuItemSprite* off = MenuHelpers::frameItem("MusicMenu00.png", "MusicMenu01.png", nullptr);
    MenuItemSprite* on = MenuHelpers::frameItem("MusicMenu00.png", "MusicMenu01.png", nullptr);
    const Size image = off->getContentSize();
    MenuItemToggle* options = MenuItemToggle::createWithCallback([this](Ref*) { PopMusicScene(); }, {off, on});
    options->setBackRole(Node::BackRole::SceneButton);
    optionsMenu = Menu::create({options});
    optionsMenu->setPosition(visibleSize.width - image.width * 0.5f, visibleSize.height - image.height * 0.5f);
    wallet->addChild(optionsMenu.get(), 21);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    // latestLevel comes out of this call and the next one opens the buttons up to it, so the two
    // cannot change places.
    initVellumFileAndScrollView();
    useEnableBtnReplaceDisableBtnIfThisLevelIsPass();
    // What is played now may be gone at the next start: the player is told so.
    if (KeyValueStore::shared().isInMemory()) addNotice(PlayerTexts::progressNotSaved(), kSavingNoticeTag, 0.05f);
    return true;
}

Node* MyLevel::addNotice(const std::string& text, int tag, float heightFactor) {
    if (Node* old = getChildByTag(tag)) old->removeFromParentAndCleanup(true);
    const float h = 56.f;
    LayerColor* strip = LayerColor::create(Color4B(30, 30, 40, 200), visibleSize.width, h);
    strip->setPosition(0, visibleSize.height * heightFactor);
    Label* words = Label::createWithSystemFont(text, GameTexts::font(), 28);
    words->setTextColor(Color4B(255, 255, 255, 255));
    // Some languages say it at more length: it shrinks to the strip.
    if (words->getContentSize().width > visibleSize.width * 0.94f)
        words->setScale(visibleSize.width * 0.94f / words->getContentSize().width);
    words->setPosition(visibleSize.width * 0.5f, h * 0.5f);
    strip->addChild(words);
    addChild(strip, 30, tag);
    return strip;
}

// Called again within the four seconds, it drops the old strip together with its countdown, so the
// new text gets its full time.
void MyLevel::sayLevelCannotOpen(int level) {
    Node* strip = addNotice(PlayerTexts::levelCannotOpen(level), kLevelNoticeTag, 0.12f);
    strip->runAction(Sequence::create({DelayTime::create(4.0), RemoveSelf::create()}));
}

// Null when the layout is missing or holds no such button; callers have to test it.
ui::Widget* MyLevel::levelButton(int n) const {
    // By the panel's own children: every button also holds a child with tag 2.
    return panel ? dynamic_cast<ui::Widget*>(panel->getChildByTag(n)) : nullptr;
}

// The bar of level 19 hangs under tag 19 * 331 = 6289, far above the level tags 1..114, so the two
// kinds of children cannot be mistaken for each other.
ui::Widget* MyLevel::levelBarButton(int n) const {
    return panel ? childWidget(panel->getChildByTag(n * kLevelBarTagFactor), "Button_1") : nullptr;
}

// Heights count up from the bottom while the percent counts down from the top, hence the
// subtraction. With a view of 1000 in a container of 5000, y = 2500 gives 100 * (5000 - 500 -
// 2500) / 4000 = 50. y = 4800 would give -7.5 and is held at 0, the top end.
float MyLevel::scrollPercentToShow(float y, float viewHeight, float innerHeight) {
    const float range = innerHeight - viewHeight;
    if (!(range > 0.f)) return 0.f;  // nothing to scroll
    const float percent = 100.f * (innerHeight - viewHeight * 0.5f - y) / range;
    return std::clamp(percent, 0.f, 100.f);
}

void MyLevel::initVellumFileAndScrollView() {
    float scale = 1.f;
    if (ui::Widget* root = ui::loadLayout("NewUI_1.json")) {
        const float layoutWidth = root->getContentSize().width;
        // The layout is fitted by width alone, and the view's height is divided by the same scale
        // to fill the screen. A layout 640 wide on a 1080 by 1920 screen gets scale 1.6875 and a
        // view about 1138 high in layout units.
        if (layoutWidth > 0) scale = visibleSize.width / layoutWidth;
        root->setScale(scale);
        root->setPosition(0, 0);
        addChild(root, 3);
        scrollView = dynamic_cast<ui::ScrollView*>(ui::seekWidgetByName(root, "ScrollView_22"));
        if (scrollView) {
            // The view is anchored at its top-right corner: this size and position fill the screen.
            const Size view(layoutWidth, visibleSize.height / scale);
            scrollView->setContentSize(view);
            scrollView->setPosition(view.width, view.height);
            panel = childWidget(scrollView, "Panel_1");
        }
        if (!panel) log("map: \"NewUI_1.json\" has no \"ScrollView_22\" with a \"Panel_1\"");
    }

    latestLevel = 1;
    // The default -1 stands for "nothing stored yet", which is kept apart from a stored value out
    // of range: only the former writes level 1 back.
    const int stored = PlayerState::readInt("MyLevelLatestNum", -1);
    if (stored == -1) {
        PlayerState::writeInt("MyLevelLatestNum", 1);
    } else if (stored < 1 || stored > kLevelCount) {
        // Never written by the game: open what can be opened rather than nothing at all.
        latestLevel = std::clamp(stored, 1, kLevelCount);
        log("map: stored latest level %d is outside 1..%d; using %d", stored, kLevelCount, latestLevel);
    } else {
        latestLevel = stored;
    }

    // One pass upwards does three things for each level: it dims the button, hangs the level bar
    // if there is one, and moves latestLevel on. The upward order lets latestLevel climb over
    // several passed levels in a single run.
    for (int i = 1; i <= kLevelCount; ++i) {
        ui::Widget* button = levelButton(i);
        if (button) {
            button->setBright(false);
            button->setTouchEnabled(false);
            button->setAnchorPoint(Vec2(0, 0));
            dimAndHide(dynamic_cast<ui::Widget*>(button->getChildByName("LabelAtlas_1")));
            dimAndHide(dynamic_cast<ui::Widget*>(button->getChildByTag(2)));
        }

        if (isLevelBarLevel(i)) {
            PlayerState::KeyName<16> passKey("LevelPass%d", i);
            // -10 marks a key that was never written; a value already stored is left alone.
            if (PlayerState::readInt(passKey, -10) == -10) PlayerState::writeInt(passKey, 3);
            ui::Widget* bar = button ? ui::loadLayout("NewPass_1.json") : nullptr;
            if (bar) {
                const LevelBarPlace* place = levelBarPlace(i);
                const Size size = button->getContentSize();
                // The bar is a sibling of the button in the panel, so it starts from the button's
                // position. For a button 100 wide at scale 1.5, level 39 moves its bar by 1.5 *
                // 100 * -1.5 = -225.
                bar->setPosition(button->getPosition() +
                                 Vec2(scale * size.width * place->dx, scale * size.height * place->dy));
                if (ui::Widget* barButton = childWidget(bar, "Button_1")) {
                    barButton->setBright(false);
                    barButton->setVisible(true);
                    barButton->setTouchEnabled(false);
                    for (const char* name : kBarImages) dimAndHide(childWidget(barButton, name));
                }
                panel->addChild(bar, 9, i * kLevelBarTagFactor);
            }
        }

        // With latestLevel at 5 and levels 5 and 6 passed, i = 5 makes it 6, i = 6 makes it 7, and
        // an unpassed 7 ends the climb. With 19 passed it stays 19, as only buyLevelBar leads on
        // from there.
        if (latestLevel == i && PlayerState::levelPassed(i)) {
            // A level bar holds the way until it is bought.
            if (isLevelBarLevel(i)) continue;
            latestLevel = i + 1;
            // After the last level latestLevel becomes 115 in memory only, so the stored number
            // stays within 1..114.
            if (latestLevel != kLevelCount + 1) PlayerState::writeInt("MyLevelLatestNum", latestLevel);
        }
    }

    // Bring the latest level into the middle of the view. The view counts 0 % as
    // the top of the map, and level 1 stands at the bottom.
    ui::Widget* latest = levelButton(latestLevel);
    // At 115 there is no button, and the view is left where the layout puts it. The centre is
    // converted into the inner container's space because scrollPercentToShow expects all three
    // heights in the same units.
    if (latest && scrollView) {
        const Size s = latest->getContentSize();
        const Vec2 centre = scrollView->getInnerContainer()->convertToNodeSpace(
            latest->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f)));
        scrollView->scrollToPercentVertical(
            scrollPercentToShow(centre.y, scrollView->getContentSize().height,
                                scrollView->getInnerContainerSize().height),
            0.005f, false);
    }
}

// A bar below the latest level is lit and takes no touch. The bar at the latest level stays dim,
// and it gets its purchase handler only once its level is passed.
void MyLevel::useEnableBtnReplaceDisableBtnIfThisLevelIsPass() {
    // latestLevel may be 115 here; the call below ignores numbers outside 1..114.
    for (int i = 1; i <= latestLevel; ++i) {
        levelEnableTouchWithReplaceItUseLevelPassResource(i);
        if (!isLevelBarLevel(i)) continue;
        ui::Widget* barButton = levelBarButton(i);
        if (!barButton) continue;
        barButton->setBright(false);
        barButton->setVisible(true);
        barButton->setTouchEnabled(true);
        if (i < latestLevel) {
            brightAndShow(barButton);
            barButton->setTouchEnabled(false);
            for (const char* name : kBarImages) brightAndShow(childWidget(barButton, name));
        } else if (PlayerState::levelPassed(i)) {
            barButton->addTouchEventListener(
                [this](ui::Widget* w, ui::TouchEventType type) { buyLevelBarrier(w, type); });
        }
    }
}

void MyLevel::showStarsEarned(Node* button, Vec2 at, int stars) {
    MenuHelpers::needFrame("winStar.png", "MyStore.plist");
    for (int k = 0; k < 3; ++k) {
        Sprite* star = MenuHelpers::frameOrBlank(k < stars ? "winStar.png" : "winStarPlace.png", Size(84, 84));
        star->setScale(kMapStarScale);
        // The step between stars is 84 * 0.32 * 0.95, about 25.5, a little less than a star's own
        // width of about 26.9, so neighbours just touch. The middle star sits 4 higher.
        star->setPosition(at + Vec2((k - 1) * 84 * kMapStarScale * 0.95f, (k == 1 ? 4.f : 0.f)));
        button->addChild(star, 13, kMapStarTag + k);
    }
}

// Lays the "NewBtn_1.json" widget where the map's own button stands, fills it from the stored star
// value and then removes the old button. latestLevel must be up to date before the call, because
// the mark on the newest level depends on it.
void MyLevel::levelEnableTouchWithReplaceItUseLevelPassResource(int n) {
    if (n < 1 || n > kLevelCount) return;
    ui::Widget* old = levelButton(n);
    if (!old) return;
    old->setBright(true);
    // Touches go to the new button; only the branch without the new art gives them back to the old
    // one.
    old->setTouchEnabled(false);
    auto choose = [this](ui::Widget* w, ui::TouchEventType type) { touchButton(w, type); };

    PlayerState::KeyName<32> starKey("MyLevel%dStar", n);
    ui::Widget* open = ui::loadLayout("NewBtn_1.json");
    if (!open) {
        // Without the open-level art the map's own button still opens the level.
        old->setTouchEnabled(true);
        old->addTouchEventListener(choose);
        return;
    }
    brightAndShow(open);
    open->setPosition(old->getPosition());
    panel->addChild(open, 12);

    if (ui::Widget* button = childWidget(open, "Button_1")) {
        button->setBright(true);
        button->setTouchEnabled(true);
        // touchButton reads the level number back from this tag.
        button->setTag(n);
        button->addTouchEventListener(choose);
        if (HardLevels::isHard(n)) {
            // A badge in the button's top right corner warns of a hard level.
            if (Sprite* badge = Sprite::create("mapLevelHard.png")) {
                const Size b = button->getContentSize();
                badge->setPosition(b.width * 0.86f, b.height * 0.86f);
                button->addChild(badge, 14);
            }
        }
    }
    if (auto* progress = dynamic_cast<ui::LoadingBar*>(childWidget(open, "ProgressBar_1"))) {
        brightAndShow(progress);
        const float star = PlayerState::readFloat(starKey, -10.0f);
        // The fallback -10 tells "never played" from a real value, and such a level shows an empty
        // bar.
        progress->setPercent(star != -10.0f ? std::trunc(star) : 0.f);
        if (PlayerState::levelPassed(n)) {
            // A won level shows the stars it earned where its bar was.
            progress->setVisible(false);
            showStarsEarned(open, progress->getPosition(), MyLevelDone::starsForProgress(star));
        }
    }
    // The extra picture marks just the newest level, and only while its star value reads 0.
    if (n == latestLevel && PlayerState::readFloat(starKey) == 0.0f) brightAndShow(childWidget(open, "Image_1"));
    if (auto* label = dynamic_cast<ui::TextAtlas*>(childWidget(open, "AtlasLabel_4"))) {
        brightAndShow(label);
        label->setString(MenuHelpers::number(n));
    }
    if (auto* oldBar = dynamic_cast<ui::LoadingBar*>(old->getChildByTag(2))) {
        oldBar->setVisible(true);
        const float star = PlayerState::readFloat(starKey, -1.0f);
        oldBar->setPercent(star != -1.0f ? std::trunc(star / 3) : 0.f);
    }
    // Removed last, since its position and its children are still read above.
    panel->removeChild(old, true);
}

// Runs for every phase of a touch, but only its end chooses the level.
void MyLevel::touchButton(ui::Widget* button, ui::TouchEventType type) {
    if (!button) return;
    button->setVisible(true);
    const int level = button->getTag();
    if (type != ui::TouchEventType::Ended) return;
    MyOptions::playMusic(kButtonTapSound);
    // Hearts are the popup's affair: with none, its play button opens the store.
    MyLevelNum = level;
    initMyLevelGoal();
}

void MyLevel::initMyLevelGoal() {
    // Another level's values, or none, must not be played in its place.
    if (!LevelGoals::read(MyLevelNum, /*withSeason=*/false)) return sayLevelCannotOpen(MyLevelNum);
    MyPopUp* popup = MyPopUp::shareMyPopUp();
    // The popup is one shared object and can have only one parent, so it leaves the old one first.
    if (popup->getParent()) popup->removePopUpLayerFromParent();
    addChild(popup, 36);
}

// Builds the purchase dialog at z 16. Nothing is paid here: the buy button goes to buyLevelBar,
// and the close button and Back only slide the dialog away.
void MyLevel::buyLevelBarrier(ui::Widget* barButton, ui::TouchEventType type) {
    if (type != ui::TouchEventType::Ended) return;
    MyOptions::playMusic(kButtonTapSound);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Must come before frameOrBlank, which would otherwise not find the dialog's picture in the
    // cache.
    if (!frames->hasSpriteFrame("gmgkbg.png")) frames->addSpriteFramesWithFile("MyStore.plist", "MyStore.pvr.ccz");

    Sprite* dialog = MenuHelpers::frameOrBlank("gmgkbg.png", Size(visibleSize.width * 0.7f, visibleSize.width * 0.5f));
    dialog->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    addChild(dialog, 16);
    MenuHelpers::addDimBehind(dialog);
    // The dialog holds the screen: a second touch on the bar or a level must not
    // reach the map while it is up.
    MenuHelpers::holdTouches(dialog);
    const float dw = dialog->getContentSize().width, dh = dialog->getContentSize().height;

    MenuItemSprite* buy = MenuHelpers::frameItem("buyHeaPri00.png", "buyHeaPri00.png",
                                                 [this, barButton, dialog](Ref*) { buyLevelBar(barButton, dialog); },
                                                 Size(200, 80));
    MenuHelpers::menuOf(buy, dialog, Vec2(dw * 0.5f, dh * 0.2f), 3);  // inside the frame, clear of its rim
    if (LabelAtlas* price = MenuHelpers::priceTag(kLevelBarPrice)) {
        const Size image = buy->getContentSize();
        price->setPosition(image.width * 0.25f, image.height * 0.2f);
        buy->addChild(price, 6);
    }

    MenuItemSprite* close = MenuHelpers::frameItem("close00.png", "close01.png",
                                                   [this, dialog](Ref*) { closeBuyLevelBar(dialog); }, Size(60, 60));
    const Size closeImage = close->getContentSize();
    close->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::widenTouchArea(close);
    MenuHelpers::menuOf(close, dialog, Vec2(dw - closeImage.width, dh - closeImage.height), 3);
}

// Pays for the bar and opens the next level without rebuilding the map. Whether or not the payment
// goes through, the dialog closes.
void MyLevel::buyLevelBar(ui::Widget* barButton, Sprite* dialog) {
    // A second press while the dialog slides out finds the bar open already: nothing is paid twice.
    const bool waiting = barButton && barButton->isTouchEnabled();
    // The touch flag is tested first, so a bar that is already open never reaches the wallet.
    if (waiting && MyLifeCornDiamond::sharedMyLifeCornDiamond()->buyLevelBarUseDiamond(kLevelBarPrice)) {
        brightAndShow(barButton);
        barButton->setTouchEnabled(false);
        for (const char* name : kBarImages) brightAndShow(childWidget(barButton, name));
        const int next = PlayerState::addClamped(PlayerState::readInt("MyLevelLatestNum"), 1);
        // Set before the button is opened, which compares its number with latestLevel. Buying the
        // bar after 19 makes both 20.
        latestLevel = next;
        PlayerState::writeInt("MyLevelLatestNum", next);
        levelEnableTouchWithReplaceItUseLevelPassResource(next);
    }
    closeBuyLevelBar(dialog);
}

// The tagged action doubles as the "already leaving" mark, so repeated presses start one slide
// only.
void MyLevel::closeBuyLevelBar(Sprite* dialog) {
    if (!dialog || dialog->getActionByTag(kSlideOutTag)) return;
    Action* out = Sequence::create({
        MoveTo::create(0.3, Vec2(visibleSize.width * 0.5f, visibleSize.height * 1.5f)),
        CallFunc::create([this, dialog] { removeBuyLevelBar(dialog); }),
    });
    out->setTag(kSlideOutTag);
    dialog->runAction(out);
}

void MyLevel::removeBuyLevelBar(Sprite* dialog) {
    if (!dialog) return;
    // Leaving the parent may drop the last reference, and the dialog is still used on the line
    // after that.
    RefPtr<Sprite> keep(dialog);
    dialog->removeFromParentAndCleanup(true);
    dialog->removeAllChildrenWithCleanup(true);
}

// The first tap opens the options; a later one closes them only once isOptionsShown is set. A tap
// in between does nothing, so the panel is not opened twice.
void MyLevel::PopMusicScene() {
    if (!isOptionsOpen) {
        isOptionsOpen = true;
        MyOptions::sharedMyOptions()->initMyOptionsForMyLevelChoose(this);
    } else if (isOptionsShown) {
        MyOptions::sharedMyOptions()->backToMapForMyLevelChoose(this);
    }
}

void MyLevel::onEnter() {
    Layer::onEnter();
    // The play scene may have left input locked mid-move.
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
}

void MyLevel::onExit() {
    Layer::onExit();
    // These are the same keys that MyLevelDone::removeMylevelResourceFromTextureCache drops before
    // a retry.
    for (int k = 0; k <= 6; ++k) {
        PlayerState::KeyName<32> name("1024_%d.png", k);
        TextureCache::getInstance()->removeTextureForKey(name.text);
    }
    takeOptionsButtonOffTheWallet();
}
