/*
 * Plays music and effects through one replaceable backend. The static Audio functions check and
 * clamp their arguments, then forward to the current backend. Until another is installed that is
 * an AudioRecorder, which makes no sound: it writes each call as a line of text and tracks which
 * music and looping effects would be active.
 */
#include "engine/Audio.h"

#include <cmath>
#include <cstdio>

#include "engine/Log.h"

namespace engine {
namespace {

// Created on first use, so it is ready even for calls made during static initialisation. Returning
// a reference to the pointer lets setBackend() swap it.
std::unique_ptr<AudioBackend>& currentBackend() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<AudioRecorder>();
    return backend;
}

// NaN needs its own test because it fails both comparisons and would pass through unchanged.
// Infinities end up at the nearer limit.
float clampOr(float v, float lo, float hi, float fallback) {
    if (std::isnan(v)) return fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

// ---- recorder ---------------------------------------------------------------

void AudioRecorder::record(std::string line) {
    // Keeps the log bounded by dropping the oldest line once it is full.
    if (m_calls.size() >= kMaxCalls) m_calls.pop_front();
    m_calls.push_back(std::move(line));
}

void AudioRecorder::playBackgroundMusic(const std::string& file, bool loop) {
    record("playBackgroundMusic " + file + " loop=" + (loop ? "1" : "0"));
    m_music.file = file;
    m_music.started = true;
    m_music.paused = false;
    m_music.loop = loop;
}

void AudioRecorder::stopBackgroundMusic(bool releaseData) {
    record(std::string("stopBackgroundMusic release=") + (releaseData ? "1" : "0"));
    m_music.started = false;
    m_music.paused = false;
    // Without releaseData the file name stays recorded after the stop.
    if (releaseData) m_music.file.clear();
}

void AudioRecorder::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Pausing without started music has no effect, so a later start is not affected.
    if (m_music.started) m_music.paused = true;
}

void AudioRecorder::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    m_music.paused = false;
}

bool AudioRecorder::isBackgroundMusicPlaying() const { return m_music.started && !m_music.paused; }

unsigned AudioRecorder::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = m_nextEffectId++;
    // Wraps past 0 after the largest unsigned value.
    if (m_nextEffectId == 0) m_nextEffectId = 1;  // 0 means failure
    record("playEffect " + file + " loop=" + (loop ? "1" : "0") + " pitch=" + number(pitch) + " pan=" + number(pan) +
           " gain=" + number(gain) + " -> " + std::to_string(id));
    // Only looping effects are remembered. A one-shot still gets an id, but pausing skips it and
    // stopEffect() finds nothing to erase.
    if (loop) m_effects[id] = Effect{file, loop, pitch, pan, gain, false};
    return id;
}

void AudioRecorder::stopEffect(unsigned id) {
    record("stopEffect " + std::to_string(id));
    m_effects.erase(id);
}

void AudioRecorder::stopAllEffects() {
    record("stopAllEffects");
    m_effects.clear();
}

void AudioRecorder::pauseAllEffects() {
    record("pauseAllEffects");
    for (auto& e : m_effects) e.second.paused = true;
}

void AudioRecorder::resumeAllEffects() {
    record("resumeAllEffects");
    for (auto& e : m_effects) e.second.paused = false;
}

// ---- front ------------------------------------------------------------------

AudioBackend& Audio::backend() { return *currentBackend(); }

// Passing null installs a fresh recorder, so backend() can always dereference the pointer. The
// previous backend is handed to the caller, who then owns it.
std::unique_ptr<AudioBackend> Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<AudioRecorder>();
    std::swap(backend, currentBackend());
    return backend;
}

// Returns null while a backend of another type is installed.
AudioRecorder* Audio::recorder() { return dynamic_cast<AudioRecorder*>(currentBackend().get()); }

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    if (file.empty()) {
        log("audio: background music without a file name; nothing played");
        return;
    }
    backend().playBackgroundMusic(file, loop);
}

void Audio::stopBackgroundMusic(bool releaseData) { backend().stopBackgroundMusic(releaseData); }
void Audio::pauseBackgroundMusic() { backend().pauseBackgroundMusic(); }
void Audio::resumeBackgroundMusic() { backend().resumeBackgroundMusic(); }
bool Audio::isBackgroundMusicPlaying() { return backend().isBackgroundMusicPlaying(); }

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (file.empty()) {
        log("audio: effect without a file name; nothing played");
        return 0;
    }
    // A pitch of 0 or less would stall or reverse a mixer; treat it as "unchanged".
    if (!(pitch > 0.f) || std::isinf(pitch)) pitch = 1.f;
    pan = clampOr(pan, -1.f, 1.f, 0.f);
    // A gain of 1.5 becomes 1 and -0.2 becomes 0; NaN falls back to full gain, as NaN pan does to
    // centre.
    gain = clampOr(gain, 0.f, 1.f, 1.f);
    return backend().playEffect(file, loop, pitch, pan, gain);
}

void Audio::stopEffect(unsigned id) {
    // 0 is the id of an effect that failed to play, so it never reaches the backend.
    if (id != 0) backend().stopEffect(id);
}
void Audio::stopAllEffects() { backend().stopAllEffects(); }
void Audio::pauseAllEffects() { backend().pauseAllEffects(); }
void Audio::resumeAllEffects() { backend().resumeAllEffects(); }

}  // namespace engine
