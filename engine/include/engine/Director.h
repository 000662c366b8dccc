#pragma once
// The director runs the frame loop and owns the running scene.
//
// One frame (mainLoop): timers, then actions, then the wait tokens that went without
// completing are settled (Wait.h); then a pending scene change (the old scene exits and
// is cleaned up, the new one enters); then drawing through the installed renderer, if
// any; then the autorelease pool is drained.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/RenderQueue.h"
#include "engine/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Scene;
class Scheduler;

// The drawing surface: its size in pixels decides the visible size in points.
// The visible width is always the design width (720); the height follows the aspect.
// Edges of the output the picture keeps clear of (a phone's display cutout),
// in output pixels.
struct EdgeInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const EdgeInsets& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

class View : public Ref {
public:
    static constexpr float kDesignWidth = 720.f;
    static View* create(const std::string& name, const Size& framePixels = Size(720, 1280));
    const std::string& getName() const { return m_name; }
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return m_frame; }
    Size getVisibleSize() const;
    // Points per pixel of the frame.
    float getScale() const { return m_frame.width > 0 ? kDesignWidth / m_frame.width : 1.f; }
    // What the platform says the picture must keep clear of. Negative edges, or
    // edges that would leave less than half the frame either way, are refused
    // with a log line and the insets stay as they were; false then.
    bool setSafeInsets(const EdgeInsets& insets);
    const EdgeInsets& getSafeInsets() const { return m_insets; }

private:
    View() = default;
    std::string m_name;
    Size m_frame;
    EdgeInsets m_insets;
};

class Director {
public:
    static Director* getInstance();

    View* getView() const { return m_view.get(); }
    void setView(View* view);

    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return Vec2(); }
    Size getWinSize() const { return getVisibleSize(); }

    void setAnimationInterval(double seconds) { m_interval = seconds > 0 ? seconds : 1.0 / 60; }
    double getAnimationInterval() const { return m_interval; }

    // The first scene; it enters in the next frame.
    void runWithScene(Scene* scene);
    // Takes effect at the next frame's scene-change step; the last request wins.
    // While the scene is held, a request is dropped with a log line.
    void replaceScene(Scene* scene);
    // Holds the running (or next) scene: a watched replay stays on its play
    // whatever its recorded touches press. reset() lets go.
    void holdScene(bool held) { m_sceneHeld = held; }
    bool isSceneHeld() const { return m_sceneHeld; }
    Scene* getRunningScene() const { return m_running.get(); }
    Scene* getNextScene() const { return m_next.get(); }

    // While stopped, mainLoop does nothing: no timers, actions or drawing.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }

    // One frame of dt seconds.
    void mainLoop(float dt);
    // Runs at the start of every frame that runs (before its timers), with the
    // number of frames run before it: a recorded play hands its touches in here,
    // between frames, as a player's arrive. Empty: none. reset() removes it.
    using FrameStart = std::function<void(uint64_t framesSoFar)>;
    void setFrameStart(FrameStart hook) { m_frameStart = std::move(hook); }
    // Frames of game time a host that paces by the wall clock runs in each frame
    // interval (1, or 2 and 4 while a replay plays fast). reset() sets it to 1.
    void setSpeed(int framesPerInterval) { m_speed = framesPerInterval < 1 ? 1 : framesPerInterval; }
    int getSpeed() const { return m_speed; }
    uint64_t getTotalFrames() const { return m_frames; }
    // Time the frames have covered so far (the virtual clock in headless runs).
    double getTotalTime() const { return m_totalTime; }

    // Not owned. Null: frames are not drawn (headless).
    void setRenderer(Renderer* r) { m_renderer = r; }
    Renderer* getRenderer() const { return m_renderer; }
    // The queue of the last frame drawn.
    const RenderQueue& getRenderQueue() const { return m_queue; }
    // Visits the running scene into the render queue (as a frame would).
    void buildRenderQueue();

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return m_dispatcher.get(); }

    // Stops the texture loader thread (loads not yet started are dropped), tears
    // the running scene down, drops every timer, action and listener and drains
    // the pool; the next run starts clean. Every host calls it when it ends.
    void reset();

    // Memory is short (the platform said so): the sprite-frame sheets and the
    // textures that nothing but their caches holds are dropped; they load again
    // when asked for. Returns the texture bytes freed.
    size_t purgeCachedData();

private:
    Director();
    void applyPendingScene();

    RefPtr<View> m_view;
    RefPtr<Scene> m_running;
    RefPtr<Scene> m_next;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<EventDispatcher> m_dispatcher;
    Renderer* m_renderer = nullptr;
    RenderQueue m_queue;
    double m_interval = 1.0 / 60;
    double m_totalTime = 0;
    uint64_t m_frames = 0;
    bool m_animating = true;
    FrameStart m_frameStart;
    bool m_sceneHeld = false;
    int m_speed = 1;
};

}  // namespace engine
