/*
 * Runs the one options overlay that the map and the play scene share, and plays music and effects
 * under two stored switches. Opening clears what the overlay still holds, adds it to the host,
 * builds the panel and slides it in; closing slides the panel out and takes the overlay off in the
 * callback at the end. Quitting a level replaces the panel with a warning, whose ok takes a heart
 * and builds the map anew. optionsBg names the current panel for the switches and is set to null
 * when the panel goes.
 */
#include "MyOptions.h"

#include <vector>

#include "AdmobHelper.h"
#include "MainGame.h"
#include "MenuHelpers.h"
#include "MyLanguageLayer.h"
#include "MyLevel.h"
#include "MyLevelDone.h"
#include "MyLoading.h"
#include "PlayerState.h"
#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/TextureCache.h"

using namespace engine;
using MenuHelpers::frameItem;

namespace {
// These tags let the closing code recognise a slide that is already running on the panel or on the
// warning.
constexpr int kSlideInTag = 41, kSlideOutTag = 42;

// The panel's buttons stand in one column between the switches and the foot of
// its frame (fractions of the panel's height); the map's may hold four.
constexpr float kColumnCentre = 0.3675f, kMapPadding = 0.025f, kPlayPadding = 0.05f;

// A switch's stored state; a key never written becomes 1 (on) first.
int switchValue(const char* name) {
    // -1 stands for an absent key. The 1 is stored, not just returned, because playVoice and
    // playMusic read the same keys themselves; a stored 0 is left as it is.
    PlayerState::KeyName<16> key(name);
    if (PlayerState::readInt(key, -1) == -1) PlayerState::writeInt(key, 1);
    return PlayerState::readInt(key);
}

void storeSwitch(const char* name, int value) {
    PlayerState::KeyName<16> key(name);
    PlayerState::writeInt(key, value);
}
}  // namespace

// ---- sound -------------------------------------------------------------------------

void MyOptions::playVoice() {
    // Music that is already playing is left alone, so a repeated call does not start the piece
    // over.
    if (!Audio::isBackgroundMusicPlaying()) Audio::playBackgroundMusic("BackgroundMusic.mp3", true);
    PlayerState::KeyName<16> key("VoiceKey");
    if (PlayerState::readInt(key) == 0) Audio::stopBackgroundMusic(false);
}

void MyOptions::playMusic(const char* file) {
    Audio::playEffect(file, false, 1.0f, 0.0f, 1.0f);
    PlayerState::KeyName<16> key("MusicKey");
    // The stop reaches every effect still sounding, not just the one started here.
    if (PlayerState::readInt(key) == 0) Audio::stopAllEffects();
}

void MyOptions::playTapsOnButtons() {
    // Going through playMusic makes the taps obey the effects switch. It is static, so the
    // observer captures nothing and needs no overlay to exist.
    Menu::setTapObserver([](MenuItem&) { playMusic(kButtonTapSound); });
}

// ---- the overlay -------------------------------------------------------------------

MyOptions* MyOptions::sharedMyOptions() {
    // The reference that new gives is never released, so taking the overlay off a scene does not
    // destroy it. The callbacks in this class rely on that when they capture a bare this.
    static MyOptions* overlay = [] {
        auto* o = new MyOptions();
        o->visibleSize = Director::getInstance()->getVisibleSize();
        // The screen behind the panel recedes.
        const Color3B dim = MenuHelpers::kDimColor;
        o->initWithColor(Color4B(dim.r, dim.g, dim.b, MenuHelpers::kDimOpacity), o->visibleSize.width,
                         o->visibleSize.height);
        return o;
    }();
    return overlay;
}

void MyOptions::onEnter() {
    LayerColor::onEnter();
    // Nothing under the overlay may take a touch while it is up.
    swallowListener = MenuHelpers::holdTouches(this);
}

void MyOptions::onExit() {
    // Runs whenever the overlay leaves a scene, by closing or with the scene itself. onEnter makes
    // a new listener each time, so the old one has to be given up here.
    if (swallowListener) Director::getInstance()->getEventDispatcher()->removeEventListener(swallowListener.get());
    swallowListener.reset();
    LayerColor::onExit();
    removeMapPictures();
}

void MyOptions::removeMapPictures() {
    // Covers 1024_0.png to 1024_6.png, seven of the pictures that the title screen preloads. Once
    // they are out of the cache, a later use has to load them again.
    for (int k = 0; k <= 6; ++k) {
        PlayerState::KeyName<32> name("1024_%d.png", k);
        TextureCache::getInstance()->removeTextureForKey(name.text);
    }
}

