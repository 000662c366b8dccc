/*
 * Checks when the Director swaps scenes, and how stopping the animation and changing the view
 * affect it. LoggedScene writes its enter, exit and destruction into a shared log, and
 * HeadlessHost advances frames by hand, so the order of events can be compared exactly. Scene
 * requests take effect only at a step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// The log is borrowed and is written even from the destructor, so it must outlive the scene.
class LoggedScene : public Scene {
public:
    static LoggedScene* create(std::vector<std::string>* log, const std::string& name) {
        auto* s = new LoggedScene();
        s->m_log = log;
        s->m_tagName = name;
        s->setContentSize(Director::getInstance()->getVisibleSize());
        // The pool takes over the reference from new. A scene that nobody retains is freed when
        // the pool drains.
        s->autorelease();
        return s;
    }
    ~LoggedScene() override { m_log->push_back(m_tagName + ":freed"); }
    void onEnter() override {
        Scene::onEnter();
        m_log->push_back(m_tagName + ":enter");
    }
    void onExit() override {
        Scene::onExit();
        m_log->push_back(m_tagName + ":exit");
    }

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_tagName;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    // Runs before the fixture's members are destroyed, so a scene freed by this reset still finds
    // `log` alive.
    void TearDown() override { Director::getInstance()->reset(); }
    HeadlessHost host;
    std::vector<std::string> log;
};

TEST_F(DirectorTest, ReplacementHappensAtTheNextFrameAndFreesTheOldScene) {
    Director* d = Director::getInstance();
    d->runWithScene(LoggedScene::create(&log, "title"));
    EXPECT_EQ(d->getRunningScene(), nullptr);
    host.step();
    EXPECT_EQ(log, (std::vector<std::string>{"title:enter"}));

    d->replaceScene(LoggedScene::create(&log, "map"));
    EXPECT_EQ(log.size(), 1u) << "nothing changes before the next frame";
    host.step();
    // The old scene is gone before the new one enters, so the two are never active together.
    EXPECT_EQ(log, (std::vector<std::string>{"title:enter", "title:exit", "title:freed", "map:enter"}));
    host.step(3);
    EXPECT_EQ(log.size(), 4u) << "the old scene exits once";
}

TEST_F(DirectorTest, TheLastRequestInAFrameWins) {
    Director* d = Director::getInstance();
    d->runWithScene(LoggedScene::create(&log, "a"));
    d->replaceScene(LoggedScene::create(&log, "b"));
    host.step();
    // "a" never enters; the pool frees it at the end of the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"b:enter", "a:freed"}));
}

TEST_F(DirectorTest, ReplacingFromATimerOfTheOldSceneIsSafe) {
    Director* d = Director::getInstance();
    Scene* first = LoggedScene::create(&log, "first");
    d->runWithScene(first);
    host.step();
    int calls = 0;
    first->schedule([&](float) {
        ++calls;
        // The request comes from inside a callback of the scene being replaced. The swap waits for
        // a later point, and the callback must not run again in the remaining steps.
        d->replaceScene(LoggedScene::create(&log, "second"));
    }, 0.f, "go");
    host.step(3);
    EXPECT_EQ(calls, 1) << "the old scene's timers die with it";
    EXPECT_EQ(log.back(), "second:enter");
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFrames) {
    Director* d = Director::getInstance();
    Scene* s = Scene::create();
    d->runWithScene(s);
    host.step();
    int calls = 0;
    s->schedule([&](float) { ++calls; }, 0.f, "t");
    d->stopAnimation();
    host.step(10);
    EXPECT_EQ(calls, 0);
    d->startAnimation();
    host.step(10);
    // Ten and not twenty: frames skipped while stopped are not made up for.
    EXPECT_EQ(calls, 10);
}

TEST_F(DirectorTest, VisibleSizeFollowsTheViewAspect) {
    Director* d = Director::getInstance();
    // Holds a reference so the original view survives the two replacements and can be put back.
    RefPtr<View> saved(d->getView());
    d->setView(View::create("tablet", Size(1536, 2048)));
    // The width stays 720 and the height follows the view: 720 * 2048 / 1536 = 960, and below 720
    // * 1920 / 1080 = 1280.
    EXPECT_EQ(d->getVisibleSize(), Size(720, 960));
    d->setView(View::create("phone", Size(1080, 1920)));
    EXPECT_EQ(d->getVisibleSize(), Size(720, 1280));
    d->setView(saved.get());
}

}  // namespace
