#pragma once
// The options overlay of the level map and of the play scene, and sound playback.
//
// The overlay is a grey colour layer that swallows every touch while it is in a
// scene. Its panel slides in from the left edge with two switches (background
// music and sound effects) and two buttons: on the map, back to the title or
// close; in the play scene, quit the level (after a warning that a heart will be
// lost) or back to the game. One process-wide overlay, never freed; each opening
// adds it to the host and each closing takes it off again. The map's panel also
// opens the language list and, where the host asks for it, the advert consent's
// privacy options.
//
// The two stored switches are named crosswise: "VoiceKey" gates the background
// music, "MusicKey" the sound effects; 1 on, 0 off, an absent key counts as off
// until the first panel writes 1.
//
// Each host keeps two flags: isOptionsOpen (set by the host when it opens the
// panel) and isOptionsShown (set here when the slide-in ends); both are cleared
// here when the panel goes.
#include <functional>

#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class MainGame;
class MyLevel;

// The effect of a tapped button; a win, a lost level, each star of a win.
constexpr const char* kButtonTapSound = "ButtonTap.mp3";
constexpr const char* kLevelWinSound = "LevelWin.mp3";
constexpr const char* kLevelLoseSound = "LevelLose.mp3";
constexpr const char* kStarPopSound = "StarPop.mp3";

class MyOptions : public engine::LayerColor {
public:
    static constexpr int kPanelTag = 333, kPanelZ = 21;
    static constexpr int kWarningTag = 334, kWarningZ = 9;
    static constexpr int kHostZ = 16, kWarningHostZ = 28;
    static constexpr int kSwitchZ = 9;
    static constexpr float kSlideSeconds = 0.5f, kWarningInSeconds = 1.0f;

    // The overlay, created and initialised on first use.
    static MyOptions* sharedMyOptions();

    // Starts the looping background music when none plays; stops it again at once when music is off.
    static void playVoice();
    // Plays one effect; stops all effects at once when effects are off.
    static void playMusic(const char* file);
    // Plays the tap effect whenever a tap activates a button of any menu.
    static void playTapsOnButtons();

    // The map's panel: back to the title, or close.
    void initMyOptionsForMyLevelChoose(MyLevel* map);
    void backToMapForMyLevelChoose(MyLevel* map);
    void removeMyOptionsForMyLevelChoose(engine::Node* panel, MyLevel* map);
    // The language list over the map's panel (MyLanguageLayer); a new choice
    // shows the map again in it.
    void showLanguages();
    static constexpr int kLanguageTag = 335, kLanguagesTag = 336, kLanguagesZ = 30;
    // The map panel's "Privacy" button, shown only while the host says the
    // advert consent must be open to change (AdmobHelper::privacyOptionsRequired).
    static constexpr int kPrivacyTag = 337;

    // The play scene's panel: quit the level, or back to the game. Closing with
    // `quit` shows the warning once the panel is out.
    void initMyOptionsForMainGame(MainGame* game);
    void backToMapForMainGame(MainGame* game, bool quit);
    void removeMyOptionsForMainGame(engine::Node* panel, MainGame* game);

    // The warning that quitting costs a heart; ok takes one and shows the map,
    // cancel takes the overlay off and the level goes on.
    void popUpReminderWillLoseOneLifeIfGameNotComplete(MainGame* game);
    void decideQuitGame();
    void cancelQuitGame(MainGame* game);
    void removeReminderDialogBg(engine::Node* warning);

    // Scene changes; the overlay takes itself off the scene it leaves.
    void backToMyLoadingScene();
    void backToMyLevelScene();

    // The two switches on the panel, and their callbacks (the switch's new state decides).
    void MusicToggle();
    void VoiceToggle();
    void MusicOnOrOff(engine::Ref* sender);
    void VoiceOnOrOff(engine::Ref* sender);

    void onEnter() override;
    void onExit() override;

    engine::Size visibleSize;
    // The panel shown now (null before the first opening).
    engine::Sprite* optionsBg = nullptr;
    // Map pictures loaded in the background; reset when the warning opens.
    int loadedMapTextureNum = 0;

private:
    MyOptions() = default;
    // The panel sprite, scaled to the screen height, centred on the left edge.
    engine::Sprite* makePanel();
    void slidePanelIn(std::function<void()> shown);
    // Runs `done` after the panel has slid out; false when there is no panel or it is already leaving.
    bool slidePanelOut(std::function<void()> done);
    // Takes every child off and the overlay off its parent.
    void takeOffHost();
    void removeMapPictures();

    engine::RefPtr<engine::EventListenerTouchOneByOne> swallowListener;
};
