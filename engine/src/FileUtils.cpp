/*
 * Finds game files by name, reads them whole into memory and picks the directory for files the
 * program writes. Reads run from getString through getData to fullPathForFilename, which yields a
 * path that goes to the current FileSource. A shared lock guards the list of search paths alone;
 * the source and the writable path are replaced without it, so set those before other threads
 * start reading.
 */
#include "engine/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"

namespace engine {
namespace {

// Grows a prefix and creates a directory at each slash and at the end: "a/b" makes "a/", then
// "a/b". An existing directory counts as success, so repeated calls are harmless.
bool makeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    std::string partial;
    for (size_t i = 0; i < dir.size(); ++i) {
        partial.push_back(dir[i]);
        if (dir[i] == '/' || i + 1 == dir.size()) {
            if (partial == "/") continue;
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

}  // namespace

FileUtils& FileUtils::instance() {
    // Never destroyed: the texture loader's thread may still read a file while
    // the process exits.
    static FileUtils* utils = new FileUtils();
    return *utils;
}

bool PlainFileSource::isFile(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

long long PlainFileSource::size(const std::string& path) const {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

bool PlainFileSource::read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
                           std::string& why) const {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    // A failed seek becomes -1, so one test rejects both an unseekable file and one over maxBytes
    // before anything is allocated.
    long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    if (size < 0 || static_cast<unsigned long>(size) > maxBytes) {
        why = "has an unusable size (" + std::to_string(size) + " bytes)";
        std::fclose(f);
        return false;
    }
    std::rewind(f);
    out.resize(static_cast<size_t>(size));
    // An empty file succeeds without calling fread, as an empty vector's data() may be null.
    bool ok = size == 0 || std::fread(out.data(), 1, out.size(), f) == out.size();
    std::fclose(f);
    if (!ok) {
        why = "short read";
        out.clear();
    }
    return ok;
}

FileUtils::FileUtils() : m_source(std::make_unique<PlainFileSource>()) {}

void FileUtils::setFileSource(std::unique_ptr<FileSource> source) {
    // A null source puts the plain one back, so m_source can be used without a null check.
    m_source = source ? std::move(source) : std::make_unique<PlainFileSource>();
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    std::unique_lock<std::shared_mutex> lock(m_pathsLock);
    m_searchPaths = std::move(paths);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::unique_lock<std::shared_mutex> lock(m_pathsLock);
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), path);
    } else {
        m_searchPaths.push_back(path);
    }
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::shared_lock<std::shared_mutex> lock(m_pathsLock);
    return m_searchPaths;
}

// An absolute name is tested as it stands. Any other is tried in the search paths, first match
// winning, then relative to the working directory. An empty result means not found. The shared
// lock is held while the source is asked, so a source must not change the search paths from
// isFile.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolute(name)) return m_source->isFile(name) ? name : "";
    {
        std::shared_lock<std::shared_mutex> lock(m_pathsLock);
        for (const std::string& dir : m_searchPaths) {
            std::string candidate = join(dir, name);
            if (m_source->isFile(candidate)) return candidate;
        }
    }
    if (m_source->isFile(name)) return name;
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::getData(const std::string& name, std::vector<uint8_t>& out, size_t maxBytes) const {
    out.clear();
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("file: \"%s\" not found in the search paths", name.c_str());
        return false;
    }
    std::string why;
    if (!m_source->read(path, maxBytes, out, why)) {
        log("file: \"%s\" %s", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

long long FileUtils::fileSize(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    return path.empty() ? -1 : m_source->size(path);
}

bool FileUtils::getString(const std::string& name, std::string& out) const {
    std::vector<uint8_t> data;
    if (!getData(name, data)) {
        out.clear();
        return false;
    }
    // The length is passed explicitly, so zero bytes inside the file are kept.
    out.assign(reinterpret_cast<const char*>(data.data()), data.size());
    return true;
}

// A missing file and an empty one both give ""; use getString to tell them apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string s;
    getString(name, s);
    return s;
}

// Worked out on every call: HOME=/home/u without XDG_DATA_HOME gives
// "/home/u/.local/share/meadow/". The path is returned even if creating it fails, so writing there
// can still fail.
std::string FileUtils::writablePath() const {
    std::string dir = m_writablePath;
    if (dir.empty()) {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            dir = join(xdg, "meadow");
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            dir = join(join(home, ".local/share"), "meadow");
        } else {
            dir = ".";
        }
    }
    // The closing slash lets callers append a file name directly.
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    if (!makeDirs(dir)) log("file: cannot create the writable directory \"%s\"", dir.c_str());
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) { m_writablePath = dir; }

// Keeps the slash: "a/b.png" gives "a/", while "b.png" gives an empty string.
std::string FileUtils::directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileUtils::join(const std::string& dir, const std::string& name) {
    if (isAbsolute(name) || dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace engine
