/*
 * Plays one music track and a limited number of overlapping effects through SDL_mixer. The
 * constructor opens the device; if that fails the object stays closed and playback calls do
 * nothing, so callers need not ask first. The music's encoded bytes are kept beside the decoder
 * that reads them, while decoded effects are cached by file name until destruction. A started
 * effect gets an id noted against its mixer channel, which is how stopEffect finds it again.
 */
#include "engine/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dirent.h>
#include <sys/stat.h>
#endif

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Whether a Linux desktop has anything to play on: a sound server's socket or
// an ALSA card. Without either, opening audio only has ALSA print its failed
// search for a card to standard error, line after line.
bool soundOutputHere() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (SDL_GetHint(SDL_HINT_AUDIODRIVER) || SDL_getenv("PULSE_SERVER")) return true;  // asked for by name
    auto exists = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    };
    if (const char* run = SDL_getenv("XDG_RUNTIME_DIR")) {
        const std::string dir = run;
        if (exists(dir + "/pulse/native") || exists(dir + "/pipewire-0")) return true;
    }
    if (DIR* snd = ::opendir("/dev/snd")) {
        bool card = false;
        while (dirent* e = ::readdir(snd)) card |= std::strncmp(e->d_name, "pcm", 3) == 0;
        ::closedir(snd);
        if (card) return true;
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

// m_open turns true only once the device is open. A failure after SDL audio has started shuts it
// down again on the spot, so the destructor can return at once when m_open is false.
SdlAudio::SdlAudio() : m_channelEffect(kChannels, 0) {
    if (!soundOutputHere()) {
        log("audio: no sound card or sound server here; playing silently");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: SDL audio did not start (%s); playing silently", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: no sound device (%s); playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    m_open = true;
}

SdlAudio::~SdlAudio() {
    if (!m_open) return;
    // Channels play straight from the chunks' memory, so they are halted before the chunks are
    // freed, and both music and chunks go before the mixer closes.
    Mix_HaltChannel(-1);
    releaseMusic();
    for (auto& c : m_chunks)
        if (c.second) Mix_FreeChunk(c.second);
    m_chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The music is freed before m_musicData is cleared, because its decoder reads from those bytes for
// as long as it exists.
void SdlAudio::releaseMusic() {
    Mix_HaltMusic();
    if (m_music) Mix_FreeMusic(m_music);
    m_music = nullptr;
    m_musicData.clear();
    m_musicData.shrink_to_fit();
    m_musicFile.clear();
    m_musicStarted = m_musicPaused = false;
}

void SdlAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (!m_open) return;
    // Asking again for the loaded file skips reading and decoding and starts it from the
    // beginning.
    if (file != m_musicFile || !m_music) {
        releaseMusic();
        std::vector<uint8_t> data;
        if (!FileUtils::instance().getData(file, data)) return;  // logged
        m_musicData.assign(data.begin(), data.end());
        // The stream points into m_musicData without copying, so that vector must not change while
        // m_music lives. The 1 passed on loading hands the stream to the mixer to close.
        SDL_RWops* rw = SDL_RWFromConstMem(m_musicData.data(), static_cast<int>(m_musicData.size()));
        m_music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!m_music) {
            log("audio: cannot decode music \"%s\" (%s)", file.c_str(), Mix_GetError());
            m_musicData.clear();
            return;
        }
        m_musicFile = file;
    }
    // For music the count is the number of plays, so 1 is once and -1 is for ever.
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0) {
        log("audio: cannot play music \"%s\" (%s)", file.c_str(), Mix_GetError());
        m_musicStarted = false;
        return;
    }
    m_musicStarted = true;
    m_musicPaused = false;
}

void SdlAudio::stopBackgroundMusic(bool releaseData) {
    if (!m_open) return;
    if (releaseData) {
        releaseMusic();
        return;
    }
    Mix_HaltMusic();
    m_musicStarted = m_musicPaused = false;
}

void SdlAudio::pauseBackgroundMusic() {
    if (!m_open || !m_musicStarted) return;
    Mix_PauseMusic();
    m_musicPaused = true;
}

void SdlAudio::resumeBackgroundMusic() {
    if (!m_open || !m_musicStarted || !m_musicPaused) return;
    Mix_ResumeMusic();
    m_musicPaused = false;
}

bool SdlAudio::isBackgroundMusicPlaying() const {
    return m_open && m_musicStarted && !m_musicPaused && Mix_PlayingMusic() != 0;
}

// A failed load is cached as null too, so a bad file is read and logged once rather than at each
// play. Unlike music, an effect is decoded in full here, so the local data may go on return.
Mix_Chunk* SdlAudio::chunk(const std::string& file) {
    auto it = m_chunks.find(file);
    if (it != m_chunks.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::vector<uint8_t> data;
    if (FileUtils::instance().getData(file, data)) {
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!c) log("audio: cannot decode effect \"%s\" (%s)", file.c_str(), Mix_GetError());
    }
    m_chunks[file] = c;
    return c;
}

unsigned SdlAudio::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan, float gain) {
    if (!m_open) return 0;
    Mix_Chunk* c = chunk(file);
    if (!c) return 0;
    // The mixer picks a free channel. Here the count is of repeats after the first play, so 0 is
    // once, unlike for music.
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return 0;  // every channel busy
    pan = std::clamp(pan, -1.f, 1.f);
    // Panning lowers the far side and leaves the near one full: pan 0.5 gives left 128 and right
    // 255.
    const auto left = static_cast<Uint8>(std::lround(255.f * (pan > 0 ? 1.f - pan : 1.f)));
    const auto right = static_cast<Uint8>(std::lround(255.f * (pan < 0 ? 1.f + pan : 1.f)));
    Mix_SetPanning(ch, left, right);
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME)));
    const unsigned id = m_nextId++;
    // 0 is the id of a failed play and the mark of an empty entry, so the counter skips it when it
    // wraps.
    if (m_nextId == 0) m_nextId = 1;
    m_channelEffect[static_cast<size_t>(ch)] = id;
    return id;
}

void SdlAudio::stopEffect(unsigned id) {
    if (!m_open || id == 0) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (m_channelEffect[static_cast<size_t>(ch)] == id) {
            // A channel that has moved on to a newer effect no longer holds this one.
            Mix_HaltChannel(ch);
            m_channelEffect[static_cast<size_t>(ch)] = 0;
        }
    }
}

void SdlAudio::stopAllEffects() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    std::fill(m_channelEffect.begin(), m_channelEffect.end(), 0u);
}

void SdlAudio::pauseAllEffects() {
    if (m_open) Mix_Pause(-1);
}

void SdlAudio::resumeAllEffects() {
    if (m_open) Mix_Resume(-1);
}

int SdlAudio::playingEffectCount() const {
    if (!m_open) return 0;
    // Mix_Playing still counts paused channels, so they are taken off.
    return Mix_Playing(-1) - Mix_Paused(-1);
}

}  // namespace engine
