/*
 * Stages the game's screens one after another on an offscreen host, saves each as a PNG and
 * reports the faults in its texts. The command line ends in writeGallery, which opens one Stage
 * and, for each language and screen, calls stage(), then picture(), then check(). The host has to
 * be opened before a screen is staged; a screen's own function then drives the game through play,
 * map, press, tap and the setters. The director, file search paths, key-value store, language and
 * random numbers are shared by the whole process, so stage() first undoes what the last screen
 * left and then sets them afresh.
 */
#include "Gallery.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AdmobHelper.h"
#include "AppDelegate.h"
#include "GameGlobals.h"
#include "GameTexts.h"
#include "MainGame.h"
#include "MyGoalSchedule.h"
#include "MyLevel.h"
#include "MyLevelDone.h"
#include "ReplayPlayer.h"
#include "MyLoading.h"
#include "MyPopUp.h"
#include "MyScore.h"
#include "MyStoreLayer.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "SceneQueries.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/sdl/SdlHost.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace gallery {
namespace {

// 2026-03-01 10:00 UTC: the hearts' countdowns read the same on every run.
constexpr double kWallClock = 1772359200.0;

// Returns the first node of type T in draw order, or null when no scene runs or none matches. The
// walk goes on after a match; the test on found keeps later nodes from replacing it.
template <class T>
T* findInScene() {
    Scene* scene = Director::getInstance()->getRunningScene();
    T* found = nullptr;
    if (scene)
        scene->walkInDrawOrder(
            [&](Node* n) {
                if (!found) found = dynamic_cast<T*>(n);
            },
            false);
    return found;
}

}  // namespace

// ---- the stage ------------------------------------------------------------------

Stage::Stage(const HostOptions& options, std::string scratch) : m_options(options), m_scratch(std::move(scratch)) {}

// reset() advances the host and so runs only when there is one. What follows puts back
// process-wide state, because the clock source, store directory, language and search paths would
// otherwise outlive the stage.
Stage::~Stage() {
    if (m_host) {
        reset();
        Director::getInstance()->reset();
    }
    // Members are destroyed in reverse order of declaration, which would take the app before the
    // host that launched it. Releasing the host here keeps the app alive until the host is gone.
    m_host.reset();
    setWallClockSource(nullptr);
    KeyValueStore::setSharedDirectory("");
    GameTexts::forget();
    FileUtils::instance().setSearchPaths(m_paths);
}

bool Stage::open() {
    // Kept before anything changes the paths: reset() and the destructor return to this list.
    m_paths = FileUtils::instance().searchPaths();
    // Game time is added to a fixed start, so the clock follows the director and not the machine:
    // 5 seconds in, it reads 1772359205.
    setWallClockSource([] { return kWallClock + Director::getInstance()->getTotalTime(); });
    m_host = std::make_unique<SdlHost>(m_options);
    m_app = std::make_unique<AppDelegate>();
    if (!m_host->openOffscreen()) return false;
    // The launch gets a store of its own. stage() increments m_count before using it, so the first
    // screen gets screen1 and never meets what the launch wrote.
    m_screenDir = m_scratch + "/screen0";
    std::filesystem::create_directories(m_screenDir);
    KeyValueStore::setSharedDirectory(m_screenDir);
    FileUtils::instance().setWritablePath(m_screenDir);
    return m_host->launch(*m_app, false);
}

void Stage::reset() {
    // A replay left watching gives the player's store back first.
    Director::getInstance()->getEventDispatcher()->setWatchRoot(nullptr);
    ReplayPlayer::stop();
    // Whatever the last screen left up goes with its scene; the shared dialogs
    // keep their content until they are shown again, so it goes now.
    Director::getInstance()->replaceScene(Scene::create());
    m_host->advance(SdlHost::kFrame);
    MyLevelDone* done = MyLevelDone::sharedMyLevelDone();
    if (done->getParent()) done->removeFromParentAndCleanup(true);
    done->removeAllChildrenWithCleanup(true);
    // The popup keeps what was shown on it (the store) until it is shown again.
    MyPopUp* popup = MyPopUp::shareMyPopUp();
    // The popup can be off the scene and still hold children, so either condition is enough to
    // clear it.
    if (popup->getParent() || !popup->getChildren().empty()) popup->removePopUpLayerFromParent();
    MyStoreLayer* store = MyStoreLayer::sharedMyStoreLayer();
    if (store->getParent()) store->removeStore();
    MyGoalSchedule::stop();
    // Only the screen that shows the privacy button has a host that asks for it.
    AdmobHelper::setPrivacyOptionsRequired(false);
    m_sandbox.reset();
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    // Also drops the folder goalsFile() put in front; otherwise the next screen would read this
    // one's goals.
    FileUtils::instance().setSearchPaths(m_paths);
}

