#pragma once
// One log function for the whole engine and game. Lines go to standard error
// (on Android to the Android log, tag "meadow") unless a sink is installed
// (tests capture lines that way).
#include <functional>
#include <string>

namespace engine {

// printf-style; always one line: line breaks in the message become "; " and
// the line's own end is added. Safe to call from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The fixed lines that trace the game's steps ("step:doMerge4...") for whoever
// debugs it: dropped unless turned on (`meadow --verbose`).
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setDebugLines(bool on);
bool debugLines();

// Replaces where log lines go; an empty function restores standard error.
// Returns the previous sink so that a test can put it back.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace engine
