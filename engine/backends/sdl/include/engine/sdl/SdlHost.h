#pragma once
// The desktop host: the headless host's windowed sibling. It owns the window
// (or an offscreen surface), the renderer, the fonts and the sound, runs the
// frame loop and turns SDL's input into the engine's touches and the
// application delegate's background/foreground calls.
//
// - The window has the picture's shape, sized to fit the screen; it can be
//   resized, and the picture stays letter-boxed in it. High-DPI displays get
//   their full pixel count.
// - Frames are paced by vsync and never run faster than the director's frame
//   interval. The game runs on a fixed step: every frame is 1/60 s of game
//   time, as many as the wall time since the last turn of the loop makes (at
//   most 0.1 s of it, so a stalled window does not fast-forward the game; times
//   the director's speed while a replay plays fast), so a play is the same
//   play whatever the display's rate, and a recorded play replays exactly.
// - The left mouse button is touch 0; each finger of a touch screen gets its
//   own touch id from 1. A press that starts in the bars is ignored.
// - Minimising or hiding the window, or losing focus, sends the game to the
//   background (once); restoring it with focus brings it back. Touches in
//   progress are cancelled.
// - Offscreen, frames run on the virtual clock (1/60 s each) with the software
//   renderer onto a surface of the picture's size: no display is needed.
// - The app's lifecycle as Android reports it through SDL: "terminating"
//   flushes the key-value store and ends the loop; "low memory" drops the
//   cached sheets and textures nothing uses; a reset render device (on
//   Android: a new GL context) makes the renderer again and every live
//   texture from its pixels; reset render targets make the textures again. The Back key (Escape
//   on the desktop) presses the front-most back button
//   (EventDispatcher::pressBack); where the scene has none, the game ends, as
//   Back leaves an Android app.
#include <map>
#include <memory>
#include <string>

#include "engine/Types.h"
#include "engine/sdl/HostOptions.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlRenderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace engine {

class Application;

class SdlHost {
public:
    static constexpr float kFrame = 1.f / 60.f;
    static constexpr float kMaxFrameTime = 0.1f;

    explicit SdlHost(const HostOptions& options = HostOptions());
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // A window of the picture's shape; false (logged) without a display.
    bool openWindow(const std::string& title);
    // A software renderer drawing onto a surface of the picture's size.
    bool openOffscreen();

    // Installs the director's view (the picture's size), real text metrics,
    // the renderer and, when asked, SDL_mixer sound (kept silent when no
    // device opens); then calls the delegate's launch and returns its answer.
    bool launch(Application& app, bool withSound);

    // The window's loop, until it is closed. Returns the process exit code.
    int run();
    // One turn of that loop: the events SDL has queued, then the fixed-step
    // frames that `elapsed` seconds of wall time make; only the last is drawn
    // (and shown, in a window), or none without `draw`. Returns the frames run.
    // Tests and the runner drive it.
    int turn(double elapsed, bool draw = true);

    // One drawn frame of `dt` seconds.
    void frame(float dt);
    // Whole frames of 1/60 s until `seconds` of game time have passed (at
    // least one); only the last is drawn.
    void advance(double seconds);
    // The last drawn picture as a PNG at `path`; false (logged) on failure.
    bool saveScreenshot(const std::string& path);

    // The renderer is destroyed and made again on the same window or surface
    // (the render device went away entirely); every texture the old one held is
    // made again at once. False (logged) when SDL makes no new renderer.
    bool recreateRenderer();
    // How many renderers this host has made: one per window or surface, and
    // one more for every device lost.
    int renderersMade() const { return m_renderersMade; }

    // One SDL event: input, window state, lifecycle, quit. Tests feed events here.
    void handleEvent(const SDL_Event& event);
    bool quitRequested() const { return m_quit; }
    bool inBackground() const { return m_background; }

    // Window coordinates (as SDL reports the mouse) to view coordinates
    // (points, origin top left); `inside` tells whether it is on the picture.
    Vec2 windowToView(float x, float y, bool* inside = nullptr) const;

    SdlRenderer* renderer() const { return m_renderer.get(); }
    SDL_Renderer* sdlRenderer() const { return m_sdl; }
    SdlFonts& fonts() { return m_fonts; }
    const HostOptions& options() const { return m_options; }

private:
    void setBackground(bool background);
    void requestQuit();
    bool makeRenderer();
    void cancelTouches();
    int fingerId(long long finger, bool create);
    void outputSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;

    HostOptions m_options;
    SdlFonts m_fonts;
    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_sdl = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    Application* m_app = nullptr;
    int m_renderersMade = 0;
    int m_framesWithoutRenderer = 0;
    bool m_videoStarted = false;
    bool m_soundInstalled = false;
    bool m_quit = false;
    bool m_background = false;
    bool m_minimized = false;
    bool m_focused = true;
    bool m_mouseDown = false;
    double m_unrun = 0;  // wall time (times the speed) not yet run as frames
    Vec2 m_lastMouse;
    std::map<long long, std::pair<int, Vec2>> m_fingers;  // SDL finger -> touch id, last view position
};

}  // namespace engine
