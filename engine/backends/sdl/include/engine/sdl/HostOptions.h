#pragma once
// The desktop executable's command line.
//
//   --width W --height H   the picture's size in pixels (and the window's first size)
//   --aspect W:H           the picture's shape, e.g. 3:4 for a tablet (or a ratio such as 0.75)
//   --screenshot FILE.png  draw offscreen (no display needed) and write the picture
//   --after SECONDS        game time to run before the screenshot (default 0: the first frame)
//   --level N              the level to show (kept for the play scene)
//   --map                  show the level map (for a screenshot)
//   --assets DIR           searched before the built-in asset directories (repeatable)
//   --lang CODE            the game's language for this run ("de", "pt-BR"), whatever the
//                          platform says and the player chose
//   --data DIR             where the player's progress is kept (a screenshot without it
//                          starts from a fresh installation and keeps nothing)
//   --replay FILE          watch a replay file (with --screenshot: as it stands after SECONDS)
//   --help
//
// The visible size is always 720 points wide; its height follows the shape.
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

struct HostOptions {
    static constexpr int kMinSide = 16, kMaxSide = 16384;
    static constexpr double kMaxAfter = 3600;

    Size frame{720, 1280};   // pixels; a phone in portrait by default
    bool sizeGiven = false;  // --width/--height was given
    std::string screenshot;
    double after = 0;
    int level = 0;           // 0: none asked for
    bool map = false;
    std::vector<std::string> assetDirs;
    std::string dataDir;     // empty: the usual place (a throwaway one for screenshots)
    std::string language;    // --lang; empty: the player's choice, else the platform's (the game checks the code)
    std::string replay;      // a replay file to watch
    bool help = false;

    Size visibleSize() const { return Size(720.f, 720.f * frame.height / frame.width); }
};

// False with a one-line reason in `error` for an unknown option, a missing or
// bad value, or sizes outside kMinSide..kMaxSide.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error);
const char* hostUsage();

}  // namespace engine
