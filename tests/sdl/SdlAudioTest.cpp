// Sound through SDL_mixer on SDL's dummy audio driver: the mixer runs and
// plays, the sound goes nowhere, so no sound card is needed.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/sdl/SdlAudio.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// A mono 16-bit WAV of `seconds` of a tone.
void writeTone(const std::string& path, double seconds) {
    const int rate = 22050;
    // Two seconds at 22050 Hz makes 44100 samples, which at two bytes each are 88200 bytes of
    // sound data.
    const auto n = static_cast<uint32_t>(rate * seconds);
    std::vector<uint8_t> out;
    // WAV numbers are little-endian, so the bytes are shifted out lowest first whatever the
    // machine's own order: 0x01020304 is stored as 04 03 02 01.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own eight-byte header: 4 bytes for WAVE, 24 for the fmt chunk,
    // 8 for the data header and the samples. For two seconds that is 36 + 88200 = 88236.
    u32(36 + n * 2);
    tag("WAVE");
    tag("fmt ");
    // The sixteen bytes that follow must match the samples written below: PCM, one channel, the
    // sample rate, bytes per second, bytes per sample frame and bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(n * 2);
    // The peak of 8000 stays well inside the 16-bit range, so the conversion cannot overflow. The
    // second cast keeps the bit pattern of negative samples for u16.
    for (uint32_t i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.05))));
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from the function it stands in, which is why writeTone has to return
    // void.
    ASSERT_NE(f, nullptr);
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hint has to be set before SdlAudio is constructed below, because SDL reads it when
        // it picks the audio driver.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        saved = FileUtils::instance().searchPaths();
        // With the temporary directory on the search path, the tests can name sounds without a
        // folder, as in tune.wav.
        FileUtils::instance().addSearchPath(dir.path(), true);
        writeTone(dir.file("tune.wav"), 2.0);
        writeTone(dir.file("click.wav"), 2.0);
        writeTone(dir.file("pop.wav"), 2.0);
        // This file exists and starts like a WAV but holds no usable chunks, so it is found and
        // then fails in decoding, unlike a missing file.
        FILE* f = std::fopen(dir.file("broken.wav").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("RIFF this is not a sound", f);
        std::fclose(f);
        audio = std::make_unique<SdlAudio>();
        ASSERT_TRUE(audio->isOpen()) << "the dummy driver always opens";
    }
    void TearDown() override {
        // The backend goes first, while the sound files still exist: dir removes them only when
        // the fixture itself is destroyed.
        audio.reset();
        FileUtils::instance().setSearchPaths(saved);
    }
    test::TempDir dir;
    std::vector<std::string> saved;
    std::unique_ptr<SdlAudio> audio;
};

TEST_F(SdlAudioTest, MusicLoopsPausesResumesAndStopsKeepingOrReleasingItsData) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();   // nothing to pause
    audio->resumeBackgroundMusic();  // nothing to resume
    audio->playBackgroundMusic("tune.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio->pauseBackgroundMusic();
    // Mix_PlayingMusic still reports a paused track as playing, so this answer has to take the
    // pause into account too.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PausedMusic(), 0);

    // False stops the track but keeps it loaded under its name; the call with true further down
    // also releases it, and musicFile becomes empty.
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->musicFile(), "tune.wav") << "kept for a quick restart";
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << "a stopped track does not resume";
    {
        test::LogCapture log;
        audio->playBackgroundMusic("tune.wav", true);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        EXPECT_TRUE(log.empty());
    }
    audio->stopBackgroundMusic(true);
    EXPECT_EQ(audio->musicFile(), "");
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(SdlAudioTest, EffectsHaveTheirOwnIdsAndStopAloneOrAllTogether) {
    // The arguments after the name are loop, pitch, pan and gain. Looping keeps each sound alive,
    // so the counts below change only through the calls made here.
    const unsigned a = audio->playEffect("click.wav", true, 1.f, -1.f, 0.5f);
    const unsigned b = audio->playEffect("pop.wav", true, 2.f, 1.f, 1.f);
    const unsigned c = audio->playEffect("click.wav", true, 1.f, 0.f, 1.f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(audio->playingEffectCount(), 3);
    // Effects a and c play the same file, yet stopping a takes the count from 3 to 2: an id stands
    // for one playing sound, not for its file.
    audio->stopEffect(a);
    EXPECT_EQ(audio->playingEffectCount(), 2);
    audio->stopEffect(a);     // already stopped
    audio->stopEffect(9999);  // never played
    EXPECT_EQ(audio->playingEffectCount(), 2);
    // Paused effects drop out of the count but keep their channels, so resuming brings back the
    // two that were not stopped.
    audio->pauseAllEffects();
    EXPECT_EQ(audio->playingEffectCount(), 0);
    audio->resumeAllEffects();
    EXPECT_EQ(audio->playingEffectCount(), 2);
    audio->stopAllEffects();
    EXPECT_EQ(audio->playingEffectCount(), 0);
}

TEST_F(SdlAudioTest, EffectsBeyondTheChannelsAreDroppedNotQueued) {
    // Looping sounds never free their channels by themselves, so after kChannels calls there is no
    // room left and the next call must return 0, the id that means nothing was played.
    for (int i = 0; i < SdlAudio::kChannels; ++i) EXPECT_NE(audio->playEffect("click.wav", true, 1, 0, 1), 0u) << i;
    EXPECT_EQ(audio->playEffect("click.wav", true, 1, 0, 1), 0u);
    EXPECT_EQ(audio->playingEffectCount(), SdlAudio::kChannels);
}

TEST_F(SdlAudioTest, MissingAndBrokenFilesPlayNothingAndSayItOnce) {
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {{"nowhere.wav", "not found"}, {"broken.wav", "cannot decode"}};
    // Each case gets its own log capture, so counts start at zero. Two effect attempts log one
    // line because the failure is remembered; the music attempt then logs its own, making two.
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_EQ(audio->playEffect(c.file, false, 1, 0, 1), 0u) << c.file;
        EXPECT_EQ(audio->playEffect(c.file, false, 1, 0, 1), 0u) << c.file;
        EXPECT_EQ(log.count(c.says), 1u) << c.file << ": an effect that failed is not tried again";
        audio->playBackgroundMusic(c.file, true);
        EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << c.file;
        EXPECT_EQ(log.count(c.says), 2u) << c.file;
    }
}

TEST_F(SdlAudioTest, TheGameReachesTheMixerThroughAudio) {
    // Audio takes over the backend and the fixture's pointer is left null, so the reset in
    // TearDown has nothing to do for this test.
    std::unique_ptr<AudioBackend> previous = Audio::setBackend(std::move(audio));
    Audio::playBackgroundMusic("tune.wav");
    EXPECT_TRUE(Audio::isBackgroundMusicPlaying());
    EXPECT_EQ(Audio::recorder(), nullptr);
    EXPECT_NE(Audio::playEffect("click.wav", true, 5.f, 9.f, 3.f), 0u) << "out-of-range pitch, pan and gain are clamped";
    Audio::stopAllEffects();
    // Putting the previous backend back hands out the SdlAudio, and dropping that result destroys
    // it here.
    Audio::setBackend(std::move(previous));
}

}  // namespace
