#include "engine/sdl/SdlFiles.h"

#include <SDL.h>
#include <sys/stat.h>

namespace engine {
namespace {

// A file on disk answers to stat, which also keeps directories out (SDL would
// open those). What stat misses may still be an asset packed in an Android app,
// which only SDL can open; elsewhere SDL opens nothing that stat missed.
bool onDisk(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

#ifdef __ANDROID__
constexpr bool kPackedAssets = true;
#else
constexpr bool kPackedAssets = false;
#endif

}  // namespace

bool SdlFileSource::isFile(const std::string& path) const {
    if (path.empty()) return false;
    struct stat st;
    if (onDisk(path, st)) return S_ISREG(st.st_mode);
    if (!kPackedAssets) return false;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

long long SdlFileSource::size(const std::string& path) const {
    struct stat st;
    if (onDisk(path, st) && !S_ISREG(st.st_mode)) return -1;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return -1;
    const Sint64 n = SDL_RWsize(rw);
    SDL_RWclose(rw);
    return n < 0 ? -1 : static_cast<long long>(n);
}

bool SdlFileSource::read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
                         std::string& why) const {
    out.clear();
    struct stat st;
    if (onDisk(path, st) && !S_ISREG(st.st_mode)) {
        why = "cannot open: not a file";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        why = std::string("cannot open: ") + SDL_GetError();
        return false;
    }
    const Sint64 n = SDL_RWsize(rw);
    if (n < 0 || static_cast<unsigned long long>(n) > maxBytes) {
        why = "has an unusable size (" + std::to_string(static_cast<long long>(n)) + " bytes)";
        SDL_RWclose(rw);
        return false;
    }
    out.resize(static_cast<size_t>(n));
    size_t got = 0;
    while (got < out.size()) {
        const size_t step = SDL_RWread(rw, out.data() + got, 1, out.size() - got);
        if (step == 0) break;
        got += step;
    }
    SDL_RWclose(rw);
    if (got != out.size()) {
        why = "short read";
        out.clear();
        return false;
    }
    return true;
}

}  // namespace engine
