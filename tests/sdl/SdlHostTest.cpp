// The desktop host: its command line, SDL input turned into touches and into
// background/foreground calls, and offscreen frames on the virtual clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Image.h"
#include "engine/KeyValueStore.h"
#include "engine/Menu.h"
#include "engine/TextureCache.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/sdl/HostOptions.h"
#include "engine/sdl/SdlHost.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Tests the host without a display: a fake application writes down as strings the touches and
// life-cycle calls it receives, and the tests compare those lists. HostTest feeds the host
// hand-made SDL events and steps it offscreen, so each result depends on the events and times
// passed in, not on a real clock. The Director, the key-value store and the texture cache are
// process-wide, so the fixture resets the Director around every test, and some tests call TearDown
// and SetUp themselves to get a fresh host per case. The option parser is tested directly, and the
// last two tests run the built program through the shell and judge it by exit status, log and
// files.
struct ParseCase {
    std::vector<const char*> args;
    bool ok;
    // Compared only for accepted arguments; rejected cases leave it empty.
    Size frame;
    // A piece of the expected message, looked up with find, so the rest of the wording may change.
    // Read only for rejected cases.
    const char* errorHas;
};

TEST(HostOptionsTest, ParsesShapesScreenshotsAndRejectsNonsense) {
    // A missing side follows from the other side and the aspect, width over height: width 540 at
    // the default 720:1280 gives 540 * 1280 / 720 = 960, and height 1024 at 3:4 gives 768. The
    // last case has a derived width of 16 * 0.1 = 1.6 pixels and expects its own message, "would
    // be", instead of "bad value".
    const ParseCase cases[] = {
        {{}, true, {720, 1280}, ""},
        {{"--aspect", "3:4"}, true, {720, 960}, ""},
        {{"--aspect", "0.75"}, true, {720, 960}, ""},
        {{"--aspect", "2/3"}, true, {720, 1080}, ""},
        {{"--width", "768", "--height", "1024"}, true, {768, 1024}, ""},
        {{"--width", "540"}, true, {540, 960}, ""},
        {{"--height", "1024", "--aspect", "3:4"}, true, {768, 1024}, ""},
        {{"--screenshot", "a.png", "--after", "2.5", "--level", "7"}, true, {720, 1280}, ""},
        {{"--replay", "win.replay"}, true, {720, 1280}, ""},
        {{"--replay"}, false, {}, "needs a value"},
        {{"--fullscreen"}, false, {}, "unknown option"},
        {{"--width"}, false, {}, "needs a value"},
        {{"--width", "wide"}, false, {}, "bad value"},
        {{"--width", "8"}, false, {}, "bad value"},
        {{"--height", "99999999"}, false, {}, "bad value"},
        {{"--aspect", "3:0"}, false, {}, "bad value"},
        {{"--aspect", "-1"}, false, {}, "bad value"},
        {{"--after", "-1"}, false, {}, "bad value"},
        {{"--after", "nan"}, false, {}, "bad value"},
        {{"--level", "0"}, false, {}, "bad value"},
        {{"--level", "2.5"}, false, {}, "bad value"},
        {{"--height", "16", "--aspect", "0.1"}, false, {}, "would be"},
    };
    for (const ParseCase& c : cases) {
        // The program name takes slot 0, as in a real argv, so the case's own arguments start at
        // index 1.
        std::vector<const char*> argv{"meadow"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const char* a : c.args) what += std::string(a) + " ";
        HostOptions o;
        std::string error;
        // Stops at the first mismatch, since the checks below pick their branch by c.ok and mean
        // nothing if the parser disagreed. The message names the arguments and the parser's error.
        ASSERT_EQ(parseHostOptions(static_cast<int>(argv.size()), argv.data(), o, error), c.ok) << what << error;
        if (c.ok) {
            EXPECT_EQ(o.frame, c.frame) << what;
            // The scene stays 720 points wide whatever the frame: 540 or 768 pixels change the
            // scale, not the width the game lays out for.
            EXPECT_FLOAT_EQ(o.visibleSize().width, 720.f) << what;
        } else {
            EXPECT_NE(error.find(c.errorHas), std::string::npos) << what << ": " << error;
        }
    }
    HostOptions o;
    std::string error;
    // Many options in one call, to show that they do not disturb each other. --map takes no value,
    // so --lang right after it must still be read as an option.
    const char* argv[] = {"meadow", "--screenshot", "a.png", "--after", "2.5",    "--level", "7", "--assets",
                          "x",      "--data",       "d",     "--map",   "--lang", "pt-BR"};
    // 14 is the number of entries in argv, program name included; change both together.
    ASSERT_TRUE(parseHostOptions(14, argv, o, error));
    EXPECT_EQ(o.language, "pt-BR");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_TRUE(o.map);
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_DOUBLE_EQ(o.after, 2.5);
    EXPECT_EQ(o.level, 7);
    EXPECT_EQ(o.assetDirs, std::vector<std::string>{"x"});
    // Default options, with nothing parsed: 720 x 1280 points.
    EXPECT_FLOAT_EQ(HostOptions().visibleSize().height, 1280.f);
}

