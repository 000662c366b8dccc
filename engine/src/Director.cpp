/*
 * Runs the frame: timers, then actions, then a pending scene change, then drawing, and last the
 * release of autoreleased objects. Scene changes are only noted when asked for and are carried out
 * at that one point, so game code in a timer or action is not left inside a scene that has just
 * been torn down. View supplies the visible size, with a fixed design width and a height that
 * follows the frame's shape.
 */
#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Wait.h"

namespace engine {

View* View::create(const std::string& name, const Size& framePixels) {
    auto* v = new View();
    v->m_name = name;
    v->setFrameSize(framePixels);
    v->autorelease();
    return v;
}

// All or nothing: insets that are negative or together take more than half of either dimension
// leave the old ones in place. On a 720x1280 frame, left plus right may reach 360 and top plus
// bottom 640.
bool View::setSafeInsets(const EdgeInsets& e) {
    const bool negative = e.left < 0 || e.top < 0 || e.right < 0 || e.bottom < 0;
    const double w = m_frame.width, h = m_frame.height;
    if (negative || e.left + e.right > w / 2 || e.top + e.bottom > h / 2) {
        log("view: edges %d %d %d %d (left top right bottom) do not fit a %gx%g frame; kept %d %d %d %d", e.left, e.top,
            e.right, e.bottom, w, h, m_insets.left, m_insets.top, m_insets.right, m_insets.bottom);
        return false;
    }
    m_insets = e;
    return true;
}

void View::setFrameSize(const Size& pixels) {
    // The fallback keeps both sides positive, which getVisibleSize relies on when it divides by
    // the width.
    m_frame = (pixels.width > 0 && pixels.height > 0) ? pixels : Size(720, 1280);
}

Size View::getVisibleSize() const {
    return Size(kDesignWidth, kDesignWidth * m_frame.height / m_frame.width);
}

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actionManager(std::make_unique<ActionManager>()),
      m_dispatcher(std::make_unique<EventDispatcher>()) {
    m_scheduler->setAfterTimers([this](float dt, uint64_t frame) {
        m_actionManager->update(dt, frame);
        // Actions stopped during the frame have let go of their wait tokens by now.
        WaitCount::settleGone();
    });
}

void Director::setView(View* view) { m_view = view; }

Size Director::getVisibleSize() const { return m_view ? m_view->getVisibleSize() : Size(720, 1280); }

void Director::runWithScene(Scene* scene) {
    if (m_running) {
        log("director: runWithScene while a scene runs; replacing it");
    }
    replaceScene(scene);
}

// The last request before the swap wins. runWithScene comes through here too, so a held scene
// blocks both.
void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("director: replaceScene with no scene");
        return;
    }
    if (m_sceneHeld) {
        log("director: the scene is held; the change to another is dropped");
        return;
    }
    m_next = scene;
}

void Director::applyPendingScene() {
    if (!m_next) return;
    RefPtr<Scene> next = m_next;
    // Cleared before any scene hook runs, so a replaceScene made from a hook is kept for the next
    // frame and not wiped out here. The old scene finishes its exit hooks while it is still
    // m_running.
    m_next.reset();
    RefPtr<Scene> old = m_running;
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    m_running = next;
    old.reset();  // frees the old scene unless something else holds it
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::buildRenderQueue() {
    m_queue.clear();
    if (!m_running) return;
    DrawContext root;
    m_running->visit(m_queue, root);
}

// While not animating, the frame count, timers, actions and drawing all stand still; only the
// autorelease pool is emptied.
void Director::mainLoop(float dt) {
    if (!m_animating) {
        AutoreleasePool::instance().drain();
        return;
    }
    if (m_frameStart) {
        FrameStart hook = m_frameStart;  // it may remove itself
        hook(m_frames);
    }
    ++m_frames;
    m_totalTime += dt;
    m_actionManager->setCurrentFrame(m_frames, true);
    m_scheduler->update(dt, m_frames);  // timers, then actions
    applyPendingScene();
    m_actionManager->setCurrentFrame(m_frames, false);
    if (m_renderer) {
        buildRenderQueue();
        m_renderer->render(m_queue, getVisibleSize());
    }
    AutoreleasePool::instance().drain();
}

void Director::reset() {
    // The loader thread goes first: nothing may be decoding while the run ends.
    TextureCache::getInstance()->shutdownLoader();
    RefPtr<Scene> old = m_running;
    // Here, unlike in a normal scene change, m_running is emptied before the exit hooks run.
    // Actions, timers and listeners are removed only afterwards, which also catches those that the
    // hooks add.
    m_running.reset();
    m_next.reset();
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    old.reset();
    m_actionManager->removeAllActions();
    WaitCount::dropGone();
    m_scheduler->unscheduleAll();
    m_dispatcher->removeAllEventListeners();
    m_dispatcher->setWatchRoot(nullptr);
    m_dispatcher->setEnabled(true);
    m_frameStart = nullptr;
    m_speed = 1;
    m_sceneHeld = false;
    m_queue.clear();
    m_animating = true;
    AutoreleasePool::instance().drain();
}

size_t Director::purgeCachedData() {
    TextureCache* textures = TextureCache::getInstance();
    const size_t before = textures->totalMemoryBytes();
    // Sheets go before textures, so that a texture which loses its last user here can be dropped
    // in the same call.
    const size_t sheets = SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    textures->removeUnusedTextures();
    const size_t freed = before - textures->totalMemoryBytes();
    log("memory is short: %zu sheets and %zu bytes of textures dropped", sheets, freed);
    return freed;
}

}  // namespace engine