void MyOptions::takeOffHost() {
    // Cleared first, because the panel it points to is removed in the next step. The parent check
    // below lets the method run on an overlay that is in no scene, as it does at an ordinary
    // opening.
    optionsBg = nullptr;
    removeAllChildrenWithCleanup(true);
    if (getParent()) removeFromParentAndCleanup(true);
}

Sprite* MyOptions::makePanel() {
    // Read again for each panel, since the overlay outlives the scenes it is shown in.
    visibleSize = Director::getInstance()->getVisibleSize();
    setContentSize(visibleSize);
    Sprite* panel = MenuHelpers::frameOrBlank("OptionsMenuBg.png", Size(visibleSize.height * 0.55f, visibleSize.height));
    // One factor for both axes keeps the picture's proportions: art 1280 high on a screen 960 high
    // is scaled by 0.75.
    panel->setScale(visibleSize.height / panel->getContentSize().height);
    panel->setPosition(0, visibleSize.height * 0.5f);
    addChild(panel, kPanelZ, kPanelTag);
    optionsBg = panel;
    return panel;
}

// Moves the panel's centre from the left edge to the middle, on a screen 640 wide from x 0 to 320.
// The callback is the last step of the sequence, so a slide that is stopped early never runs it.
void MyOptions::slidePanelIn(std::function<void()> shown) {
    Action* in = Sequence::create({
        MoveTo::create(kSlideSeconds, Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f)),
        CallFunc::create(std::move(shown)),
    });
    in->setTag(kSlideInTag);
    optionsBg->runAction(in);
}

bool MyOptions::slidePanelOut(std::function<void()> done) {
    Node* panel = getChildByTag(kPanelTag);
    // A second tap on a closing button finds the slide-out by its tag and is turned away, so done
    // runs once for each closing. Stopping the slide-in also drops its callback, so isOptionsShown
    // cannot be set after the closing has begun.
    if (!panel || panel->getActionByTag(kSlideOutTag)) return false;
    // A panel closed while it still slides in goes straight back out.
    panel->stopActionByTag(kSlideInTag);
    Action* out = Sequence::create({
        MoveTo::create(kSlideSeconds, Vec2(visibleSize.width * -0.5f, visibleSize.height * 0.5f)),
        CallFunc::create(std::move(done)),
    });
    out->setTag(kSlideOutTag);
    panel->runAction(out);
    return true;
}

// ---- the map's panel -----------------------------------------------------------------

void MyOptions::initMyOptionsForMyLevelChoose(MyLevel* map) {
    if (!map) return;
    takeOffHost();  // whatever an earlier scene left behind
    map->addChild(this, kHostZ);
    Sprite* panel = makePanel();
    // The unscaled size is the right measure for children, since the panel's scale is applied to
    // them as well.
    const float w = panel->getContentSize().width, h = panel->getContentSize().height;

    MenuItemSprite* close = frameItem("backtomap00.png", "backtomap01.png", [this, map](Ref*) { backToMapForMyLevelChoose(map); });
    close->setBackRole(Node::BackRole::ClosesDialog);
    MenuItemSprite* language = frameItem("language00.png", "language01.png", [this](Ref*) { showLanguages(); });
    language->setTag(kLanguageTag);
    std::vector<MenuItem*> items = {
        frameItem("mainmenu00.png", "mainmenu01.png", [this](Ref*) { backToMyLoadingScene(); }),
        language,
    };
    // Where the law lets the player change the advert consent, the way to it is here.
    if (AdmobHelper::privacyOptionsRequired()) {
        MenuItemSprite* privacy =
            frameItem("privacy00.png", "privacy01.png", [](Ref*) { AdmobHelper::showPrivacyOptions(); });
        privacy->setTag(kPrivacyTag);
        items.push_back(privacy);
    }
    items.push_back(close);
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(w * 0.5f, h * kColumnCentre);
    menu->alignItemsVerticallyWithPadding(h * kMapPadding);
    panel->addChild(menu);

    slidePanelIn([map] { map->isOptionsShown = true; });
    // The switches are placed on optionsBg, so they must come after makePanel. Building them also
    // writes absent keys and silences a sound that is stored as off.
    VoiceToggle();
    MusicToggle();
}

void MyOptions::showLanguages() {
    // The tag shows that a list is already up, so a second tap adds no other.
    if (getChildByTag(kLanguagesTag)) return;
    MyLanguageLayer* list = MyLanguageLayer::create(
        // The map comes back in the new words: its art and texts are made anew.
        [this] {
            takeOffHost();
            backToMyLevelScene();
        },
        nullptr);
    if (!list) return;
    addChild(list, kLanguagesZ, kLanguagesTag);
}

