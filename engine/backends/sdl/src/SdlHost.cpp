/*
 * Owns the SDL window or offscreen surface, the renderer on it and the game loop, and connects
 * them to the Director. openWindow or openOffscreen comes first, then launch, which installs the
 * view, text measuring, renderer and sound and starts the application. After that run or advance
 * drives the game in steps of kFrame. A turn handles waiting events, turns the elapsed time into
 * whole steps and draws no more than the last of them. Events become touches in view coordinates,
 * changes between background and foreground, or a request to quit, which ends the loop through
 * m_quit.
 */
#include "engine/sdl/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/sdl/SdlAudio.h"

namespace engine {

SdlHost::SdlHost(const HostOptions& options) : m_options(options) {}

// Users go before what they use: the Director and Label let go of this object first, then the
// SdlRenderer is destroyed before the SDL renderer it draws with, and the video subsystem stops
// last. The Director's renderer is cleared only if it is still this host's own.
SdlHost::~SdlHost() {
    Director* d = Director::getInstance();
    if (m_renderer && d->getRenderer() == m_renderer.get()) d->setRenderer(nullptr);
    if (m_app) Label::setMeasurer(nullptr);
    if (m_soundInstalled) Audio::setBackend(nullptr);  // closes the mixer while SDL still runs
    m_renderer.reset();
    if (m_sdl) SDL_DestroyRenderer(m_sdl);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlHost::openWindow(const std::string& title) {
    if (m_sdl) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("desktop: no display to open a window on (%s); try --screenshot", SDL_GetError());
        return false;
    }
    m_videoStarted = true;
#ifdef __ANDROID__
    // A phone's window is its whole screen, upright: the picture takes its shape.
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        // The shorter side becomes the width however the display reports itself: 2400 x 1080 gives
        // a frame of 1080 x 2400.
        m_options.frame = Size(static_cast<float>(std::min(mode.w, mode.h)), static_cast<float>(std::max(mode.w, mode.h)));
        m_options.sizeGiven = true;
    }
    const Uint32 windowFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_ALLOW_HIGHDPI;
#else
    const Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    const double aspect = m_options.frame.width / m_options.frame.height;
    // These values stand if SDL cannot tell the usable bounds.
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    // Title bars and panels eat into the usable area: leave a margin.
    const double maxW = usable.w * 0.92, maxH = usable.h * 0.92;
    // Without a given size the window takes the full allowed height: on 1280 x 800 that is 736,
    // and 9:16 makes it 414 wide. The two checks after this shrink both sides by the same factor,
    // so the shape is kept.
    double w = m_options.sizeGiven ? m_options.frame.width : maxH * aspect;
    double h = m_options.sizeGiven ? m_options.frame.height : maxH;
    if (w > maxW) {
        h *= maxW / w;
        w = maxW;
    }
    if (h > maxH) {
        w *= maxH / h;
        h = maxH;
    }
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(64, static_cast<int>(std::lround(w))),
                                std::max(64, static_cast<int>(std::lround(h))),
                                windowFlags);
    if (!m_window) {
        log("desktop: SDL made no window (%s)", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, 120, 120);
    if (!makeRenderer()) return false;
    log("desktop: %d x %d window, %s renderer%s", static_cast<int>(w), static_cast<int>(h),
        m_renderer->rendererName().c_str(), m_renderer->blendsPremultiplied() ? "" : " (straight alpha)");
    return true;
}

bool SdlHost::openOffscreen() {
    if (m_sdl) return true;
    const int w = static_cast<int>(m_options.frame.width), h = static_cast<int>(m_options.frame.height);
    // The software renderer draws straight into this surface, so the surface has to outlive m_sdl.
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m_surface) {
        log("desktop: no offscreen %d x %d surface to draw on (%s)", w, h, SDL_GetError());
        return false;
    }
    return makeRenderer();
}

// Serves the first renderer and later replacements, on whichever target exists. m_sdl must be null
// on entry, or the old renderer would be lost without being destroyed.
bool SdlHost::makeRenderer() {
    if (m_window) {
        m_sdl = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!m_sdl) {
            log("desktop: no accelerated renderer (%s); drawing in software", SDL_GetError());
            m_sdl = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        }
    } else if (m_surface) {
        m_sdl = SDL_CreateSoftwareRenderer(m_surface);
    }
    if (!m_sdl) {
        log("desktop: SDL made no renderer (%s)", SDL_GetError());
        return false;
    }
    m_renderer = std::make_unique<SdlRenderer>(m_sdl, &m_fonts);
    ++m_renderersMade;
    return true;
}

