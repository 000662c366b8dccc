#pragma once
// Sound through SDL2_mixer: the desktop's AudioBackend.
//
// Music is one track at a time, decoded as it plays; effects are decoded once
// into memory and played on the mixer's channels (kChannels at once; a new
// effect when all are busy is dropped). Files come through the FileUtils
// search paths; one that is missing or cannot be decoded logs one line and
// plays nothing. The mixer cannot change an effect's pitch: pitch is ignored;
// pan and gain are applied per channel.
#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace engine {

class SdlAudio : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    // Starts SDL's audio and opens the default device (SDL_AUDIODRIVER picks
    // another driver, e.g. "dummy" in tests). Check isOpen(): without a device
    // every call is a harmless no-op.
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool isOpen() const { return m_open; }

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

    // Effects sounding right now (not paused, not finished).
    int playingEffectCount() const;
    // The track that is loaded ("" when none).
    const std::string& musicFile() const { return m_musicFile; }

private:
    Mix_Chunk* chunk(const std::string& file);
    void releaseMusic();

    bool m_open = false;
    _Mix_Music* m_music = nullptr;
    std::vector<unsigned char> m_musicData;  // the mixer streams from it
    std::string m_musicFile;
    bool m_musicStarted = false, m_musicPaused = false;
    std::map<std::string, Mix_Chunk*> m_chunks;  // null: failed, not retried
    std::vector<unsigned> m_channelEffect;        // effect id last started on each channel
    unsigned m_nextId = 1;
};

}  // namespace engine