void MyOptions::backToMapForMyLevelChoose(MyLevel* map) {
    // The panel is looked up by tag when the slide ends, so no pointer to it has to stay valid in
    // the meantime.
    slidePanelOut([this, map] { removeMyOptionsForMyLevelChoose(getChildByTag(kPanelTag), map); });
}

void MyOptions::removeMyOptionsForMyLevelChoose(Node* panel, MyLevel* map) {
    if (map) {
        map->isOptionsShown = false;
        map->isOptionsOpen = false;
    }
    // A null panel, or one that hangs elsewhere, is skipped; takeOffHost then clears whatever is
    // left.
    if (panel && panel->getParent() == this) removeChild(panel, true);
    takeOffHost();
}

// ---- the play scene's panel ------------------------------------------------------------

void MyOptions::initMyOptionsForMainGame(MainGame* game) {
    if (!game) return;
    takeOffHost();
    game->addChild(this, kHostZ);
    Sprite* panel = makePanel();
    const float w = panel->getContentSize().width, h = panel->getContentSize().height;

    MenuItemSprite* close =
        frameItem("Backtogame00.png", "Backtogame01.png", [this, game](Ref*) { backToMapForMainGame(game, false); });
    close->setBackRole(Node::BackRole::ClosesDialog);
    Menu* menu = Menu::create({
        frameItem("quitlevel00.png", "quitlevel01.png", [this, game](Ref*) { backToMapForMainGame(game, true); }),
        close,
    });
    menu->setPosition(w * 0.5f, h * kColumnCentre);
    menu->alignItemsVerticallyWithPadding(h * kPlayPadding);
    panel->addChild(menu);

    slidePanelIn([game] { game->isOptionsShown = true; });
    VoiceToggle();
    MusicToggle();
}

void MyOptions::backToMapForMainGame(MainGame* game, bool quit) {
    // The choice takes effect only after the slide. With quit the overlay stays on the play layer
    // to carry the warning; without it the overlay comes off and the level goes on.
    slidePanelOut([this, game, quit] {
        if (quit) {
            popUpReminderWillLoseOneLifeIfGameNotComplete(game);
        } else {
            removeMyOptionsForMainGame(getChildByTag(kPanelTag), game);
        }
    });
}

void MyOptions::removeMyOptionsForMainGame(Node* panel, MainGame* game) {
    if (panel && panel->getParent() == this) removeChild(panel, true);
    takeOffHost();
    if (game) {
        game->isOptionsShown = false;
        game->isOptionsOpen = false;
    }
}

// ---- quitting a level ----------------------------------------------------------------------

void MyOptions::popUpReminderWillLoseOneLifeIfGameNotComplete(MainGame* game) {
    AdmobHelper::showAds();
    // Only the children go. The overlay itself stays on its host, because its touch listener lasts
    // only while it is in the scene.
    optionsBg = nullptr;
    removeAllChildrenWithCleanup(true);
    // Above everything on the play layer: the overlay keeps blocking the level behind the warning.
    setLocalZOrder(kWarningHostZ);
    if (game) {
        // Both flags drop while the warning is still coming up, so cancelQuitGame has nothing to
        // reset and leaves its argument unused.
        game->isOptionsShown = false;
        game->isOptionsOpen = false;
    }

    visibleSize = Director::getInstance()->getVisibleSize();
    Sprite* warning = MenuHelpers::frameOrBlank("quitBg.png", Size(visibleSize.width * 0.8f, visibleSize.width * 0.5f));
    // Starts above the screen and comes down to the middle: with a height of 960 the centre moves
    // from 1440 to 480.
    warning->setPosition(visibleSize.width * 0.5f, visibleSize.height * 1.5f);
    warning->setScale(visibleSize.width * 0.8f / warning->getContentSize().width);
    addChild(warning, kWarningZ, kWarningTag);
    const float w = warning->getContentSize().width, h = warning->getContentSize().height;
    MenuHelpers::menuOf(frameItem("ok00.png", "ok01.png", [this](Ref*) { decideQuitGame(); }), warning,
                        Vec2(w * 0.32f, h * 0.28f), 0);
    MenuItemSprite* cancel = frameItem("cancel00.png", "cancel01.png", [this, game](Ref*) { cancelQuitGame(game); });
    cancel->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::menuOf(cancel, warning, Vec2(w * 0.68f, h * 0.28f), 0);
    warning->runAction(MoveTo::create(kWarningInSeconds, Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f)));
    loadedMapTextureNum = 0;
}

