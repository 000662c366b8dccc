#pragma once
// Finds and reads the game's files. Bare names ("map7.tmx") are looked up in an
// ordered list of search paths, first hit wins; absolute paths and paths that
// exist relative to the working directory are used as they are.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    // Files larger than this are refused rather than read into memory.
    static constexpr size_t kMaxFileBytes = 256u * 1024u * 1024u;

    static FileUtils& instance();

    void setSearchPaths(std::vector<std::string> paths);
    // front = true puts the path before the others (the runner and tests do this).
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& searchPaths() const { return m_searchPaths; }

    // Full path of an existing file, or "" when no search path holds it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // Whole-file reads by bare name or path. False (and one log line) when the file
    // is missing, unreadable or too large; `out` is then empty.
    bool getData(const std::string& name, std::vector<uint8_t>& out) const;
    bool getString(const std::string& name, std::string& out) const;
    // Convenience: the file's text, or "" when it cannot be read.
    std::string getStringFromFile(const std::string& name) const;

    // Directory where the key-value store and other writable files live; created on demand.
    // Defaults to $XDG_DATA_HOME/meadow (or ~/.local/share/meadow), else the working directory.
    std::string writablePath() const;
    void setWritablePath(const std::string& dir);

    // "a/b/c.tsx" -> "a/b/"; "c.tsx" -> "".
    static std::string directoryOf(const std::string& path);
    // Joins a directory and a relative name; an absolute name is returned as it is.
    static std::string join(const std::string& dir, const std::string& name);
    static bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

private:
    FileUtils();
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
};

}  // namespace engine
