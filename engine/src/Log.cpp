/*
 * Formats printf-style messages, folds each into one line and hands it to the installed sink, or
 * to the Android log or stderr when there is none. Ordinary and debug messages share one path, but
 * debug ones pass an atomic switch first. One mutex covers both replacing the sink and writing, so
 * lines from several threads do not mix.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {
namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
// A message is one line whatever its parts hold (a file's text, a damage
// report of several lines): line breaks inside become "; ", trailing ones go.
void oneLine(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.find_first_of("\r\n") == std::string::npos) return;
    std::string joined;
    joined.reserve(line.size() + 16);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '\n' && c != '\r') {
            joined.push_back(c);
            continue;
        }
        while (i + 1 < line.size() && (line[i + 1] == '\n' || line[i + 1] == '\r')) ++i;
        // A run of breaks gives one separator: "a\r\n\nb" becomes "a; b".
        joined += "; ";
    }
    line.swap(joined);
}

std::atomic<bool> g_debugLines{false};

// The sink runs with the mutex held, and that mutex is not recursive, so a sink must not call log
// or setLogSink itself.
void vlog(const char* format, va_list args) {
    char stackBuf[512];
    va_list copy;
    // The first vsnprintf uses up args, so a second pass for long messages needs its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof stackBuf) {
        line.assign(stackBuf, static_cast<size_t>(n));
    } else {
        // n leaves out the terminator: 600 characters need 601 bytes, and the extra one is trimmed
        // afterwards.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&line[0], line.size(), format, copy);
        line.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    oneLine(line);

    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) {
        currentSink()(line);
    } else {
#ifdef __ANDROID__
        __android_log_print(ANDROID_LOG_INFO, "meadow", "%s", line.c_str());
#else
        std::fprintf(stderr, "%s\n", line.c_str());
#endif
    }
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

void debug(const char* format, ...) {
    if (!g_debugLines.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

void setDebugLines(bool on) { g_debugLines = on; }
bool debugLines() { return g_debugLines; }

// Returns the previous sink so that the caller can put it back later.
LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

}  // namespace engine