// The live textures are listed before the old renderer goes, since the new one starts without
// them. If no new renderer can be made, m_renderer and m_sdl stay null and the Director has none;
// frame then keeps trying.
bool SdlHost::recreateRenderer() {
    if (!m_renderer) return false;
    const std::vector<Texture2D*> live = m_renderer->liveTextures();
    Director* d = Director::getInstance();
    if (d->getRenderer() == m_renderer.get()) d->setRenderer(nullptr);
    m_renderer.reset();  // its SDL textures go with it; the Texture2Ds keep their pixels
    SDL_DestroyRenderer(m_sdl);
    m_sdl = nullptr;
    if (!makeRenderer()) return false;
    size_t made = 0;
    for (Texture2D* t : live) made += m_renderer->textureFor(t) ? 1 : 0;
    log("desktop: a new renderer; %zu of %zu textures made again", made, live.size());
    d->setRenderer(m_renderer.get());
    return true;
}

// The view, the measurer, the renderer and the sound are in place before the application starts,
// because it may build its first scene and labels there. The application is not owned and must
// live for as long as events are handled.
bool SdlHost::launch(Application& app, bool withSound) {
    if (!m_renderer) {
        log("desktop: launch before a window or surface was opened");
        return false;
    }
    Director* d = Director::getInstance();
    d->setView(View::create("meadow", m_options.frame));
    if (m_fonts.ok()) {
        // The lambda captures this, which is why the destructor takes the measurer away.
        Label::setMeasurer([this](const std::string& text, const std::string& font, float size, float wrapWidth) {
            return m_fonts.measure(text, font, size, wrapWidth);
        });
    }
    d->setRenderer(m_renderer.get());
    if (withSound && !m_soundInstalled) {
        auto sound = std::make_unique<SdlAudio>();
        // A mixer that did not open is dropped here, and the Audio backend stays as it was.
        if (sound->isOpen()) {
            Audio::setBackend(std::move(sound));
            m_soundInstalled = true;
        }
    }
    m_app = &app;
    return app.applicationDidFinishLaunching();
}

// Runs one step with drawing. The counter grows only while a target exists without a renderer, so
// makeRenderer is tried at calls 60, 120 and so on.
void SdlHost::frame(float dt) {
    Director* d = Director::getInstance();
    // A renderer lost with its device is tried again once a second; until then
    // the game plays on undrawn (textures are made when first drawn).
    if (!m_renderer && (m_window || m_surface) && ++m_framesWithoutRenderer % 60 == 0 && makeRenderer())
        log("desktop: a renderer again after %d frames without one", m_framesWithoutRenderer);
    // Set again at each drawn step, because advance and turn take the renderer away for the steps
    // they do not draw.
    if (m_renderer) {
        m_framesWithoutRenderer = 0;
        d->setRenderer(m_renderer.get());
    }
    d->mainLoop(dt);
}

void SdlHost::advance(double seconds) {
    Director* d = Director::getInstance();
    // The small addition makes up for division error, where 59.99999 steps would otherwise be cut
    // to 59. At least one step runs, so advance(0) still draws a picture.
    int frames = static_cast<int>(std::floor(seconds / kFrame + 1e-3));
    frames = std::max(1, frames);
    // Drawing the frames nobody sees would only cost time.
    d->setRenderer(nullptr);
    for (int i = 0; i + 1 < frames; ++i) d->mainLoop(kFrame);
    frame(kFrame);
}

// Reads back what the renderer has drawn, so a drawn step has to come first. False means that
// there was no renderer, or that reading or writing failed.
bool SdlHost::saveScreenshot(const std::string& path) {
    Image picture;
    if (!m_renderer || !m_renderer->readPixels(picture)) return false;
    if (!picture.saveToFile(path)) return false;
    log("desktop: wrote %s (%d x %d)", path.c_str(), picture.width(), picture.height());
    return true;
}

// Returns the number of steps run: 0 when quitting or when less than a whole step has gathered, in
// which case the last picture stays up. With draw false the last step goes undrawn as well.
int SdlHost::turn(double elapsed, bool draw) {
    SDL_Event e;
    // In the background the game stands still: wait for the window rather than spin.
    if (m_background && m_window && SDL_WaitEventTimeout(&e, 100)) handleEvent(e);
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (m_quit) return 0;
    Director* d = Director::getInstance();
    // A display at the frame rate gives intervals a little off it: keep them whole frames.
    if (std::fabs(elapsed - kFrame) < 0.002) elapsed = kFrame;
    // m_unrun carries the part of a step left over: two turns of 1.5 steps each, at speed 1 and
    // below the cap, run one step and then two. The cap cuts a long stall short, so the game does
    // not race to catch up.
    m_unrun += std::clamp(elapsed, 0.0, static_cast<double>(kMaxFrameTime)) * d->getSpeed();
    const int frames = static_cast<int>(std::floor(m_unrun / kFrame + 1e-6));
    // The tolerance above can round up to a step not quite reached, which would leave a tiny
    // negative remainder; max turns that into zero.
    m_unrun = std::max(0.0, m_unrun - frames * static_cast<double>(kFrame));
    if (frames == 0) return 0;
    // Drawing the frames nobody sees would only cost time.
    d->setRenderer(nullptr);
    for (int i = 0; i + 1 < frames; ++i) d->mainLoop(kFrame);
    if (!draw) {
        d->mainLoop(kFrame);
        return frames;
    }
    frame(kFrame);
    if (m_window && m_sdl && d->isAnimating()) SDL_RenderPresent(m_sdl);
    return frames;
}

