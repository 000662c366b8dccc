#include "MainGame.h"

#include "GameGlobals.h"
#include "LevelGoals.h"
#include "MenuHelpers.h"
#include "MyLevel.h"
#include "MyLevelDone.h"
#include "MyOptions.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

// Missing art must not stop the scene: a blank sprite of a plausible size stands in.
using MenuHelpers::frameOrBlank;

Scene* MainGame::createScene() {
    // A level whose goals cannot be read is not played (with another level's
    // values, or none: a free win): the map says so, and nothing is stored.
    if (!LevelGoals::read(MyLevelNum, /*withSeason=*/true)) return MyLevel::createSceneSayingLevelCannotOpen(MyLevelNum);
    Scene* scene = Scene::create();
    if (MainGame* layer = MainGame::create()) scene->addChild(layer);
    return scene;
}

MainGame* MainGame::create() {
    auto* layer = new MainGame();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

MainGame::~MainGame() {
    ReplayRecorder::playLeft(this);  // one that never came on
    deleteBoard();
    // Nothing may reach a play layer that is gone.
    if (mainGameLayerGoal == this) mainGameLayerGoal = nullptr;
}

void MainGame::initMyGoal() { LevelGoals::read(MyLevelNum, /*withSeason=*/true); }

bool MainGame::init() {
    if (!Layer::init()) return false;
    ReplayRecorder::playBuilding(this);
    // The first-run values the scene writes (boosters, their recharges, the
    // latest level, a teaching level's star) go to disk in one commit.
    PlayerState::OneCommit oneCommit;
    visibleSize = Director::getInstance()->getVisibleSize();
    TextureCache::getInstance()->setDefaultPixelFormat(PixelFormat::RGBA4444);
    TextureCache::getInstance()->setPvrImagesHavePremultipliedAlpha(true);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("MainGame.plist");

    topBackground = frameOrBlank("MainGameTopBg.png", Size(visibleSize.width, 240));
    float s = visibleSize.width / topBackground->getContentSize().width;
    topBackground->setScale(s);
    topBackground->setPosition(visibleSize.width * 0.5f,
                               visibleSize.height - topBackground->getContentSize().height * 0.5f * s);
    addChild(topBackground, -1);

    bottomBackground = frameOrBlank("MainGameBottomBg.png", Size(visibleSize.width, 200));
    s = visibleSize.width / bottomBackground->getContentSize().width;
    bottomBackground->setScale(s);
    bottomBackground->setPosition(visibleSize.width * 0.5f, bottomBackground->getContentSize().height * 0.5f * s);
    addChild(bottomBackground, -1);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, bottomBackground);

    isUsingProp = false;

    if (PlayerState::readInt("MyLevelLatestNum") < MyLevelNum) PlayerState::writeInt("MyLevelLatestNum", MyLevelNum);

    initMyGoal();
    mainGameLayerGoal = this;

    board = new MyTileMap();
    mapPoint = Vec2(visibleSize.width * 0.1f, visibleSize.height * 0.2f);
    board->initMyTileMap(mapPoint, this);
    board->displayThisLevelGoal();

    isOptionsOpen = false;
    isOptionsShown = false;

    Sprite* optionsNormal = frameOrBlank("MusicMenu00.png", Size(80, 80));
    Sprite* optionsPressed = Sprite::createWithSpriteFrameName("MusicMenu01.png");
    const Size os = optionsNormal->getContentSize();
    auto* optionsItem = MenuItemSprite::create(optionsNormal, optionsPressed, [this](Ref*) { mainGame_RunLeft(); });
    optionsItem->setBackRole(Node::BackRole::SceneButton);
    // A little smaller than on the map, tucked into the corner: it keeps clear of the fifth goal's box.
    constexpr float kGearScale = 0.85f;
    optionsItem->setScale(kGearScale);
    Menu* optionsMenu = Menu::create({optionsItem});
    optionsMenu->setPosition(visibleSize.width - os.width * 0.5f * kGearScale,
                             visibleSize.height - os.height * 0.5f * kGearScale);
    addChild(optionsMenu, 21);

    propMenu();

    switch (MyLevelSeason) {
        case 2: seasonImage = "summer.png"; break;
        case 3: seasonImage = "autumn.png"; break;
        case 4: seasonImage = "winter.png"; break;
        default: seasonImage = "spring.png"; break;
    }
    if (Texture2D* t = TextureCache::getInstance()->addImage(seasonImage)) {
        Sprite* season = Sprite::createWithTexture(t);
        season->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
        addChild(season, -3);
        season->setScale(visibleSize.width / season->getContentSize().width,
                         visibleSize.height / season->getContentSize().height);
    }

    idleTime = playTime = animationTime = 0;
    schedule([this](float dt) { tick(dt); }, 1.0f, "tick");

    MyOptions::playVoice();
    randomAtEnter = Random::instance().state();
    return true;
}

