/*
 * Shows the title screen and uses the wait to ask the texture cache for the pictures 1024_0.png to
 * 1024_11.png, one per timer tick. init loads the atlas first, because the background and the
 * button are looked up in it by frame name, then starts the timer. The play button replaces the
 * scene with the level map, and onExit drops the atlas texture from the cache.
 */
#include "MyLoading.h"

#include <cstdio>

#include "GameTexts.h"
#include "MyLevel.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

Scene* MyLoading::createScene() {
    Scene* scene = Scene::create();
    if (MyLoading* layer = MyLoading::create()) scene->addChild(layer);
    return scene;
}

MyLoading* MyLoading::create() {
    auto* layer = new MyLoading();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool MyLoading::init() {
    if (!Layer::init()) return false;
    // Set before the atlas is loaded, since a default format only reaches textures made
    // afterwards.
    TextureCache::getInstance()->setDefaultPixelFormat(PixelFormat::RGBA4444);
    TextureCache::getInstance()->setPvrImagesHavePremultipliedAlpha(true);
    visibleSize = Director::getInstance()->getVisibleSize();
    GameTexts::usePendingLanguage();  // before any art: the language the phone changed to

    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("OptionsMenu.plist", "OptionsMenu.pvr.ccz");

    Sprite* background = Sprite::createWithSpriteFrameName("LoadingBg.png");
    if (!background) {
        // Missing art must not cost the player the play button.
        background = Sprite::create();
        background->setContentSize(visibleSize);
    }
    const Size bg = background->getContentSize();
    // Each axis is stretched on its own so that the screen is filled: a picture 640 wide on a
    // screen 960 wide gets 1.5. A zero size keeps scale 1 instead of dividing by zero.
    background->setScale(bg.width > 0 ? visibleSize.width / bg.width : 1.f,
                         bg.height > 0 ? visibleSize.height / bg.height : 1.f);
    background->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(background, 0);

    leaving = false;

    Sprite* normal = Sprite::createWithSpriteFrameName("play1.png");
    Sprite* pressed = Sprite::createWithSpriteFrameName("play2.png");
    if (normal) {
        auto* play = MenuItemSprite::create(normal, pressed, [this](Ref*) { loadingMyLevelChooseScene(); });
        Menu* menu = Menu::create({play});
        // In the background's unscaled units, because the menu is its child and is stretched along
        // with it.
        menu->setPosition(bg.width * 0.5f, bg.height * 0.18f);
        background->addChild(menu);
    } else {
        log("title: no play button art");
    }

    preloadIndex = 0;
    schedule([this](float dt) { previouslyLoadingTexture(dt); }, 0.1f, 12, 0.f, "previouslyLoadingTexture");
    return true;
}

void MyLoading::loadingMyLevelChooseScene() {
    if (leaving) return;
    Director::getInstance()->replaceScene(MyLevel::createScene());
    leaving = true;
}

void MyLoading::previouslyLoadingTexture(float) {
    // The thirteenth call arrives with index 12 and loads nothing.
    if (preloadIndex >= 0 && preloadIndex <= 11) {
        char name[32] = {};
        std::snprintf(name, sizeof name, "1024_%d.png", preloadIndex);
        // The load may finish after the player has left the title: keep the layer until then.
        RefPtr<MyLoading> self(this);
        TextureCache::getInstance()->addImageAsync(name, [self](Texture2D* t) { self->loadingAsync(t); });
    }
    ++preloadIndex;
}

void MyLoading::loadingAsync(Texture2D*) {}

void MyLoading::onExit() {
    Layer::onExit();
    TextureCache::getInstance()->removeTextureForKey("OptionsMenu.pvr.ccz");
}