// A delegate that shows one red-bottomed scene and writes down what the host tells it.
class RecordingApp : public Application {
public:
    // Builds the scene the other tests rely on. The layer is 720 x 640 points from the origin with
    // y up, so it covers the lower half and leaves the upper half to the clear colour; the
    // screenshot test checks one pixel in each.
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        Scene* s = Scene::create();
        LayerColor* bottom = LayerColor::create(Color4B(255, 0, 0, 255), 720, 640);
        s->addChild(bottom);
        auto* l = EventListenerTouchOneByOne::create();
        // Passes on note's constant true, which accepts the touch, so that its moves and its end
        // or cancellation are reported here as well.
        l->onTouchBegan = [this](Touch* t) { return note("began", t); };
        l->onTouchMoved = [this](Touch* t) { note("moved", t); };
        l->onTouchEnded = [this](Touch* t) { note("ended", t); };
        l->onTouchCancelled = [this](Touch* t) { note("cancelled", t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, bottom);
        Director::getInstance()->runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    // Turns a touch into text such as "began 0 200,1000": phase, touch id, then x and y in view
    // points with y down. Fractions are cut off, so tests use positions that come out whole.
    bool note(const char* what, Touch* t) {
        const Vec2 v = t->getLocationInView();
        touches.push_back(std::string(what) + " " + std::to_string(t->getId()) + " " +
                          std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)));
        return true;
    }
    // Two separate logs. SetUp empties only calls; touches keeps growing across a manual TearDown
    // and SetUp until a test clears it.
    std::vector<std::string> calls, touches;
};

// Gives each test a launched offscreen host with the recording scene running. SetUp and TearDown
// must stay repeatable, because tests also call them in mid-body to start over.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        HostOptions o;
        o.frame = Size(360, 640);  // half size: a window pixel is two points
        host = std::make_unique<SdlHost>(o);
        ASSERT_TRUE(host->openOffscreen());
        // The window must be open before the launch, because launching runs the delegate, which
        // builds its scene and registers its listener with the Director.
        ASSERT_TRUE(host->launch(app, false));
        host->frame(SdlHost::kFrame);  // the scene enters
        // Drops the "launch" entry, so that tests compare only the calls their own events caused.
        app.calls.clear();
    }
    // The host goes first, while the Director it works with is still set up. The Director then
    // gets a plain headless view again for tests that run without a host.
    void TearDown() override {
        host.reset();
        Director::getInstance()->reset();
        Director::getInstance()->setView(View::create("headless"));
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    // SDL_Event is a union, and motion and button events keep their fields in different members,
    // so the one that matches the type has to be filled. A which of SDL_TOUCH_MOUSEID marks a
    // mouse event that SDL made from a finger.
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // Declared before host and so destroyed after it: the host calls into the delegate.
    RecordingApp app;
    std::unique_ptr<SdlHost> host;
};

