#pragma once
// Sound switches and playback. The two stored switches are named crosswise:
// "VoiceKey" gates the background music, "MusicKey" the sound effects; an absent
// key counts as off.
//
// So far only playback exists; the options panels come with their own work.
class MyOptions {
public:
    // Starts the looping background music when none plays; stops it again at once when music is off.
    static void playVoice();
    // Plays one effect; stops all effects at once when effects are off.
    static void playMusic(const char* file);
};
