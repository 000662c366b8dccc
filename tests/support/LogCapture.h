#pragma once
// Collects engine log lines for the lifetime of the object, the game's debug
// lines included (tests watch the game's steps through them).
#include <string>
#include <vector>

#include "engine/Log.h"

namespace test {

class LogCapture {
public:
    LogCapture() : m_debug(engine::debugLines()) {
        m_previous = engine::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
        engine::setDebugLines(true);
    }
    ~LogCapture() {
        engine::setDebugLines(m_debug);
        engine::setLogSink(m_previous);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    // Lines that contain `needle`.
    size_t count(const std::string& needle) const {
        size_t n = 0;
        // Adds one per matching line, however often the needle occurs in it.
        for (const auto& l : m_lines) n += l.find(needle) != std::string::npos;
        return n;
    }
    bool empty() const { return m_lines.empty(); }
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
    engine::LogSink m_previous;
    bool m_debug;
};

}  // namespace test