void MainGame::onEnter() {
    Layer::onEnter();
    if (entered) return;
    entered = true;
    Random::instance().restore(randomAtEnter);
    ReplayRecorder::playEntered(this);
    ReplayPlayer::playEntered(this);
}

void MainGame::onEnterTransitionDidFinish() {
    // These sheets arrive only after the transition, so init() cannot rely on this call for their
    // frames.
    Layer::onEnterTransitionDidFinish();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("MainDynamic.plist", "MainDynamic.pvr.ccz");
    frames->addSpriteFramesWithFile("SpecialSpAnimate.plist", "SpecialSpAnimate.pvr.ccz");
    frames->addSpriteFramesWithFile("AddSpNumAnition.plist");
}

void MainGame::tick(float dt) {
    idleTime += dt;
    if (idleTime > 6) {
        idleTime = 0;
        // The board owns the input switch: an idle board has input on, and a validating build
        // reports one that has not. The hint only comes to an idle board.
        if (board) {
            board->validate("idle tick");
            board->reminderAniamtion();
        }
    }
    const float t = animationTime + dt;
    if (t > 3) {
        animationTime = 0;
        if (board) board->mySpriteRandomAnimation();
        savePropInfEveryFewSeconds(t);
    } else {
        animationTime = t;
    }
    playTime += dt;
    if (playTime > 9 && board) board->hintShown = 0;
    if (board) board->explainNewThingsAtRest();
}

bool MainGame::onTouchBegan(Touch* touch) {
    touchStartLocation = touch->getStartLocationInView();
    if (!board || board->bonusAutoPlay) return true;  // the bonus moves are playing themselves
    if (isUsingProp) {
        // A prop is offered or armed: the touch only picks its target.
        board->pickMySpWhenUseProp(touchStartLocation);
        board->DirectArrowMoveWithTouch();
        return true;
    }
    board->pickMySprite(touchStartLocation);
    return true;
}

void MainGame::onTouchMoved(Touch* touch) {
    if (isUsingProp || !board || board->bonusAutoPlay) return;
    board->putMySprite(touch->getPreviousLocation());
}

void MainGame::onTouchEnded(Touch* touch) {
    if (isUsingProp || !board || board->bonusAutoPlay) return;
    board->putMySprite(touch->getLocation());
}

void MainGame::mainGame_RunLeft() {
    // The button stands above the result dialogs; while one is up the level is
    // over, and quitting from the options would charge a heart for it.
    if (MyLevelDone::sharedMyLevelDone()->getParent() == this) return;
    if (!isOptionsOpen) {
        isOptionsOpen = true;
        MyOptions::sharedMyOptions()->initMyOptionsForMainGame(this);
    } else if (isOptionsShown) {
        MyOptions::sharedMyOptions()->backToMapForMainGame(this, false);
    }
    // Otherwise the panel is still sliding in: the press is ignored.
}

// Ends the use of a prop and gives touches back to normal play. Tag 125 is used without a popup,
// so there is none to remove for it. The pointer is cleared because usePropFrame() and
// notUsePropFrame() take a non-null one as a popup still on screen.
void MainGame::use_PropsTurnFalse() {
    isUsingProp = false;
    if (usePropPopup && usePropTag != 125) {
        usePropPopup->removeFromParentAndCleanup(true);
        usePropPopup = nullptr;
    }
}

void MainGame::deleteBoard() {
    delete board;
    board = nullptr;
}

void MainGame::onExit() {
    ReplayRecorder::playLeft(this);
    ReplayPlayer::playLeaving(this);
    Layer::onExit();
    savePropInf();
    deleteBoard();
}