TEST_F(HostTest, MouseAndFingersArriveAsTouchesInViewPoints) {
    host->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 500));
    host->handleEvent(mouse(SDL_MOUSEMOTION, 110, 510));
    host->handleEvent(mouse(SDL_MOUSEMOTION, 10, 10, SDL_TOUCH_MOUSEID));  // SDL's copy of a finger: ignored
    host->handleEvent(mouse(SDL_MOUSEBUTTONUP, 120, 520));
    host->handleEvent(mouse(SDL_MOUSEMOTION, 130, 530));  // no button: no touch
    // Fractions scale to the view: 0.25 * 720 = 180 and 0.75 * 1280 = 960. These values are exact
    // in binary, so cutting to whole numbers in note loses nothing.
    host->handleEvent(finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
    host->handleEvent(finger(SDL_FINGERDOWN, 78, 0.5f, 0.875f));
    host->handleEvent(finger(SDL_FINGERMOTION, 77, 0.25f, 0.8125f));
    host->handleEvent(finger(SDL_FINGERUP, 78, 0.5f, 0.875f));
    host->handleEvent(finger(SDL_FINGERUP, 77, 0.25f, 0.8125f));
    host->handleEvent(finger(SDL_FINGERDOWN, 79, 0.5f, 0.875f));  // the first free id again
    // Mouse pixels are doubled, so 100,500 arrives as 200,1000. The mouse has id 0, and fingers
    // count from 1 even though the mouse button is already up. SDL's own finger ids 77 to 79 never
    // reach the game: 79 gets id 1 because both earlier fingers have lifted.
    const std::vector<std::string> want = {
        "began 0 200,1000", "moved 0 220,1020", "ended 0 240,1040",
        "began 1 180,960",  "began 2 360,1120", "moved 1 180,1040",
        "ended 2 360,1120", "ended 1 180,1040", "began 1 360,1120",
    };
    EXPECT_EQ(app.touches, want);
}

TEST_F(HostTest, WindowStateBecomesBackgroundAndForegroundOnce) {
    struct Case {
        const char* what;
        std::vector<Uint8> events;
        std::vector<std::string> calls;
    };
    // The game counts as left while the window is minimised or without focus, and is told only
    // when that state changes. So minimising plus losing focus gives one "background", and
    // "foreground" waits until the window is both restored and focused.
    const Case cases[] = {
        {"minimised and restored", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, {"background", "foreground"}},
        {"focus lost and regained", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
         {"background", "foreground"}},
        {"minimising takes the focus too",
         {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED},
         {"background", "foreground"}},
        {"restored without focus waits for it",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
         {"background"}},
        {"resizing is not leaving", {SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESIZED}, {}},
    };
    for (const Case& c : cases) {
        // A fresh host per case: the fourth case ends in the background, and the next must not
        // start from there.
        TearDown();
        SetUp();
        for (Uint8 e : c.events) host->handleEvent(window(e));
        EXPECT_EQ(app.calls, c.calls) << c.what;
    }
    TearDown();
    SetUp();
    SDL_Event e{};
    // Phones send application events in place of window events; they must lead to the same pair of
    // calls.
    e.type = SDL_APP_WILLENTERBACKGROUND;
    host->handleEvent(e);
    EXPECT_TRUE(host->inBackground());
    e.type = SDL_APP_DIDENTERFOREGROUND;
    host->handleEvent(e);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"})) << "a phone's app events";
}

// A touch cut off by leaving ends as cancelled, not ended, so the game does not act on it as a
// finished press. The button release that follows finds no touch and adds nothing.
TEST_F(HostTest, LeavingCancelsTheTouchInProgressAndIgnoresPressesInTheBars) {
    host->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 500));
    host->handleEvent(window(SDL_WINDOWEVENT_MINIMIZED));
    host->handleEvent(mouse(SDL_MOUSEBUTTONUP, 100, 500));
    EXPECT_EQ(app.touches, (std::vector<std::string>{"began 0 200,1000", "cancelled 0 200,1000"}));
    // Starts as true, so the false checked below must have been written by windowToView. The
    // picture is 360 pixels wide, which puts x = 400 outside it.
    bool inside = true;
    host->windowToView(400, 10, &inside);
    EXPECT_FALSE(inside);
    // Back to the foreground first, so that being in the background cannot be what keeps the list
    // empty below.
    host->handleEvent(window(SDL_WINDOWEVENT_RESTORED));
    app.touches.clear();
    host->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 400, 500));  // right of the picture
    host->handleEvent(mouse(SDL_MOUSEBUTTONUP, 400, 500));
    EXPECT_TRUE(app.touches.empty());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Checked before the event too, which shows that neither minimising nor the stray presses
    // asked to quit.
    EXPECT_FALSE(host->quitRequested());
    host->handleEvent(quit);
    EXPECT_TRUE(host->quitRequested());
}