// Blocks until m_quit is set. Returns 1 if there is no window to run in, and 0 after a normal end.
int SdlHost::run() {
    if (!m_window || !m_renderer) {
        log("desktop: no window to run in");
        return 1;
    }
    Director* d = Director::getInstance();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool first = true;
    // Time left over from earlier turns is dropped, and the first turn counts as exactly one step,
    // so loading time does not reach the game.
    m_unrun = 0;
    while (!m_quit) {
        // Measured from start to start, so the delay and the wait for vsync count towards the next
        // elapsed time.
        const Uint64 start = SDL_GetPerformanceCounter();
        const double elapsed = first ? kFrame : (start - last) / freq;
        first = false;
        last = start;
        turn(elapsed);
        // Vsync paces the frames; a faster display (or none) must not speed the game up.
        const double spent = (SDL_GetPerformanceCounter() - start) / freq;
        const double interval = d->getAnimationInterval();
        // With an interval of 16.7 ms and 4 ms spent it sleeps 12 ms, as the cast rounds down.
        // Waits of 2 ms or less are skipped, since a sleep may last longer than asked.
        if (!m_quit && spent < interval - 0.002) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
    return 0;
}

// Gives 0 x 0 while there is no renderer.
void SdlHost::outputSize(int& w, int& h) const {
    w = h = 0;
    if (m_sdl) SDL_GetRendererOutputSize(m_sdl, &w, &h);
}

void SdlHost::windowSize(int& w, int& h) const {
    if (m_window) {
        SDL_GetWindowSize(m_window, &w, &h);
    } else {
        outputSize(w, h);  // offscreen: window coordinates are pixels
    }
}

// Goes from window coordinates to output pixels and then to the view. In a window 400 wide with
// 800 output pixels sx is 2, so x = 100 becomes pixel 200. A point outside the picture is
// converted as well; inside tells the caller, which lets a drag go on past the edge.
Vec2 SdlHost::windowToView(float x, float y, bool* inside) const {
    int ow, oh, ww, wh;
    outputSize(ow, oh);
    windowSize(ww, wh);
    // High-DPI windows have more pixels than window coordinates.
    const float sx = ww > 0 ? static_cast<float>(ow) / ww : 1.f, sy = wh > 0 ? static_cast<float>(oh) / wh : 1.f;
    const View* view = Director::getInstance()->getView();
    const Letterbox box =
        Letterbox::fit(Director::getInstance()->getVisibleSize(), ow, oh, view ? view->getSafeInsets() : EdgeInsets());
    const Vec2 px(x * sx, y * sy);
    if (inside) *inside = box.containsPixel(px);
    return box.pixelToView(px);
}

// Gives SDL's finger ids small numbers from 1 up, held for as long as the finger is down. An
// unknown finger gives -1 unless create is set.
int SdlHost::fingerId(long long finger, bool create) {
    auto it = m_fingers.find(finger);
    if (it != m_fingers.end()) return it->second.first;
    if (!create) return -1;
    // The smallest id no finger holds; 0 is the mouse's.
    int id = 1;
    // The scan starts over whenever id goes up, because an entry already passed may hold the new
    // number: with 2 and 1 held in that order, id goes 1, 2, 3.
    for (auto f = m_fingers.begin(); f != m_fingers.end();) {
        if (f->second.first == id) {
            ++id;
            f = m_fingers.begin();
        } else {
            ++f;
        }
    }
    m_fingers[finger] = std::make_pair(id, Vec2());
    return id;
}

// Ends the touches in progress at their last known positions. With m_mouseDown and m_fingers
// cleared, a later move or release of the same button or finger is ignored instead of reaching the
// game as a touch it no longer has.
void SdlHost::cancelTouches() {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    if (m_mouseDown) events->touchCancelled(0, m_lastMouse);
    m_mouseDown = false;
    for (auto& f : m_fingers) events->touchCancelled(f.second.first, f.second.second);
    m_fingers.clear();
}

void SdlHost::requestQuit() {
    // However the game is left, what waits for the next flush is kept: the store
    // rolls back what it still holds when it closes. A store never opened has nothing.
    KeyValueStore& store = KeyValueStore::shared();
    if (store.isOpen()) store.flush();
    // Changes waiting in memory for a file that could not be written: one last try.
    if (store.isOpen() && store.isInMemory()) store.retryWriting();
    // Only a flag, so the rest of the event handling still runs on a whole host; turn returns
    // early on it and the loop in run ends.
    m_quit = true;
}

// Minimising a window can bring several events, such as hidden and focus lost. The comparison
// makes the application hear of one change only once. Touches are cancelled before it is told, so
// it does not go to the background with a finger down.
void SdlHost::setBackground(bool background) {
    if (background == m_background) return;
    m_background = background;
    if (background) cancelTouches();
    if (!m_app) return;
    if (background)
        m_app->applicationDidEnterBackground();
    else
        m_app->applicationWillEnterForeground();
}

void SdlHost::handleEvent(const SDL_Event& e) {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    switch (e.type) {
        case SDL_QUIT:
            requestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setBackground(true);
            break;
        case SDL_APP_TERMINATING:
            // The last chance to keep progress: the OS may end the process any moment now.
            requestQuit();
            break;
        case SDL_APP_LOWMEMORY:
            Director::getInstance()->purgeCachedData();
            break;
        case SDL_LOCALECHANGED:
            if (m_app) m_app->applicationLocalesChanged();
            break;
        case SDL_RENDER_DEVICE_RESET:
            // On Android the window has a new GL context and the old renderer
            // still holds the dead one: only a new renderer draws again.
            if (m_renderer && !recreateRenderer()) log("desktop: the render device was reset and no renderer could be made");
            break;
        case SDL_RENDER_TARGETS_RESET:
            // The renderer itself survives this event, so its textures are made again without
            // replacing it.
            if (m_renderer) m_renderer->recreateTextures();
            break;
        case SDL_KEYDOWN:
            // A held key sends repeats, which would otherwise go back several times in a row.
            if (e.key.repeat || m_background) break;
            if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK || e.key.keysym.sym == SDLK_ESCAPE) {
                // When pressBack returns false, the key leaves the game.
                if (!events->pressBack()) requestQuit();
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setBackground(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    m_minimized = true;
                    setBackground(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    m_minimized = false;
                    // The window has to be both shown and focused before the game goes on. One
                    // restored without focus stays in the background until the focus arrives, and
                    // focus gained while minimised waits in the same way.
                    if (m_focused) setBackground(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    m_focused = false;
                    setBackground(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    m_focused = true;
                    if (!m_minimized) setBackground(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    requestQuit();
                    break;
                default:
                    break;  // resizing needs nothing: every frame fits itself to the output
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under SDL_TOUCH_MOUSEID. These are dropped,
            // since the finger events already cover them and one tap would count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m_background) break;
            if (!m_mouseDown) {
                bool inside = false;
                const Vec2 v = windowToView(static_cast<float>(e.button.x), static_cast<float>(e.button.y), &inside);
                // A press on the bands beside the picture starts nothing. Moves and releases skip
                // this test, so a drag begun inside may end outside.
                if (!inside) break;
                m_mouseDown = true;
                m_lastMouse = v;
                events->touchBegan(0, v);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
            m_lastMouse = windowToView(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            events->touchMoved(0, m_lastMouse);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
            m_mouseDown = false;
            m_lastMouse = windowToView(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            events->touchEnded(0, m_lastMouse);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // setBackground has already cancelled the fingers that were down.
            if (m_background) break;
            // Finger positions are fractions of the window.
            int ww, wh;
            windowSize(ww, wh);
            bool inside = false;
            const Vec2 v = windowToView(e.tfinger.x * ww, e.tfinger.y * wh, &inside);
            if (e.type == SDL_FINGERDOWN) {
                // A finger already known is not begun a second time.
                if (!inside || fingerId(e.tfinger.fingerId, false) >= 0) break;
                const int id = fingerId(e.tfinger.fingerId, true);
                m_fingers[e.tfinger.fingerId].second = v;
                events->touchBegan(id, v);
            } else {
                const int id = fingerId(e.tfinger.fingerId, false);
                if (id < 0) break;
                if (e.type == SDL_FINGERMOTION) {
                    m_fingers[e.tfinger.fingerId].second = v;
                    events->touchMoved(id, v);
                } else {
                    // Erased before the game is told, so that a cancelTouches set off by the
                    // callback cannot report this finger again.
                    m_fingers.erase(e.tfinger.fingerId);
                    events->touchEnded(id, v);
                }
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
