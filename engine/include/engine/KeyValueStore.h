#pragma once
// The game's persistent key-value store: hearts, stars, boosters, settings.
//
// One namespace of keys; each key holds one number and remembers whether it was
// written as an integer, a float or a double. Reads convert the way a
// preferences file does: a float 30.7 read as an integer is 30 (truncated toward
// zero), an integer read as a float is that value. An absent key reads as the
// caller's default.
//
// Durability contract:
// - Writes go into an open SQLite transaction and are visible to reads at once.
// - flush() commits that transaction durably and opens the next one: the
//   write-ahead log with synchronous=FULL (one append and one sync per commit),
//   or the rollback journal with synchronous=EXTRA where the log cannot be used.
//   A crash, a kill or a power cut loses at most what was not flushed; a flush
//   that returned true is never undone. A flush with nothing written since the
//   last one touches no file.
// - close(), open() of another file, and destruction do NOT flush: unflushed
//   writes are rolled back and lost. Call flush() when a value must survive.
//
// Failure behaviour (never a crash, never a silent overwrite):
// - A file that is not a database, has damaged pages or holds a schema that is
//   not ours is reported with one log line, renamed next to itself as
//   "<file>.corrupt-<yyyymmdd-hhmmss>[-n]" (earlier ones are never replaced) and
//   a fresh store is created in its place.
// - A file that cannot be opened at all (unwritable directory, path is a
//   directory, locked by another process) is reported with one log line and the
//   store keeps its values in memory for this run, so the game goes on.
//
// Key names are arbitrary byte strings; they are bound as SQL parameters, never
// spliced into SQL text. All methods are safe to call from any thread.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    enum class ValueType { Integer = 1, Float = 2, Double = 3 };

    // One stored key as written; `value` holds it exactly (float and int fit a double).
    struct Entry {
        std::string key;
        ValueType type = ValueType::Integer;
        double value = 0.0;
        // "int 5", "float 30.7", "double 0.1": type and shortest text that reads back exactly.
        std::string describe() const;
    };

    static constexpr const char* kDefaultFileName = "meadow-store.sqlite";

    KeyValueStore();
    // Rolls back unflushed writes and closes the file. Does not log.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The process-wide store. On first use (of any method other than open/close)
    // it opens defaultPath(). Do not use it from static destructors.
    static KeyValueStore& shared();
    // Directory of the shared store's file; "" (the default) means
    // FileUtils::instance().writablePath(). Closes the shared store if it is open
    // (unflushed writes are lost) so that its next use opens the new place.
    static void setSharedDirectory(const std::string& dir);
    static std::string defaultPath();

    // Closes the current file (without flushing) and opens `path`, creating it if
    // needed. Returns true when the file itself is in use (possibly fresh after
    // moving a corrupt one aside), false when the store fell back to memory.
    bool open(const std::string& path);
    // Rolls back unflushed writes and closes. Afterwards reads give defaults and
    // writes are dropped (the shared store reopens its default file instead).
    void close();
    bool isOpen() const;
    // True after a fallback to memory: nothing written survives the process.
    bool isInMemory() const;
    // The file in use; "" when closed or in memory.
    std::string path() const;

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);

    // Writes are pending until flush(). A NaN cannot be stored: that write is
    // dropped with a log line.
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);

    bool hasKey(const std::string& key);
    void removeKey(const std::string& key);

    // Commits every write so far durably, then opens the next transaction.
    // False (and one log line) when the commit failed; the writes then stay
    // pending when SQLite kept the transaction, else they are lost. Also false
    // when a write or removal since the last flush failed (it was logged then).
    bool flush();

    // Copies everything flushed from the write-ahead log into the store's file
    // and empties the log, so that the file alone (as a system backup may copy
    // it) holds every flushed value. Call it after flush(): with writes pending
    // it does nothing and answers false (logged). True also where there is no
    // log (the rollback journal, memory).
    bool checkpoint();

    // Every key with its type and value, in byte order of the key names.
    std::vector<Entry> entries();

    // Writes and removals made since the last commit (what a crash would lose).
    size_t pendingWrites() const;
    // Commits that wrote something, since this object was made.
    uint64_t commitCount() const;

private:
    enum class OpenResult { Ok, Corrupt, Unusable };

    explicit KeyValueStore(bool opensDefaultLazily);

    bool ensureOpenLocked();
    bool openLocked(const std::string& path);
    void closeLocked();
    OpenResult openFile(const std::string& path, std::string& why);
    bool openInMemory();
    bool prepareStatements();
    bool beginTransaction();
    std::string moveAside(const std::string& path, bool& moved);
    void writeLocked(const std::string& key, ValueType type, double value);
    bool readLocked(const std::string& key, ValueType& type, double& value);
    void noteFailure(int rc, const char* what);

    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    std::string m_path;
    bool m_inMemory = false;
    bool m_opensDefaultLazily = false;
    size_t m_pendingWrites = 0;
    bool m_lostWrite = false;
    uint64_t m_commits = 0;
};

}  // namespace engine
