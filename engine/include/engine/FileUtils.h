#pragma once
// Finds and reads the game's files. Bare names ("map7.tmx") are looked up in an
// ordered list of search paths, first hit wins; absolute paths and paths that
// exist relative to the working directory are used as they are.
//
// Every read goes through one FileSource: plain files by default; the SDL
// backend installs its own, which also reads the assets packed inside an
// Android app (relative paths there name packed assets, "" is their root).
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace engine {

class FileSource {
public:
    virtual ~FileSource() = default;
    // Whether `path` names a file that can be read (a directory is not one).
    virtual bool isFile(const std::string& path) const = 0;
    // The file's size in bytes; -1 when it cannot be opened or measured.
    virtual long long size(const std::string& path) const = 0;
    // The whole file into `out`. False with a short reason in `why` ("cannot
    // open: ...", "has an unusable size (N bytes)", "short read") when it cannot
    // be opened, is larger than `maxBytes` or cannot be read whole; `out` is
    // then empty.
    virtual bool read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why) const = 0;
};

// Plain files through the C library.
class PlainFileSource : public FileSource {
public:
    bool isFile(const std::string& path) const override;
    long long size(const std::string& path) const override;
    bool read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why) const override;
};

class FileUtils {
public:
    // Files larger than this are refused rather than read into memory.
    static constexpr size_t kMaxFileBytes = 256u * 1024u * 1024u;

    static FileUtils& instance();

    // Replaces where files are read from; null puts plain files back.
    void setFileSource(std::unique_ptr<FileSource> source);
    const FileSource& fileSource() const { return *m_source; }

    // The search paths may change (a new language) while the loader thread looks
    // files up: both sides go through a lock, and readers get a copy.
    void setSearchPaths(std::vector<std::string> paths);
    // front = true puts the path before the others (the runner and tests do this).
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> searchPaths() const;

    // Full path of an existing file, or "" when no search path holds it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // Whole-file reads by bare name or path. False (and one log line) when the file
    // is missing, unreadable or too large; `out` is then empty.
    bool getData(const std::string& name, std::vector<uint8_t>& out, size_t maxBytes = kMaxFileBytes) const;
    bool getString(const std::string& name, std::string& out) const;
    // Convenience: the file's text, or "" when it cannot be read.
    std::string getStringFromFile(const std::string& name) const;
    // Size in bytes of a file found by bare name or path; -1 when there is none.
    long long fileSize(const std::string& name) const;

    // Directory where the key-value store and other writable files live; created on demand.
    // The host sets it from the platform (the app's internal storage on Android).
    // Unset, it is $XDG_DATA_HOME/meadow (or ~/.local/share/meadow), else the working directory.
    std::string writablePath() const;
    void setWritablePath(const std::string& dir);

    // "a/b/c.tsx" -> "a/b/"; "c.tsx" -> "".
    static std::string directoryOf(const std::string& path);
    // Joins a directory and a relative name; an absolute name is returned as it is.
    static std::string join(const std::string& dir, const std::string& name);
    static bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

private:
    FileUtils();
    mutable std::shared_mutex m_pathsLock;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
    std::unique_ptr<FileSource> m_source;
};

}  // namespace engine
