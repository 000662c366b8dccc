#include "MyOptions.h"

#include "PlayerState.h"
#include "engine/Audio.h"

using engine::Audio;

void MyOptions::playVoice() {
    if (!Audio::isBackgroundMusicPlaying()) Audio::playBackgroundMusic("BackgroundMusic.mp3", true);
    PlayerState::KeyName<16> key("VoiceKey");
    if (PlayerState::readInt(key) == 0) Audio::stopBackgroundMusic(false);
}

void MyOptions::playMusic(const char* file) {
    Audio::playEffect(file, false, 1.0f, 0.0f, 1.0f);
    PlayerState::KeyName<16> key("MusicKey");
    if (PlayerState::readInt(key) == 0) Audio::stopAllEffects();
}
