#include "AppDelegate.h"

#include "GameTexts.h"
#include "MyGoalSchedule.h"
#include "MyLoading.h"
#include "MyOptions.h"
#include "PlayerState.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"

using namespace engine;

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getView()) director->setView(View::create("My Game"));
    director->setAnimationInterval(1.0 / 60);
    GameTexts::chooseAtLaunch();
    MyOptions::playTapsOnButtons();
    director->runWithScene(MyLoading::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // The player's own store, even while a replay plays against one of its own.
    ReplayPlayer::PlayersOwnStore own;
    Director::getInstance()->stopAnimation();
    Audio::pauseBackgroundMusic();
    MyGoalSchedule::stop();
    // What waits for the next flush goes now: a system may end a background app without a word.
    PlayerState::commitTogether();
    // Changes that wait in memory for a file that could not be written: one more try now.
    if (engine::KeyValueStore::shared().isInMemory()) engine::KeyValueStore::shared().retryWriting();
    ReplayRecorder::keepSoFar();
    // A backup taken while away copies the store's file: everything must be in it, not in its log.
    engine::KeyValueStore::shared().checkpoint();
}

void AppDelegate::applicationLocalesChanged() { GameTexts::platformLocalesChanged(); }

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    Audio::resumeBackgroundMusic();
    // Hearts never stored yet: the wallet has not been set up, nothing to regenerate.
    if (PlayerState::readInt("heartNumName", -1) == -1) return;
    if (PlayerState::readInt("heartNumName", -1) <= 4) MyGoalSchedule::start(1.0f, 0.0f);
}
