/*
 * Runs the game from code, with no window of its own: the caller supplies time and touches, and
 * both go straight to the director and its dispatcher. Time advances in fixed frames of kFrame
 * seconds.
 */
#include "engine/Headless.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace engine {

HeadlessHost::HeadlessHost(const Size& framePixels) {
    Director* d = Director::getInstance();
    // A view that is already set stays, and framePixels is then ignored.
    if (!d->getView()) d->setView(View::create("headless", framePixels));
}

HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::launch(Application& app) {
    m_app = &app;
    return app.applicationDidFinishLaunching();
}

void HeadlessHost::enterBackground() {
    if (m_app) m_app->applicationDidEnterBackground();
}

void HeadlessHost::enterForeground() {
    if (m_app) m_app->applicationWillEnterForeground();
}

void HeadlessHost::step(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(kFrame);
}

void HeadlessHost::advance(double seconds) {
    // Whole frames only; a remainder below one frame waits for the next call.
    m_pendingTime += seconds;
    // The small margin absorbs rounding: 2.9999 frames' worth of time runs three frames. The
    // remainder may then fall just below zero, which is why it is cut off below.
    const int frames = static_cast<int>(std::floor(m_pendingTime / kFrame + 1e-3));
    m_pendingTime -= frames * static_cast<double>(kFrame);
    if (m_pendingTime < 0) m_pendingTime = 0;
    step(frames);
}

double HeadlessHost::virtualTime() const { return Director::getInstance()->getTotalTime(); }

void HeadlessHost::touchBegan(const Vec2& view, int id) {
    Director::getInstance()->getEventDispatcher()->touchBegan(id, view);
}
void HeadlessHost::touchMoved(const Vec2& view, int id) {
    Director::getInstance()->getEventDispatcher()->touchMoved(id, view);
}
void HeadlessHost::touchEnded(const Vec2& view, int id) {
    Director::getInstance()->getEventDispatcher()->touchEnded(id, view);
}

void HeadlessHost::tap(const Vec2& view) {
    touchBegan(view);
    touchEnded(view);
}

void HeadlessHost::drag(const Vec2& from, const Vec2& to, int steps) {
    touchBegan(from);
    if (steps < 1) steps = 1;
    // No frame runs between these moves. With four steps they land at 25, 50, 75 and 100 percent
    // of the way.
    for (int i = 1; i <= steps; ++i) touchMoved(from + (to - from) * (static_cast<float>(i) / steps));
    touchEnded(to);
}

Vec2 HeadlessHost::sceneToView(const Vec2& scene) const {
    return Vec2(scene.x, Director::getInstance()->getVisibleSize().height - scene.y);
}

}  // namespace engine
