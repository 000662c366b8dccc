/*
 * Gives the runner one set of calls for launching, frames, touches and app changes over two hosts:
 * a headless one and, where built in, SDL's window host played offscreen. The constructor makes
 * one of the two, and the other calls go to the window if it exists, else to the headless host.
 * With the window, touches and app changes become SDL events, handled at once by a turn of no
 * length. Launch comes before the rest.
 */
#include "RunnerHost.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Log.h"

#if MEADOW_START_WINDOW
#include <SDL.h>

#include "engine/sdl/SdlHost.h"
#endif

using namespace engine;

namespace runner {

RunnerHost::RunnerHost(bool window) {
#if MEADOW_START_WINDOW
    if (window) {
        HostOptions o;
        o.frame = Size(720, 1280);
        m_window = std::make_unique<SdlHost>(o);
        // A constructor has no result to return, so the outcome is kept for launch to report and
        // for the destructor.
        m_eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
        return;
    }
#else
    if (window) log("runner: built without a window; playing headless");
#endif
    m_headless = std::make_unique<HeadlessHost>();
}

// The window host goes first, while SDL's events still run. SDL counts its subsystem starts, so
// the quit must match one that succeeded.
RunnerHost::~RunnerHost() {
#if MEADOW_START_WINDOW
    m_window.reset();
    if (m_eventsStarted) SDL_QuitSubSystem(SDL_INIT_EVENTS);
#endif
}

bool RunnerHost::launch(Application& app) {
#if MEADOW_START_WINDOW
    if (m_window) {
        if (!m_eventsStarted) log("runner: SDL's events cannot start (%s)", SDL_GetError());
        // Stops at the first step that fails: the app is not launched without an open window.
        return m_eventsStarted && m_window->openOffscreen() && m_window->launch(app, false);
    }
#endif
    return m_headless->launch(app);
}

void RunnerHost::step(int frames) {
#if MEADOW_START_WINDOW
    if (m_window) {
        for (int i = 0; i < frames; ++i) m_window->turn(SdlHost::kFrame, false);
        return;
    }
#endif
    m_headless->step(frames);
}

void RunnerHost::advance(double seconds) {
#if MEADOW_START_WINDOW
    if (m_window) {
        // Whole frames only, as the headless host counts them.
        m_pending += seconds;
        // The rest carries over: if a frame were 0.02 s, 0.05 s would run 2 frames and keep 0.01.
        // The small addition lets a sum that comes out as 2.9999 frames count as 3; the remainder
        // is then just below zero, and max lifts it to 0.
        const int frames = static_cast<int>(std::floor(m_pending / SdlHost::kFrame + 1e-3));
        m_pending = std::max(0.0, m_pending - frames * static_cast<double>(SdlHost::kFrame));
        step(frames);
        return;
    }
#endif
    m_headless->advance(seconds);
}

#if MEADOW_START_WINDOW
void RunnerHost::push(unsigned type, const Vec2& view) {
    // Offscreen, the window's coordinates are the picture's pixels, one per point.
    SDL_Event e{};
    e.type = type;
    // SDL's mouse events hold whole numbers, so the point is rounded to the nearest pixel.
    const int x = static_cast<int>(std::lround(view.x)), y = static_cast<int>(std::lround(view.y));
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = 0;
        // The motion says that the left button is held, as in a real drag.
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    if (SDL_PushEvent(&e) < 0) log("runner: SDL took no event (%s)", SDL_GetError());
    m_window->turn(0, false);  // the queue is handled now, between frames, as a touch arrives
}
#endif

void RunnerHost::touchBegan(const Vec2& view) {
#if MEADOW_START_WINDOW
    if (m_window) return push(SDL_MOUSEBUTTONDOWN, view);
#endif
    m_headless->touchBegan(view);
}

void RunnerHost::touchMoved(const Vec2& view) {
#if MEADOW_START_WINDOW
    if (m_window) return push(SDL_MOUSEMOTION, view);
#endif
    m_headless->touchMoved(view);
}

void RunnerHost::touchEnded(const Vec2& view) {
#if MEADOW_START_WINDOW
    if (m_window) return push(SDL_MOUSEBUTTONUP, view);
#endif
    m_headless->touchEnded(view);
}

// No frame passes between the press and the release.
void RunnerHost::tap(const Vec2& view) {
    touchBegan(view);
    touchEnded(view);
}

// One jump from start to end, with no points between and no frame run.
void RunnerHost::drag(const Vec2& from, const Vec2& to) {
    touchBegan(from);
    touchMoved(to);
    touchEnded(to);
}

#if MEADOW_START_WINDOW
void RunnerHost::pushAppEvent(unsigned type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
    m_window->turn(0, false);
}
#endif

void RunnerHost::enterBackground() {
#if MEADOW_START_WINDOW
    if (m_window) return pushAppEvent(SDL_APP_WILLENTERBACKGROUND);
#endif
    m_headless->enterBackground();
}

void RunnerHost::enterForeground() {
#if MEADOW_START_WINDOW
    if (m_window) return pushAppEvent(SDL_APP_DIDENTERFOREGROUND);
#endif
    m_headless->enterForeground();
}

// The scene counts y up from the bottom, the view down from the top: at a height of 1280, scene y
// 300 becomes 980. x is the same in both.
Vec2 RunnerHost::sceneToView(const Vec2& scene) const {
    return Vec2(scene.x, Director::getInstance()->getVisibleSize().height - scene.y);
}

}  // namespace runner
