#pragma once
// Sound for the game: one background music track and any number of effects.
//
// The game talks to `Audio` (static calls); Audio forwards to the current
// backend. The default backend is an AudioRecorder, which plays nothing and
// keeps state and a log of calls for tests and headless runs; the desktop build
// installs a real one. Files are names as the game passes them ("click.mp3"),
// resolved by the backend. Not thread-safe: use it from the main thread.
//
// Units: pitch is a playback-rate factor (1 = as recorded, must be > 0), pan runs
// from -1 (left) through 0 (centre) to 1 (right), gain is linear from 0 (silent)
// to 1 (full). Audio clamps these before a backend sees them.
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace engine {

// What a machine must do to play sound. Calls that make no sense in the current
// state (pause without music, resume after stop, stopping an unknown effect) are
// harmless no-ops.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Replaces any music that is playing. A non-looping track ends by itself.
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    // releaseData = false keeps the decoded track loaded for a quick restart.
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // True while music has been started and is neither paused nor stopped.
    virtual bool isBackgroundMusicPlaying() const = 0;

    // Returns an id for stopEffect, never 0 on success; 0 when the effect cannot be played.
    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
};

// The headless backend. It models a mixer without lengths: music plays until
// stopped (even when not looping), a one-shot effect counts as finished the
// moment it starts, and a looping effect stays active until stopped.
class AudioRecorder : public AudioBackend {
public:
    struct Music {
        std::string file;      // last track played; "" after a stop that released it
        bool started = false;  // between play and stop
        bool paused = false;
        bool loop = false;
    };
    struct Effect {
        std::string file;
        bool loop = false;
        float pitch = 1.f, pan = 0.f, gain = 1.f;
        bool paused = false;
    };
    // Only the most recent calls are kept so that a long bot run stays bounded.
    static constexpr size_t kMaxCalls = 4096;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;

    const Music& music() const { return m_music; }
    // Active (looping, not stopped) effects by id.
    const std::map<unsigned, Effect>& activeEffects() const { return m_effects; }
    // Every call in order, one line each, e.g. "playEffect click.mp3 loop=0 pitch=1 pan=0 gain=1 -> 1".
    const std::deque<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    void record(std::string line);

    Music m_music;
    std::map<unsigned, Effect> m_effects;
    std::deque<std::string> m_calls;
    unsigned m_nextEffectId = 1;
};

class Audio {
public:
    // The current backend; an AudioRecorder until another is installed.
    static AudioBackend& backend();
    // Installs `backend` (null installs a fresh AudioRecorder) and hands back the
    // previous one, so a test can put it back.
    static std::unique_ptr<AudioBackend> setBackend(std::unique_ptr<AudioBackend> backend);
    // The current backend when it is the recorder, else null.
    static AudioRecorder* recorder();

    // An empty file name logs one line and plays nothing.
    static void playBackgroundMusic(const std::string& file, bool loop = true);
    static void stopBackgroundMusic(bool releaseData = false);
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static bool isBackgroundMusicPlaying();

    // 0 when nothing was played (empty name, or the backend could not).
    static unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                               float gain = 1.f);
    static void stopEffect(unsigned id);
    static void stopAllEffects();
    static void pauseAllEffects();
    static void resumeAllEffects();
};

}  // namespace engine