// Returns false without a host or when the screen's own function fails. A screen that failed
// halfway needs no cleanup by the caller, since the next call begins with reset().
bool Stage::stage(const Screen& screen) {
    if (!m_host) return false;
    reset();
    // A fresh installation: a store of its own.
    m_screenDir = m_scratch + "/screen" + std::to_string(++m_count);
    std::error_code ec;
    std::filesystem::create_directories(m_screenDir, ec);
    KeyValueStore::setSharedDirectory(m_screenDir);
    FileUtils::instance().setWritablePath(m_screenDir);
    // The same seed before each screen makes its random draws independent of the screens staged
    // earlier.
    Random::instance().seed(20260301);
    // As if the game had been launched in that language.
    GameTexts::setForcedLanguage(m_language);
    GameTexts::use(GameTexts::preferredLanguage());
    // Has to follow the language switch: the table is looked up by its bare name, so the search
    // paths decide whose table is found.
    readPaintedTexts();
    Director::getInstance()->replaceScene(MyLoading::createScene());
    m_host->advance(0.2);
    if (!screen.show(*this)) {
        log("gallery: %s could not be set up", screen.name.c_str());
        return false;
    }
    return true;
}

void Stage::readPaintedTexts() {
    // Only a successful read is remembered. After a failure the flag stays false, so each further
    // screen in that language tries again and logs again.
    if (m_paintedRead && m_paintedLanguage == m_language) return;
    // The language's own table comes first on the search paths, English's after it.
    m_painted.clear();
    m_paintedLanguage = m_language;
    const std::string painted = FileUtils::instance().getStringFromFile("paintedTexts.json");
    m_paintedRead = !painted.empty() && layout::readPaintedTexts(painted, &m_painted);
    if (!m_paintedRead)
        log("gallery: no table of the texts painted into the art in %s (paintedTexts.json)", m_language.c_str());
}

void Stage::wait(double seconds) { m_host->advance(seconds); }

void Stage::setLanguage(const std::string& code) { m_language = code; }

void Stage::sandbox() { m_sandbox = std::make_unique<SandboxStore>(m_screenDir); }

void Stage::storeCannotWrite() {
    // A plain file where its folder should be: nothing can be made there, root or not.
    const std::string blocked = m_screenDir + "/blocked";
    // The temporary stream closes at the end of this statement, so the plain file exists before
    // the store tries to open a path beneath it.
    std::ofstream(blocked) << "a file, not a folder\n";
    KeyValueStore::shared().open(blocked + "/" + KeyValueStore::kDefaultFileName);
}

MainGame* Stage::play(int level) {
    // Set before the scene is created, so the new play scene finds the level already chosen.
    MyLevelNum = level;
    Director::getInstance()->replaceScene(MainGame::createScene());
    m_host->advance(3.2);  // the goal banner comes and goes
    return mainGameLayerGoal;
}

MyLevel* Stage::map() {
    Director::getInstance()->replaceScene(MyLevel::createScene());
    m_host->advance(1.0);
    return findInScene<MyLevel>();
}

// True means that a tap was sent to the node's centre, not that the node reacted to it.
bool Stage::press(const std::string& picture, int nth) {
    Node* found = nodes::nthShowing(Director::getInstance()->getRunningScene(), picture, nth);
    if (!found) {
        log("gallery: nothing visible shows %s", picture.c_str());
        return false;
    }
    const Rect box = nodes::worldBox(found);
    tap(Vec2(box.midX(), box.midY()));
    return true;
}

void Stage::tap(const Vec2& scene) {
    // Scene y grows upwards and view y downwards. With a visible height of 640, a scene point at y
    // 600 is touched at view y 40.
    const Vec2 view(scene.x, Director::getInstance()->getVisibleSize().height - scene.y);
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    events->touchBegan(0, view);
    // A frame runs between press and release, as with a real finger, and another afterwards so
    // that the game can act on the tap before the caller goes on.
    m_host->advance(SdlHost::kFrame);
    events->touchEnded(0, view);
    m_host->advance(SdlHost::kFrame);
}

// Level 7 with 20 moves, goals 1, 2, 3, 0, 0 and season 1 is written as {"MyLevel7": [7, 20, 1, 2,
// 3, 0, 0, 1]}. The array parameter is only a pointer, so the caller must supply five values.
void Stage::goalsFile(int level, int moves, const int goals[5], int season) {
    const std::string dir = m_screenDir + "/goals";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir + "/tollgate.json");
    out << "{\"MyLevel" << level << "\": [" << level << ", " << moves;
    for (int k = 0; k < 5; ++k) out << ", " << goals[k];
    out << ", " << season << "]}\n";
    // Closed explicitly so that the text is on disk before the folder joins the search paths.
    out.close();
    // The level's map still comes from the game's own files.
    FileUtils::instance().addSearchPath(dir, true);
}

void Stage::setInt(const char* key, int value) { PlayerState::writeInt(key, value); }

void Stage::setFloat(const char* key, float value) { PlayerState::writeFloat(key, value); }

void Stage::hearts(int n) {
    PlayerState::writeInt("heartNumName", n);
    // Taken from the stage's clock, not the machine's, so the wait starts at the game's present
    // moment; floor drops the fraction of a second.
    PlayerState::writeDouble("SystemTime", std::floor(wallClockSeconds()));
}

