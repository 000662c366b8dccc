#pragma once
// Name and version shown by the desktop host.
namespace meadow {
extern const char* const kGameName;
extern const char* const kGameVersion;
}  // namespace meadow
