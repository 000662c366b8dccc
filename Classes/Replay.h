#pragma once
// A recorded level play, as a small text file: the level and the print of its
// files, the screen's shape, the state of the game's randomness when the play
// began, the stored values the play could read (boosters, wallet, the level's
// stars, the introductions seen), and every touch with the frame it came in
// after; nothing else is needed to play it again. The board's print after each
// move lets a replay tell when it no longer plays what was recorded.
//
//   meadow-replay 1
//   game 1.0.0
//   level 12
//   files 3f2a9c01d2e4b5a6       the level's map, its tilesets and its goals
//   view 720 1280                the screen's frame (its shape decides the layout)
//   seed 5f1e0a9c3b2d4e6f a1b2c3d4e5f6
//   key cornNumName int 500
//   key prop1ProgressKey float 87.5
//   d 184 0 412.5 640            a touch down: frame, touch number, x, y
//   m 190 0 480 640              ... moved (points, origin at the top left)
//   u 191 0 480 640              ... up
//   c 200 1 100 200              ... cancelled (the window lost it)
//   s 262 9c1a2b3d               the board settled in that frame, with this print
//   end 2050 won 87.5            the last frame, how the play ended, its star progress
//
// Frames count from the one in which the play scene came on (0). A touch of
// frame k came in after frame k had run; a settle of frame k happened while
// frame k ran. A replay file is outside input: parse() accepts only this
// grammar within the bounds below and says in one line what it refused.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/Touch.h"

struct Replay {
    static constexpr int kVersion = 1;
    static constexpr const char* kMagic = "meadow-replay";
    // Bounds on a file: a play of two hours with a touch every few frames fits.
    static constexpr size_t kMaxBytes = 1024 * 1024;
    static constexpr size_t kMaxLineBytes = 128;
    static constexpr size_t kMaxTouches = 60000;
    static constexpr size_t kMaxSettles = 20000;
    static constexpr size_t kMaxKeys = 32;
    static constexpr uint32_t kMaxFrames = 60u * 60u * 60u * 2u;
    static constexpr int kMaxTouchId = 1023;
    static constexpr float kMaxCoordinate = 100000.f;

    enum class Outcome { Won, Lost, Left };

    struct Key {
        std::string name;
        engine::KeyValueStore::ValueType type = engine::KeyValueStore::ValueType::Integer;
        double value = 0;
    };
    struct Touch {
        uint32_t frame = 0;
        engine::TouchPhase phase = engine::TouchPhase::Began;
        int id = 0;
        float x = 0, y = 0;
    };
    struct Settle {
        uint32_t frame = 0;
        uint32_t print = 0;
    };

    std::string game;   // the version that recorded it (shown, never checked)
    int level = 0;
    std::string files;  // Replay::filesPrint of the level when it was recorded
    float viewWidth = 720, viewHeight = 1280;
    engine::Random::State seed;
    std::vector<Key> keys;
    std::vector<Touch> touches;   // in the order they came in
    std::vector<Settle> settles;  // in order
    uint32_t endFrame = 0;
    Outcome outcome = Outcome::Left;
    float star = 0;  // the star progress when it ended

    // The file's text.
    std::string text() const;
    // Reads a file's text into `out`; false with a one-line reason (and `out`
    // untouched) for anything but a whole, well-formed replay within bounds.
    static bool parse(const std::string& text, Replay& out, std::string& why);

    // The print of level `level`'s files as the game finds them now: its map,
    // the tilesets the map names and its record in the goals file. "" when any
    // of them cannot be read.
    static std::string filesPrint(int level);

    // Whether `name` is one of the stored values a play reads, with its type
    // (the level's own star value only).
    static bool isPlayKey(const std::string& name, int level, engine::KeyValueStore::ValueType& type);
    // The stored values a play of `level` reads, as they stand.
    static std::vector<Key> playKeys(int level);

    static const char* outcomeName(Outcome o);
};
