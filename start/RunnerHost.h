#pragma once
// The host the scripted runner plays through: the headless host (the
// default), or with --window the desktop's own SDL host, offscreen: every touch
// then goes in as an SDL mouse event through SDL's event queue and the host's
// event handling, and frames run through its fixed-step loop, as in the game's
// window (no display needed; frames are not drawn).
#include <memory>

#include "engine/Headless.h"
#include "engine/Types.h"

namespace engine {
class Application;
class SdlHost;
}  // namespace engine

namespace runner {

class RunnerHost {
public:
    explicit RunnerHost(bool window);
    ~RunnerHost();
    RunnerHost(const RunnerHost&) = delete;
    RunnerHost& operator=(const RunnerHost&) = delete;

    // False (logged) when the window's host could not be opened.
    bool launch(engine::Application& app);
    void step(int frames = 1);
    void advance(double seconds);
    void touchBegan(const engine::Vec2& view);
    void touchMoved(const engine::Vec2& view);
    void touchEnded(const engine::Vec2& view);
    void tap(const engine::Vec2& view);
    void drag(const engine::Vec2& from, const engine::Vec2& to);
    void enterBackground();
    void enterForeground();
    engine::Vec2 sceneToView(const engine::Vec2& scene) const;

private:
    std::unique_ptr<engine::HeadlessHost> m_headless;
#if MEADOW_START_WINDOW
    std::unique_ptr<engine::SdlHost> m_window;
    void push(unsigned type, const engine::Vec2& view);
    void pushAppEvent(unsigned type);
    bool m_eventsStarted = false;
    double m_pending = 0;
#endif
};

}  // namespace runner