void MyOptions::decideQuitGame() {
    // Only once: a warning already answered has no ok to press.
    if (!getChildByTag(kWarningTag)) return;
    // Called before the map is built, because the wallet bar of a new map is filled from the
    // stored counts. The scene change then removes the warning, so a second ok ends at the check
    // above and costs no further heart.
    MyLevelDone::sharedMyLevelDone()->lifeNumReduceOne();
    backToMyLevelScene();
}

void MyOptions::cancelQuitGame(MainGame*) {
    Node* warning = getChildByTag(kWarningTag);
    if (!warning || warning->getActionByTag(kSlideOutTag)) return;
    // Ends a slide-in that is still running, which would otherwise pull against the move out.
    warning->stopAllActions();
    Action* out = Sequence::create({
        MoveTo::create(kSlideSeconds, Vec2(visibleSize.width * 0.5f, visibleSize.height * 1.5f)),
        CallFunc::create([this, warning] { removeReminderDialogBg(warning); }),
    });
    out->setTag(kSlideOutTag);
    warning->runAction(out);
}

void MyOptions::removeReminderDialogBg(Node* warning) {
    if (warning && warning->getParent() == this) removeChild(warning, true);
    takeOffHost();
    removeMapPictures();
}

// ---- scene changes --------------------------------------------------------------------------

void MyOptions::backToMyLoadingScene() {
    // The overlay is shared, so it must be unhooked from the scene being left before another host
    // can add it.
    Director::getInstance()->replaceScene(MyLoading::createScene());
    takeOffHost();
}

void MyOptions::backToMyLevelScene() {
    // After a language choice the overlay is already off, and takeOffHost finds nothing more to
    // do; after the warning's ok it still has to come off.
    Director::getInstance()->replaceScene(MyLevel::createScene());
    takeOffHost();
}

// ---- the switches -----------------------------------------------------------------------------

void MyOptions::VoiceToggle() {
    if (!optionsBg) return;
    const float w = optionsBg->getContentSize().width, h = optionsBg->getContentSize().height;
    // Index 0 shows the pictures for on, index 1 those for off. The inner items have no callback
    // of their own, because the toggle's callback does the work.
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback([this](Ref* sender) { VoiceOnOrOff(sender); },
                                                                {frameItem("voice00.png", "voice01.png", nullptr),
                                                                 frameItem("voice02.png", "voice03.png", nullptr)});
    // A stored value other than 0 or 1 leaves the toggle in the state it was created with.
    const int value = switchValue("VoiceKey");
    if (value == 1) {
        toggle->setSelectedIndex(0);
    } else if (value == 0) {
        toggle->setSelectedIndex(1);
        Audio::stopBackgroundMusic(false);
    }
    MenuHelpers::menuOf(toggle, optionsBg, Vec2(w * 0.66f, h * 0.65f), kSwitchZ);
}

// Built like VoiceToggle and placed as its mirror image, at 0.34 of the width against 0.66, but
// tied to the effects and their key.
void MyOptions::MusicToggle() {
    if (!optionsBg) return;
    const float w = optionsBg->getContentSize().width, h = optionsBg->getContentSize().height;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback([this](Ref* sender) { MusicOnOrOff(sender); },
                                                                {frameItem("music00.png", "music01.png", nullptr),
                                                                 frameItem("music02.png", "music03.png", nullptr)});
    const int value = switchValue("MusicKey");
    if (value == 1) {
        toggle->setSelectedIndex(0);
    } else if (value == 0) {
        toggle->setSelectedIndex(1);
        Audio::stopAllEffects();
    }
    MenuHelpers::menuOf(toggle, optionsBg, Vec2(w * 0.34f, h * 0.65f), kSwitchZ);
}

void MyOptions::VoiceOnOrOff(Ref* sender) {
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    if (!toggle) return;
    if (toggle->getSelectedIndex() == 0) {
        Audio::resumeBackgroundMusic();
        // Stored before playVoice, which reads the key and would stop the music again if it still
        // found 0.
        storeSwitch("VoiceKey", 1);
        playVoice();
    } else {
        Audio::stopBackgroundMusic(false);
        storeSwitch("VoiceKey", 0);
    }
}

void MyOptions::MusicOnOrOff(Ref* sender) {
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    if (!toggle) return;
    if (toggle->getSelectedIndex() == 0) {
        // Nothing has to be started here as in VoiceOnOrOff: playMusic starts effects one at a
        // time and reads the key on each call.
        Audio::resumeAllEffects();
        storeSwitch("MusicKey", 1);
    } else {
        Audio::stopAllEffects();
        storeSwitch("MusicKey", 0);
    }
}