// What Android tells the app through SDL, and the desktop's Escape for Back.
TEST_F(HostTest, BackTerminatingAndLowMemoryFromThePlatform) {
    const auto key = [](SDL_Scancode code, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        return e;
    };
    // Android's Back key and the desktop's Escape go through the same checks.
    const SDL_Event backKeys[] = {key(SDL_SCANCODE_AC_BACK, SDLK_AC_BACK), key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)};
    // Each key gets two fresh hosts: one whose scene has no back button, where the key quits, and
    // one with a button marked for it, where the key presses the button and the program stays.
    for (const SDL_Event& back : backKeys) {
        TearDown();
        SetUp();
        host->handleEvent(back);
        EXPECT_TRUE(host->quitRequested()) << "a screen without a back button: Back leaves";
        TearDown();
        SetUp();
        int pressed = 0;
        MenuItemSprite* options = MenuItemSprite::create(LayerColor::create(Color4B(0, 0, 255, 255), 80, 80), nullptr,
                                                         [&](Ref*) { ++pressed; });
        // The role is what lets the Back key find this item; no touch is sent to it.
        options->setBackRole(Node::BackRole::SceneButton);
        Menu* menu = Menu::create({options});
        menu->setPosition(600, 1200);
        Director::getInstance()->getRunningScene()->addChild(menu, 5);
        host->handleEvent(back);
        SDL_Event held = back;
        // SDL sets repeat on the key-down events it generates while a key is held. Without a check
        // for it, holding Back would press the button again and again.
        held.key.repeat = 1;
        host->handleEvent(held);
        EXPECT_EQ(pressed, 1) << "pressed once, not again while the key is held";
        EXPECT_FALSE(host->quitRequested());
    }

    test::TempDir dir;
    // The store is moved to a temporary directory before anything is written, so the test leaves
    // real progress alone.
    KeyValueStore::setSharedDirectory(dir.path());
    KeyValueStore::shared().setIntegerForKey("heartNumName", 4);  // not flushed yet
    SDL_Event e{};
    e.type = SDL_APP_TERMINATING;
    host->handleEvent(e);
    EXPECT_TRUE(host->quitRequested());
    KeyValueStore::shared().close();  // what was not flushed is lost here
    // The fallback of -1 tells a value that was never saved apart from the 4 that was set.
    EXPECT_EQ(KeyValueStore::shared().getIntegerForKey("heartNumName", -1), 4) << "terminating flushed the store";
    // Every other way out keeps what waits too.
    SDL_Event closeWindow = window(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // backKeys[1] is Escape. Every round starts with a fresh scene without a button, so there it
    // means quitting.
    const std::pair<const char*, SDL_Event> ways[] = {
        {"the system's quit", quit}, {"the window closed", closeWindow}, {"Back with no button", backKeys[1]}};
    // Raised before each write, so the rounds store 1, 2 and 3. A value left from an earlier round
    // cannot pass for a flush in this one.
    int hearts = 0;
    for (const auto& [way, event] : ways) {
        TearDown();
        SetUp();
        KeyValueStore::shared().setIntegerForKey("heartNumName", ++hearts);
        host->handleEvent(event);
        EXPECT_TRUE(host->quitRequested()) << way;
        KeyValueStore::shared().close();
        EXPECT_EQ(KeyValueStore::shared().getIntegerForKey("heartNumName", -1), hearts) << way << " flushed the store";
    }
    KeyValueStore::setSharedDirectory("");

    TextureCache* cache = TextureCache::getInstance();
    // 64 bytes are 4 x 4 pixels of 4 bytes each.
    cache->addTexture("unused.png", Texture2D::create(std::vector<uint8_t>(64, 255), PixelFormat::RGBA8888, 4, 4, false));
    host->frame(SdlHost::kFrame);  // only the cache holds it now
    // The texture has survived an ordinary frame, so its absence below is the work of the
    // low-memory event.
    ASSERT_NE(cache->getTextureForKey("unused.png"), nullptr);
    e.type = SDL_APP_LOWMEMORY;
    host->handleEvent(e);
    EXPECT_EQ(cache->getTextureForKey("unused.png"), nullptr);
}

