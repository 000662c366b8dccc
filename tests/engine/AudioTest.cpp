/*
 * Drives the static Audio front end against an AudioRecorder backend and checks what the recorder
 * saw. The fixture installs a new recorder before each test and puts the earlier backend back
 * afterwards. A test calls Audio and then reads music state, active effects or the text log
 * through the raw `rec` pointer. Because the backend is shared by the whole process, each test
 * depends on that swap and restore.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "support/LogCapture.h"

using engine::Audio;
using engine::AudioRecorder;

namespace {

// Audio owns the installed recorder and `rec` only borrows it, so `rec` is valid just while that
// recorder stays installed. Every change of backend has to update `rec` with it.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto fresh = std::make_unique<AudioRecorder>();
        // The raw pointer is taken before the move, because `fresh` is null afterwards.
        rec = fresh.get();
        // setBackend hands back the backend it replaces, which is held here until TearDown.
        previous = Audio::setBackend(std::move(fresh));
    }
    // The recorder returned by this call is discarded and so destroyed, which leaves `rec`
    // dangling once a test is over.
    void TearDown() override { Audio::setBackend(std::move(previous)); }
    // Replaces this test's recorder with a new one (the old one is dropped).
    void freshRecorder() {
        auto fresh = std::make_unique<AudioRecorder>();
        rec = fresh.get();
        // The returned old recorder dies with this statement. `previous` is deliberately not
        // assigned, so TearDown still restores the backend from before the test.
        Audio::setBackend(std::move(fresh));
    }
    // Copies the log into a vector so that it compares directly with a list of expected strings.
    std::vector<std::string> calls() const { return {rec->calls().begin(), rec->calls().end()}; }

    AudioRecorder* rec = nullptr;
    std::unique_ptr<engine::AudioBackend> previous;
};

TEST_F(AudioTest, NullBackendInstallsAFreshRecorder) {
    Audio::playBackgroundMusic("a.mp3");
    // This drops the fixture's recorder, so the rest of the test must go through Audio::recorder()
    // and not `rec`.
    Audio::setBackend(nullptr);
    ASSERT_NE(Audio::recorder(), nullptr);
    EXPECT_FALSE(Audio::isBackgroundMusicPlaying());
    EXPECT_TRUE(Audio::recorder()->calls().empty());
}

TEST_F(AudioTest, MusicStateTransitions) {
    // Each row runs `steps` on a new recorder and lists the state expected afterwards. `started`
    // and `paused` are separate: paused music is still started but not playing.
    struct Case {
        const char* what;
        std::function<void()> steps;
        bool playing;
        bool started;
        bool paused;
        std::string file;
    };
    const Case cases[] = {
        {"nothing yet", [] {}, false, false, false, ""},
        {"play", [] { Audio::playBackgroundMusic("BackgroundMusic.mp3"); }, true, true, false, "BackgroundMusic.mp3"},
        {"pause without music", [] { Audio::pauseBackgroundMusic(); }, false, false, false, ""},
        {"resume without music", [] { Audio::resumeBackgroundMusic(); }, false, false, false, ""},
        {"play then pause",
         [] {
             Audio::playBackgroundMusic("BackgroundMusic.mp3");
             Audio::pauseBackgroundMusic();
         },
         false, true, true, "BackgroundMusic.mp3"},
        {"pause then resume",
         [] {
             Audio::playBackgroundMusic("BackgroundMusic.mp3");
             Audio::pauseBackgroundMusic();
             Audio::resumeBackgroundMusic();
         },
         true, true, false, "BackgroundMusic.mp3"},
        {"stop keeping data",
         [] {
             Audio::playBackgroundMusic("BackgroundMusic.mp3");
             // Stopping without release clears `started` but keeps the file name, while the
             // release row below expects the name to be emptied too.
             Audio::stopBackgroundMusic(false);
         },
         false, false, false, "BackgroundMusic.mp3"},
        {"stop releasing data",
         [] {
             Audio::playBackgroundMusic("BackgroundMusic.mp3");
             Audio::stopBackgroundMusic(true);
         },
         false, false, false, ""},
        {"resume after stop",
         [] {
             Audio::playBackgroundMusic("BackgroundMusic.mp3");
             Audio::stopBackgroundMusic();
             // Resume acts on paused music only. After a stop there is nothing to resume, although
             // the file name is still held.
             Audio::resumeBackgroundMusic();
         },
         false, false, false, "BackgroundMusic.mp3"},
        {"paused, then stopped, then resumed",
         [] {
             Audio::playBackgroundMusic("BackgroundMusic.mp3");
             Audio::pauseBackgroundMusic();
             // Stop has to clear the paused flag as well, or the resume that follows would bring
             // stopped music back.
             Audio::stopBackgroundMusic();
             Audio::resumeBackgroundMusic();
         },
         false, false, false, "BackgroundMusic.mp3"},
        {"play while paused restarts",
         [] {
             Audio::playBackgroundMusic("a.mp3");
             Audio::pauseBackgroundMusic();
             // A new play clears the pause left by a.mp3 and replaces the file.
             Audio::playBackgroundMusic("b.mp3", false);
         },
         true, true, false, "b.mp3"},
        {"empty name plays nothing", [] { Audio::playBackgroundMusic(""); }, false, false, false, ""},
    };
    for (const Case& c : cases) {
        // Without a new recorder, music left by one row would leak into the next, such as into
        // "pause without music".
        freshRecorder();
        c.steps();
        EXPECT_EQ(Audio::isBackgroundMusicPlaying(), c.playing) << c.what;
        EXPECT_EQ(rec->music().started, c.started) << c.what;
        EXPECT_EQ(rec->music().paused, c.paused) << c.what;
        EXPECT_EQ(rec->music().file, c.file) << c.what;
    }
}

TEST_F(AudioTest, CallsAreRecordedInOrder) {
    Audio::playBackgroundMusic("BackgroundMusic.mp3", true);
    unsigned id = Audio::playEffect("click.mp3");
    Audio::pauseBackgroundMusic();
    Audio::stopBackgroundMusic(true);
    Audio::stopEffect(id);
    // The log spells out default arguments and writes booleans as 0 or 1. The first effect on a
    // new recorder gets id 1, which appears after the arrow and again in the stopEffect line.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "playBackgroundMusic BackgroundMusic.mp3 loop=1",
                           "playEffect click.mp3 loop=0 pitch=1 pan=0 gain=1 -> 1",
                           "pauseBackgroundMusic",
                           "stopBackgroundMusic release=1",
                           "stopEffect 1",
                       }));
}

TEST_F(AudioTest, EffectsGetDistinctIdsAndLoopingOnesStayActive) {
    unsigned shot = Audio::playEffect("swap.mp3");
    unsigned loopA = Audio::playEffect("rain.mp3", true, 1.5f, -0.5f, 0.25f);
    unsigned loopB = Audio::playEffect("wind.mp3", true);
    EXPECT_NE(shot, 0u);
    EXPECT_NE(shot, loopA);
    EXPECT_NE(loopA, loopB);
    // Fatal on purpose: the at() lookup below throws if the looping effect is absent, and the
    // loops further down would check nothing on an empty map.
    ASSERT_EQ(rec->activeEffects().size(), 2u);  // a one-shot effect is over at once
    const auto& rain = rec->activeEffects().at(loopA);
    EXPECT_EQ(rain.file, "rain.mp3");
    EXPECT_FLOAT_EQ(rain.pitch, 1.5f);
    EXPECT_FLOAT_EQ(rain.pan, -0.5f);
    EXPECT_FLOAT_EQ(rain.gain, 0.25f);

    Audio::pauseAllEffects();
    for (const auto& e : rec->activeEffects()) EXPECT_TRUE(e.second.paused);
    Audio::resumeAllEffects();
    for (const auto& e : rec->activeEffects()) EXPECT_FALSE(e.second.paused);

    Audio::stopEffect(loopA);
    EXPECT_EQ(rec->activeEffects().count(loopA), 0u);
    EXPECT_EQ(rec->activeEffects().count(loopB), 1u);
    Audio::stopEffect(loopA);   // again: harmless
    Audio::stopEffect(424242);  // unknown: harmless
    Audio::stopAllEffects();
    EXPECT_TRUE(rec->activeEffects().empty());
}

TEST_F(AudioTest, EffectCommandsWithNoEffectsAreHarmless) {
    Audio::stopAllEffects();
    Audio::pauseAllEffects();
    Audio::resumeAllEffects();
    Audio::stopEffect(0);  // the failure id never reaches the backend
    EXPECT_TRUE(rec->activeEffects().empty());
    // Commands that find no effects are still recorded, so the three entries also show that
    // stopEffect(0) left none.
    EXPECT_EQ(calls(), (std::vector<std::string>{"stopAllEffects", "pauseAllEffects", "resumeAllEffects"}));
}

TEST_F(AudioTest, EffectParametersAreClampedBeforeTheBackend) {
    struct Case {
        float pitch, pan, gain;
        float wantPitch, wantPan, wantGain;
    };
    // Pitch falls back to 1 when it is zero, negative or not finite. Pan is held to -1..1, so -3
    // gives -1 and 7 gives 1. Gain is held to 0..1, so 2 gives 1 and -0.5 gives 0. NaN yields the
    // defaults 1, 0 and 1.
    const Case cases[] = {
        {1.f, 0.f, 1.f, 1.f, 0.f, 1.f},
        {0.5f, -1.f, 0.f, 0.5f, -1.f, 0.f},
        {0.f, -3.f, 2.f, 1.f, -1.f, 1.f},
        {-2.f, 7.f, -0.5f, 1.f, 1.f, 0.f},
        {NAN, NAN, NAN, 1.f, 0.f, 1.f},
        {INFINITY, INFINITY, INFINITY, 1.f, 1.f, 1.f},
    };
    for (const Case& c : cases) {
        // Looping keeps the effect in activeEffects, where its stored parameters can be read.
        unsigned id = Audio::playEffect("loop.mp3", true, c.pitch, c.pan, c.gain);
        ASSERT_NE(id, 0u);
        const auto& e = rec->activeEffects().at(id);
        // Exact comparison works because each expected value is a plain constant. A NaN that got
        // through would fail, since it equals nothing.
        EXPECT_EQ(e.pitch, c.wantPitch) << c.pitch;
        EXPECT_EQ(e.pan, c.wantPan) << c.pan;
        EXPECT_EQ(e.gain, c.wantGain) << c.gain;
    }
}

TEST_F(AudioTest, EmptyEffectNameLogsAndPlaysNothing) {
    test::LogCapture logs;
    EXPECT_EQ(Audio::playEffect(""), 0u);
    EXPECT_EQ(logs.count("audio:"), 1u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(AudioTest, CallLogIsBounded) {
    for (size_t i = 0; i < AudioRecorder::kMaxCalls + 10; ++i) Audio::playEffect("tick.mp3");
    // Ids run from 1 to kMaxCalls + 10, so dropping the ten oldest entries leaves id 11 in front.
    ASSERT_EQ(rec->calls().size(), AudioRecorder::kMaxCalls);
    // The oldest calls went; the newest is last.
    EXPECT_NE(rec->calls().front().find("-> 11"), std::string::npos);
    EXPECT_NE(rec->calls().back().find("-> " + std::to_string(AudioRecorder::kMaxCalls + 10)), std::string::npos);
    rec->clearCalls();
    EXPECT_TRUE(rec->calls().empty());
}

}  // namespace