// Draws without advancing the host, so game time stands still and a check() right after it sees
// the same moment.
Image Stage::picture() {
    Image img;
    Director* d = Director::getInstance();
    d->buildRenderQueue();
    m_host->renderer()->render(d->getRenderQueue(), d->getVisibleSize());
    m_host->renderer()->readPixels(img);
    return img;
}

std::vector<layout::Fault> Stage::check() {
    Director* d = Director::getInstance();
    // The layout check gets a function that draws the scene when it wants pixels; an image of zero
    // width counts as no picture.
    std::vector<layout::Fault> faults =
        layout::check(d->getRunningScene(), m_host->renderer()->letterbox(), [this](Image& img) {
            img = picture();
            return img.width() > 0;
        }, &m_painted);
    // Without the table the painted texts would pass unmeasured.
    if (!m_paintedRead) faults.push_back({"", "the painted texts cannot be measured: paintedTexts.json is missing"});
    return faults;
}

// ---- writing the gallery ----------------------------------------------------------

int writeGallery(const std::string& dir, const HostOptions& options, const std::vector<std::string>& languages) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // mkdtemp replaces the six X characters in place, so from here on the string holds the name of
    // the directory it made.
    std::string pattern = (std::filesystem::temp_directory_path() / "meadow-gallery-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "meadow: cannot make a scratch directory for the gallery\n");
        return 1;
    }
    int bad = 0;
    {
        // Lives in an inner block so that its destructor, which still uses the host and the
        // stores, has finished before the scratch directory is removed.
        Stage stage(options, pattern);
        if (!stage.open()) {
            std::fprintf(stderr, "meadow: the gallery needs an offscreen surface\n");
            bad = 1;
        } else {
            for (const std::string& code : languages) {
                stage.setLanguage(code);
                const std::string sub = dir + "/" + code;
                std::filesystem::create_directories(sub, ec);
                for (const Screen& screen : screens()) {
                    const std::string name = code + "/" + screen.name;
                    if (!stage.stage(screen)) {
                        std::printf("%s: could not be set up\n", name.c_str());
                        ++bad;
                        continue;
                    }
                    const Image img = stage.picture();
                    const std::string file = sub + "/" + screen.name + ".png";
                    if (!img.saveToFile(file)) {
                        // No picture of an earlier run may pass for this one.
                        std::filesystem::remove(file, ec);
                        std::printf("%s: cannot write %s\n", name.c_str(), file.c_str());
                        ++bad;
                        continue;
                    }
                    const std::vector<layout::Fault> faults = stage.check();
                    std::printf("%s: %s\n", name.c_str(), faults.empty() ? "ok" : "");
                    for (const layout::Fault& f : faults)
                        std::printf("  \"%s\" %s\n", f.text.c_str(), f.problem.c_str());
                    // Counts the screen once, however many faults it has. Its PNG is already
                    // saved, so the faults can be looked up in the picture.
                    if (!faults.empty()) ++bad;
                }
            }
        }
    }
    std::filesystem::remove_all(pattern, ec);
    return bad == 0 ? 0 : 1;
}

const char* usage() {
    return "  --gallery DIR          every screen, dialog and panel in every language into\n"
           "                         DIR/<lang>/NAME.png (--lang CODE: that language only), with the\n"
           "                         faults of their texts on standard output (exit 1 with any)\n";
}

// Takes out --gallery and its directory and hands the rest, program name included, to the host's
// parser. If the option is repeated, the last directory wins. Bad usage returns 2, apart from the
// 1 that writeGallery returns for failed screens.
int main(int argc, char** argv, const std::vector<std::string>& shipped) {
    std::string dir;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--gallery") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "meadow: --gallery needs a directory\n");
                return 2;
            }
            dir = argv[++i];
            continue;
        }
        rest.push_back(argv[i]);
    }
    HostOptions options;
    std::string error;
    if (!parseHostOptions(static_cast<int>(rest.size()), rest.data(), options, error)) {
        std::fprintf(stderr, "meadow: %s\n%s", error.c_str(), hostUsage());
        return 2;
    }
    std::vector<std::string> languages;
    for (const GameTexts::Language& l : GameTexts::languages())
        if (options.language.empty() || GameTexts::indexOf(options.language) == GameTexts::indexOf(l.code))
            languages.push_back(l.code);
    if (languages.empty()) {
        std::fprintf(stderr, "meadow: --lang: the game has no language \"%s\"\n", options.language.c_str());
        return 2;
    }
    std::vector<std::string> paths = options.assetDirs;
    // The shipped directories go behind those from the command line, so a file in an --assets
    // directory is found first.
    paths.insert(paths.end(), shipped.begin(), shipped.end());
    // Must precede writeGallery: Stage::open() records the paths set here as the ones to return to
    // between screens.
    FileUtils::instance().setSearchPaths(paths);
    return writeGallery(dir, options, languages);
}

}  // namespace gallery
