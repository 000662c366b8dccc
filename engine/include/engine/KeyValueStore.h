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
// - A file that cannot be written (a read-only directory or file, a full disk
//   at start or during play, an I/O error) is reported with one log line, once.
//   Its values are read (read-only where SQLite can, else as an immutable file)
//   and copied into memory, with every write not yet committed on top; from then
//   on the store reads and writes that copy, and isInMemory() is true. The
//   changes wait there: at most every few seconds a flush (or retryWriting())
//   tries the file again, and once it can be written they go into it in one
//   commit, but only if the file still holds what the copy was made from (a
//   digest of its keys, types and values says so); if it moved, the file wins
//   and the changes are dropped with a log line. Whatever still waits when the
//   process ends is lost: flush() answers false all that time.
// - A file that cannot even be read (path is a directory, locked by another
//   process) counts as holding nothing: the store starts empty in memory, and
//   its changes go into the file later only if it is found empty or absent.
//
// Key names are arbitrary byte strings; they are bound as SQL parameters, never
// spliced into SQL text. All methods are safe to call from any thread.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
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
    // While a stand-in is installed, shared() answers with it and the store it
    // would otherwise answer with stays exactly as it is (a watched replay plays
    // against a store of its own). Not owned; null removes it. Main thread.
    static void setStandIn(KeyValueStore* store);
    static KeyValueStore* standIn();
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
    // True while nothing written reaches a file: the file cannot be written
    // now (its values are shown and the changes wait, see above) or could not
    // be read. What the player does then is lost unless the file comes back.
    bool isInMemory() const;
    // Tries the file of an in-memory store again now (flush does so at most
    // every kRetryInterval). True when the store writes to its file again.
    bool retryWriting();
    static constexpr std::chrono::seconds kRetryInterval{5};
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
    // False when the writes did not reach the file: a commit that failed (one
    // log line; the store then goes on in memory, see above, and keeps them),
    // a store in memory, or a write or removal since the last flush that was
    // lost (it was logged then).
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
    enum class CopyResult { FromFile, Empty, Failed };
    // A write since the last commit, kept to carry it into a copy in memory.
    struct Uncommitted {
        bool removed = false;
        ValueType type = ValueType::Integer;
        double value = 0.0;
    };

    explicit KeyValueStore(bool opensDefaultLazily);
    static KeyValueStore& own();  // the process-wide store itself, stand-in or not

    bool ensureOpenLocked();
    bool openLocked(const std::string& path);
    void closeLocked();
    void finalizeStatements();
    OpenResult openFile(const std::string& path, std::string& why);
    // Opens, checks and sets up a store file for writing, touching no member.
    static OpenResult openDatabase(const std::string& path, std::string& why, sqlite3*& out);
    bool adopt(sqlite3* db, bool inMemory);
    bool openInMemory();
    // An in-memory copy of `path` (empty when it cannot or need not be read) standing in for it.
    CopyResult openCopy(const std::string& path, bool readFile, bool* partial = nullptr);
    // The open file cannot be written: on to a copy of it with the uncommitted writes.
    bool moveToCopyLocked(const char* what);
    bool writeBackLocked();
    // Every key of `from` into the in-memory store; false when `from` cannot be read.
    bool copyRowsLocked(sqlite3* from);
    bool prepareStatements();
    bool beginTransaction();
    std::string moveAside(const std::string& path, bool& moved);
    void writeLocked(const std::string& key, ValueType type, double value);
    void removeLocked(const std::string& key);
    void noteChange(const std::string& key, bool removed, ValueType type, double value);
    bool readLocked(const std::string& key, ValueType& type, double& value);
    void noteFailure(int rc, const char* what, bool writing);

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
    // Since the last commit to the file: what a copy in memory must carry on.
    std::map<std::string, Uncommitted> m_uncommitted;
    // In memory: the file the copy stands in for ("" for none), the digest of
    // what it held, the keys changed since, and when to try it again.
    std::string m_diskPath;
    uint64_t m_diskDigest = 0;
    std::set<std::string> m_changed;
    std::chrono::steady_clock::time_point m_nextRetry;
};

}  // namespace engine