// The window's loop runs the game on a fixed step: whole frames of 1/60 s for
// the wall time that passed, whatever the display's rate, so that the same
// touches at the same frames play the same play. Queued events come in before
// the frames, and a replay watched fast runs more frames per turn.
TEST_F(HostTest, TheWindowsLoopRunsWholeFixedFramesForTheTimeThatPassed) {
    // SDL's event queue has to be running for SDL_PushEvent below; the matching quit stands at the
    // end of the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Director* d = Director::getInstance();
    // Runs one turn of the loop for the given wall time and returns how many frames it ran. It
    // also checks that the Director counted the same number and that game time grew by 1/60 s for
    // each, so every call below tests both.
    auto frames = [&](double elapsed) {
        const uint64_t before = d->getTotalFrames();
        const double t0 = d->getTotalTime();
        const int ran = host->turn(elapsed);
        EXPECT_EQ(d->getTotalFrames() - before, static_cast<uint64_t>(ran));
        EXPECT_NEAR(d->getTotalTime() - t0, ran / 60.0, 1e-5) << "every frame is 1/60 s of game time";
        return ran;
    };
    EXPECT_EQ(frames(1 / 60.0), 1);
    EXPECT_EQ(frames(0.0172), 1) << "a display a little off the rate still gives whole frames";
    EXPECT_EQ(frames(1 / 120.0), 0) << "a faster display: half a frame waits";
    EXPECT_EQ(frames(1 / 120.0), 1);
    // 40 ms hold two frames of 16.7 ms and leave about 6.7 ms. The 10 ms of the next turn fill
    // that up to a third frame.
    EXPECT_EQ(frames(0.040), 2);
    EXPECT_EQ(frames(0.010), 1) << "what was left over runs once it makes a frame";
    // Five seconds would be 300 frames; the turn stops at 6, a tenth of a second of play, and the
    // rest is dropped, not made up later.
    EXPECT_EQ(frames(5.0), 6) << "a stalled window does not fast-forward the game";
    // Speed multiplies the number of frames, not their length: one frame's worth of wall time runs
    // four frames of 1/60 s each.
    d->setSpeed(4);
    EXPECT_EQ(frames(1 / 60.0), 4);
    d->setSpeed(1);
    SDL_Event e = mouse(SDL_MOUSEBUTTONDOWN, 100, 500);
    // Goes through SDL's queue, unlike the direct handleEvent calls elsewhere, because turn itself
    // has to fetch it. With no time passed no frame runs, yet the touch must arrive.
    SDL_PushEvent(&e);
    EXPECT_EQ(frames(0), 0);
    EXPECT_EQ(app.touches, (std::vector<std::string>{"began 0 200,1000"})) << "the queue is handled before any frame";
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(HostTest, OffscreenFramesRunOnTheVirtualClockAndOnlyTheLastIsDrawn) {
    const uint64_t before = Director::getInstance()->getTotalFrames();
    const double t0 = Director::getInstance()->getTotalTime();
    // Half a second at 60 frames a second is 30 frames, run at once without waiting for real time.
    host->advance(0.5);
    EXPECT_EQ(Director::getInstance()->getTotalFrames() - before, 30u);
    EXPECT_NEAR(Director::getInstance()->getTotalTime() - t0, 0.5, 1e-4);
    host->advance(0);
    EXPECT_EQ(Director::getInstance()->getTotalFrames() - before, 31u) << "at least one frame, to have a picture";
    test::TempDir dir;
    ASSERT_TRUE(host->saveScreenshot(dir.file("shot.png")));
    Image img;
    ASSERT_TRUE(img.initWithFile(dir.file("shot.png")));
    EXPECT_EQ(img.width(), 360);
    EXPECT_EQ(img.height(), 640);
    // Picture rows count from the top, so row 630 of 640 lies in the lower half, which the scene's
    // red layer covers.
    EXPECT_EQ(img.pixelAt(10, 630), Color4B(255, 0, 0, 255)) << "the red lower half";
    EXPECT_EQ(img.pixelAt(10, 10), Color4B(0, 0, 0, 255)) << "the black upper half";
}

// Runs the real program as a player would start it, through the shell, and checks what it leaves
// behind.
TEST(DesktopExecutableTest, WritesAScreenshotAndRefusesBadOptions) {
    test::TempDir dir;
    const std::string exe = std::string(MEADOW_BINARY_DIR) + "/meadow";
    const std::string shot = dir.file("title.png");
    // The player's usual save place must stay untouched by a screenshot.
    const std::string env = "HOME='" + dir.file("home") + "' XDG_DATA_HOME='" + dir.file("xdg") + "' ";
    const std::string run =
        env + test::underEmulator("'" + exe + "'") + " --screenshot '" + shot + "' --after 0.25 --level 3 --width 360 --height 640";
    ASSERT_EQ(std::system((run + " 2>'" + dir.file("log.txt") + "'").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("xdg"))) << "a screenshot wrote to the player's store";
    EXPECT_FALSE(std::filesystem::exists(dir.file("home")));
    // The same run with --data. It shows that the store is written when a place is named, so its
    // absence above comes from the screenshot mode and not from a store that is never saved.
    ASSERT_EQ(std::system((run + " --data '" + dir.file("kept") + "' 2>/dev/null").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("kept/meadow-store.sqlite"))) << "--data chooses where progress goes";
    Image img;
    ASSERT_TRUE(img.initWithFile(shot));
    EXPECT_EQ(img.width(), 360);
    EXPECT_EQ(img.height(), 640);
    std::string log;
    FILE* f = std::fopen(dir.file("log.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) log.append(buf, n);
    std::fclose(f);
    EXPECT_NE(log.find("wrote"), std::string::npos) << log;
    const int bad = std::system((test::underEmulator("'" + exe + "'") + " --width wide 2>/dev/null").c_str());
    // std::system returns a wait status, not the exit code. A process killed by a signal has no
    // exit code, so a normal exit is checked before the code is read.
    EXPECT_TRUE(WIFEXITED(bad));
    EXPECT_EQ(WEXITSTATUS(bad), 2);
}

// `meadow --replay FILE` watches a replay file (here offscreen, as it stands some
// seconds in): a play recorded by the runner on the shipped levels plays, and a
// file that is no replay is a note; neither touches the player's store.
TEST(DesktopExecutableTest, WatchesAReplayFileAndSaysWhyNotForOneThatIsNone) {
    test::TempDir dir;
    const std::string exe = std::string(MEADOW_BINARY_DIR) + "/meadow";
    const std::string replay = dir.file("play.replay");
    {
        // The script for the headless runner names the replay file first, then plays two swaps on
        // level 2 with waits between them. It is closed before the runner starts, so the runner
        // reads it complete.
        std::FILE* script = std::fopen(dir.file("record.txt").c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fprintf(script, "record %s\nlevel 2\nwait 3\nswap 3 5 4 5\nwait 2\nswap 2 6 2 7\nwait 3\nquit\n", replay.c_str());
        std::fclose(script);
    }
    // The recording run keeps its store in its own directory, apart from the xdg directory that
    // the viewing runs are checked against.
    ASSERT_EQ(std::system((test::underEmulator("'" + exe + "'") + " --headless --seed 5 --data '" + dir.file("runner") +
                           "' --script '" + dir.file("record.txt") + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_TRUE(std::filesystem::exists(replay));
    // The temporary stream closes at the end of this statement, so the page is on disk before the
    // program opens it.
    std::ofstream(dir.file("page.replay")) << "<html>not a replay</html>\n";
    const std::string env = "HOME='" + dir.file("home") + "' XDG_DATA_HOME='" + dir.file("xdg") + "' ";
    for (const std::string& file : {replay, dir.file("page.replay")}) {
        const std::string shot = dir.file("shot.png");
        // Both rounds use the same picture name. Removing the old one makes the later check prove
        // that this round drew its own.
        std::filesystem::remove(shot);
        const std::string run = env + test::underEmulator("'" + exe + "'") + " --replay '" + file + "' --screenshot '" +
                                shot + "' --after 4 --width 360 --height 640 2>'" + dir.file("log.txt") + "'";
        // Exit status 0 is expected for both files: one that is no replay leads to a message, not
        // to a failed run.
        ASSERT_EQ(std::system(run.c_str()), 0) << file;
        std::ifstream in(dir.file("log.txt"));
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool isReplay = file == replay;
        // Checks both directions at once: the message must be missing for the real replay and
        // present for the page.
        EXPECT_EQ(log.find("cannot be shown") == std::string::npos, isReplay) << log;
        EXPECT_TRUE(std::filesystem::exists(shot));
        EXPECT_FALSE(std::filesystem::exists(dir.file("xdg"))) << "a replay wrote to the player's store";
    }
}

}  // namespace
