#pragma once
// The headless backend: no window, a virtual clock advanced by the caller in
// frames of 1/60 s, touches injected in view coordinates (points, origin top
// left). Deterministic given the random seed. Used by tests, the scripted runner
// and the bot.
#include "engine/Types.h"

namespace engine {

class Application;

class HeadlessHost {
public:
    static constexpr float kFrame = 1.f / 60.f;

    // Installs a view of the given frame size if the director has none.
    explicit HeadlessHost(const Size& framePixels = Size(720, 1280));
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Calls the delegate's launch; returns what it returns.
    bool launch(Application& app);
    void enterBackground();
    void enterForeground();

    void step(int frames = 1);
    // Runs whole frames until at least `seconds` of virtual time have passed.
    void advance(double seconds);
    double virtualTime() const;

    // Touch input through the real dispatcher (id 0 by default).
    void touchBegan(const Vec2& view, int id = 0);
    void touchMoved(const Vec2& view, int id = 0);
    void touchEnded(const Vec2& view, int id = 0);
    void tap(const Vec2& view);
    // Begin at `from`, move to `to` in `steps` moves, end there.
    void drag(const Vec2& from, const Vec2& to, int steps = 1);
    // Scene coordinates (y up) to view coordinates.
    Vec2 sceneToView(const Vec2& scene) const;

private:
    Application* m_app = nullptr;
    double m_pendingTime = 0;
};

}  // namespace engine
