#pragma once
// Every scene, dialog and panel of the game as a player meets it, drawn
// offscreen one after another: the title, the map with its wallet and locked
// bar, the pre-level popup, play scenes with one, three and five goals and
// counts past 100, every booster popup, the prop panels, the store pages, the
// result dialogs, the options, the tutorials and the introductions.
//
// `meadow --gallery DIR` writes one PNG per screen into DIR and reports the
// layout faults it finds; the layout test walks the same screens.
//
// Each screen is checked with the layout check (LayoutCheck.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Types.h"
#include "LayoutCheck.h"
#include "SandboxStore.h"
#include "engine/sdl/HostOptions.h"

class AppDelegate;
class MainGame;
class MyLevel;

namespace engine {
class Node;
class SdlHost;
}  // namespace engine

namespace gallery {

class Stage;

struct Screen {
    std::string name;                    // the PNG's name, without ".png"
    std::function<bool(Stage&)> show;    // false: the screen could not be set up (logged)
};

// The screens in the order the gallery draws them.
const std::vector<Screen>& screens();

// Runs screens on an offscreen host with a store of their own.
class Stage {
public:
    // `scratch`: a directory for the screens' stores (each screen starts from a
    // fresh installation in a subdirectory of its own).
    Stage(const engine::HostOptions& options, std::string scratch);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Opens the offscreen host and launches the game; false (logged) without it.
    bool open();
    // The language the screens speak from the next stage() on (a code of
    // GameTexts::languages(); English until set).
    void setLanguage(const std::string& code);
    // Sets up a screen from a fresh installation and the title scene.
    bool stage(const Screen& screen);

    // ---- what screens use -------------------------------------------------------
    void wait(double seconds);
    // Straight into the play scene of a level, as the pre-level popup would, and
    // past its goal banner.
    MainGame* play(int level);
    // The level map, past its slide-in.
    MyLevel* map();
    // Taps the centre of the nth visible node that shows `picture` (a frame or
    // image name), through the real touch dispatch. False when there is none.
    bool press(const std::string& picture, int nth = 1);
    // Taps a point of the scene (y up).
    void tap(const engine::Vec2& scene);
    // A goals file of the screen's own, searched first: "MyLevel<level>" with
    // the given moves, five goals and season.
    void goalsFile(int level, int moves, const int goals[5], int season);
    void setInt(const char* key, int value);
    void setFloat(const char* key, float value);
    // A player with `n` hearts whose wait for the next one began now.
    void hearts(int n);
    // The desktop's sandbox store sells the diamond packs until the next screen.
    void sandbox();
    // The player's store cannot write its file until the next screen (as on a
    // read-only or full disk): it starts empty in memory.
    void storeCannotWrite();

    // ---- pictures and the check --------------------------------------------------
    // The running scene drawn now.
    engine::Image picture();
    // The layout check of the running scene as it stands.
    std::vector<layout::Fault> check();

    engine::SdlHost& host() { return *m_host; }

private:
    void reset();
    // The painted texts of the language being staged, once per language.
    void readPaintedTexts();
    engine::HostOptions m_options;
    std::string m_scratch;
    int m_count = 0;
    std::unique_ptr<engine::SdlHost> m_host;
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<SandboxStore> m_sandbox;
    std::vector<std::string> m_paths;  // the search paths the game was given
    std::string m_screenDir;
    std::string m_language = "en";
    // What the art of m_paintedLanguage has painted into it (its language's
    // "paintedTexts.json", read when a screen is staged in another language).
    layout::PaintedTexts m_painted;
    std::string m_paintedLanguage;
    bool m_paintedRead = false;
};

// `meadow --gallery DIR`: every screen in each of `languages` into
// DIR/<code>/NAME.png and its faults on standard output. Returns the exit
// code: 0 when every screen was drawn and passed the check, 1 otherwise.
int writeGallery(const std::string& dir, const engine::HostOptions& options, const std::vector<std::string>& languages);

// The command line's part: `--gallery DIR` with the host's own options (shape,
// assets, --lang CODE for one language instead of all);
// `shipped` are the asset directories searched after --assets.
int main(int argc, char** argv, const std::vector<std::string>& shipped);
const char* usage();

}  // namespace gallery
