#include "engine/KeyValueStore.h"

#include <atomic>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Marks the file as ours ("MDKV"), so a stranger's database is never taken for a store.
constexpr int kApplicationId = 0x4D444B56;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateSchema =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL);"
    "PRAGMA application_id=1296321366;"
    "PRAGMA user_version=1;";
static_assert(kApplicationId == 1296321366, "the schema text repeats the application id");

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    int rc = SQLITE_OK;
    Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
        rc = sqlite3_step(stmt);
        return rc;
    }
    std::string text(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt, column);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                 : std::string();
    }
};

// Runs a statement that must succeed; stores the reason in `why` otherwise.
int execute(sqlite3* db, const char* sql, std::string& why) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) why = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc;
}

int pragmaInt(sqlite3* db, const char* sql, int& value) {
    Statement s(db, sql);
    int rc = s.step();
    if (rc == SQLITE_ROW) {
        value = sqlite3_column_int(s.stmt, 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

// PRAGMA integrity_check (the store is a few pages: the full check costs
// nothing, and unlike quick_check it sees an index that has lost its table's
// rows, which makes keys that are stored read as absent). SQLITE_OK with
// `damaged` set and `why` filled when the pages do not hold together.
int checkPages(sqlite3* db, bool& damaged, std::string& why) {
    damaged = false;
    Statement s(db, "PRAGMA integrity_check");
    int rc = s.step();
    if (rc == SQLITE_ROW) {
        std::string verdict = s.text(0);
        if (verdict != "ok") {
            // One problem a row, some of several lines: the first few, on one line.
            for (int more = 0; more < 3 && s.step() == SQLITE_ROW; ++more) verdict += "; " + s.text(0);
            for (char& c : verdict)
                if (c == '\n' || c == '\r') c = ' ';
            damaged = true;
            why = "damaged pages: " + verdict;
        }
        return SQLITE_OK;
    }
    why = sqlite3_errmsg(db);
    return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
}

// As checkPages; a damaged index is built again from the key table, which
// holds every value, so that a bit gone wrong there costs the player nothing.
int checkPagesMendingTheIndex(sqlite3* db, bool& damaged, std::string& why) {
    int rc = checkPages(db, damaged, why);
    if (rc != SQLITE_OK || !damaged) return rc;
    if (sqlite3_exec(db, "REINDEX kv", nullptr, nullptr, nullptr) != SQLITE_OK) return SQLITE_OK;
    const std::string before = why;
    rc = checkPages(db, damaged, why);
    if (rc == SQLITE_OK && !damaged) log("store: the key index was damaged (%s); built it again", before.c_str());
    return rc;
}

// Checks that an existing database is a healthy store. Returns an SQLite code;
// `foreign` is set when the file is readable but holds something else.
int inspect(sqlite3* db, bool& fresh, bool& foreign, std::string& why) {
    fresh = foreign = false;
    std::set<std::string> objects;
    {
        Statement s(db, "SELECT type, name FROM sqlite_master");
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) objects.insert(s.text(0) + " " + s.text(1));
        if (rc != SQLITE_DONE) {
            why = sqlite3_errmsg(db);
            return rc;
        }
    }
    if (objects.empty()) {
        // Empty as far as its schema says: a new file, or a store whose schema
        // page was damaged. Only the first may become a fresh store in place;
        // writing a schema over the second would bury the player's progress.
        bool damaged = false;
        int rc = checkPages(db, damaged, why);
        if (rc != SQLITE_OK) return rc;
        foreign = damaged;
        fresh = !damaged;
        return SQLITE_OK;
    }
    int appId = 0, version = 0;
    int rc = pragmaInt(db, "PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = pragmaInt(db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return rc;
    }
    const std::set<std::string> expected = {"table kv", "index sqlite_autoindex_kv_1"};
    if (appId != kApplicationId || version != kSchemaVersion || objects != expected) {
        foreign = true;
        why = "not a store of this game (unexpected schema)";
        return SQLITE_OK;
    }
    {
        std::vector<std::string> columns;
        Statement s(db, "PRAGMA table_info(kv)");
        while ((rc = s.step()) == SQLITE_ROW) columns.push_back(s.text(1));
        if (rc != SQLITE_DONE) {
            why = sqlite3_errmsg(db);
            return rc;
        }
        if (columns != std::vector<std::string>{"key", "type", "value"}) {
            foreign = true;
            why = "unexpected columns in the key table";
            return SQLITE_OK;
        }
    }
    bool damaged = false;
    rc = checkPagesMendingTheIndex(db, damaged, why);
    foreign = damaged;
    return rc;
}

// The write-ahead log with a full sync on every commit: a flush is one append
// to the log and one sync of it, and no file a power cut brings back can undo
// it (the rollback journal under FULL can come back after its deletion, which
// is not synced, and roll an acknowledged commit back). Where the log cannot be
// used, the rollback journal with EXTRA (the directory is synced once the
// journal is gone) is as safe at four more syncs per commit.
int chooseDurableJournal(sqlite3* db, std::string& why) {
    std::string mode;
    {
        Statement s(db, "PRAGMA journal_mode=WAL");
        int rc = s.step();
        if (rc != SQLITE_ROW) {
            why = sqlite3_errmsg(db);
            return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
        }
        mode = s.text(0);
    }
    if (mode == "wal") {
        // The store is a few pages: a checkpoint every hundred pages keeps the log
        // small, and the size limit takes back what a large batch made it grow to.
        return execute(db, "PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=100; PRAGMA journal_size_limit=524288;",
                       why);
    }
    log("store: no write-ahead log on this file system (journal mode \"%s\"); using the rollback journal",
        mode.c_str());
    return execute(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;", why);
}

int toInteger(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);  // truncates toward zero, like the preferences files did
}

float toFloat(double v) {
    // A double beyond float range becomes infinity instead of undefined behaviour.
    if (v > static_cast<double>(FLT_MAX)) return HUGE_VALF;
    if (v < -static_cast<double>(FLT_MAX)) return -HUGE_VALF;
    return static_cast<float>(v);
}

// What a store's key table holds, as one number: equal digests, equal keys,
// types and values. A copy kept while the file could not be written goes back
// into it only if the file still holds what the copy was made from.
uint64_t digestOf(sqlite3* db) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    };
    Statement s(db, "SELECT key, type, value FROM kv ORDER BY key");
    while (s.step() == SQLITE_ROW) {
        const std::string key = s.text(0);
        const uint64_t length = key.size();
        mix(&length, sizeof length);
        mix(key.data(), key.size());
        const int type = sqlite3_column_int(s.stmt, 1);
        mix(&type, sizeof type);
        if (sqlite3_column_type(s.stmt, 2) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(s.stmt, 2);
            mix("i", 1);
            mix(&v, sizeof v);
        } else {
            const double v = sqlite3_column_double(s.stmt, 2);
            mix("d", 1);
            mix(&v, sizeof v);
        }
    }
    return h;
}

// A file name as an SQLite URI path: the characters a URI gives a meaning to, escaped.
std::string uriPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

long long fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Opens a store file only to read it, where nothing may be written: a
// read-only directory (no "-shm" can be made next to the file), a full disk.
// Null when it cannot be read; `partial` is set when the write-ahead log next
// to it holds writes that could not be read with it.
sqlite3* openForReading(const std::string& path, bool& partial) {
    partial = false;
    auto tryOpen = [](const std::string& name, int flags) -> sqlite3* {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK) {
            Statement probe(db, "SELECT count(*) FROM sqlite_master");
            if (probe.step() == SQLITE_ROW) return db;
        }
        sqlite3_close(db);
        return nullptr;
    };
    if (sqlite3* db = tryOpen(path, SQLITE_OPEN_READONLY)) return db;
    // Without its "-shm" the file can still be read as it stands, if nothing
    // newer waits in its log (or nothing better can be had).
    partial = fileSize(path + "-wal") > 0;
    return tryOpen("file:" + uriPath(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

std::mutex& sharedDirectoryMutex() {
    static std::mutex m;
    return m;
}
std::string& sharedDirectory() {
    static std::string dir;
    return dir;
}

}  // namespace

std::string KeyValueStore::Entry::describe() const {
    char buf[64];
    switch (type) {
        case ValueType::Integer:
            std::snprintf(buf, sizeof buf, "int %d", toInteger(value));
            return buf;
        case ValueType::Float: {
            float f = toFloat(value);
            for (int precision = 1; precision <= 9; ++precision) {
                std::snprintf(buf, sizeof buf, "float %.*g", precision, static_cast<double>(f));
                if (std::strtof(buf + 6, nullptr) == f || std::isnan(f)) break;
            }
            return buf;
        }
        case ValueType::Double:
            for (int precision = 1; precision <= 17; ++precision) {
                std::snprintf(buf, sizeof buf, "double %.*g", precision, value);
                if (std::strtod(buf + 7, nullptr) == value || std::isnan(value)) break;
            }
            return buf;
    }
    return "?";
}

KeyValueStore::KeyValueStore() = default;

KeyValueStore::KeyValueStore(bool opensDefaultLazily) : m_opensDefaultLazily(opensDefaultLazily) {}

KeyValueStore::~KeyValueStore() {
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

namespace {
std::atomic<KeyValueStore*> g_standIn{nullptr};
}  // namespace

KeyValueStore& KeyValueStore::shared() {
    if (KeyValueStore* s = g_standIn.load()) return *s;
    return own();
}

KeyValueStore& KeyValueStore::own() {
    static KeyValueStore store(/*opensDefaultLazily=*/true);
    return store;
}

void KeyValueStore::setStandIn(KeyValueStore* store) { g_standIn.store(store); }
KeyValueStore* KeyValueStore::standIn() { return g_standIn.load(); }

void KeyValueStore::setSharedDirectory(const std::string& dir) {
    {
        std::lock_guard<std::mutex> lock(sharedDirectoryMutex());
        sharedDirectory() = dir;
    }
    own().close();
}

std::string KeyValueStore::defaultPath() {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(sharedDirectoryMutex());
        dir = sharedDirectory();
    }
    if (dir.empty()) dir = FileUtils::instance().writablePath();
    return FileUtils::join(dir, kDefaultFileName);
}

bool KeyValueStore::open(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return openLocked(path);
}

void KeyValueStore::close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

bool KeyValueStore::isOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_db != nullptr;
}

bool KeyValueStore::isInMemory() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_db != nullptr && m_inMemory;
}

std::string KeyValueStore::path() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_db && !m_inMemory ? m_path : std::string();
}

bool KeyValueStore::ensureOpenLocked() {
    if (m_db) return true;
    if (!m_opensDefaultLazily) return false;
    openLocked(defaultPath());
    return m_db != nullptr;
}

bool KeyValueStore::openLocked(const std::string& path) {
    closeLocked();
    std::string why;
    OpenResult result = path.empty() ? OpenResult::Unusable : openFile(path, why);
    if (path.empty()) why = "empty path";
    if (result == OpenResult::Ok) {
        m_path = path;
        return true;
    }
    if (result == OpenResult::Corrupt) {
        bool moved = false;
        std::string aside = moveAside(path, moved);
        if (moved) {
            std::string freshWhy;
            if (openFile(path, freshWhy) == OpenResult::Ok) {
                m_path = path;
                log("store: \"%s\" is unreadable (%s); moved it to \"%s\" and started a fresh store",
                    path.c_str(), why.c_str(), aside.c_str());
                return true;
            }
            log("store: \"%s\" is unreadable (%s); moved it to \"%s\" but cannot create a fresh one (%s); "
                "keeping values in memory until it can be written",
                path.c_str(), why.c_str(), aside.c_str(), freshWhy.c_str());
            openCopy(path, /*readFile=*/false);
        } else {
            log("store: \"%s\" is unreadable (%s) and cannot be moved aside (%s); keeping values in memory for "
                "this run",
                path.c_str(), why.c_str(), aside.c_str());
            // Its progress may still be there: nothing this run does may go over it.
            openInMemory();
        }
        return false;
    }
    if (path.empty()) {
        log("store: cannot open \"\" (%s); keeping values in memory for this run", why.c_str());
        openInMemory();
        return false;
    }
    // It cannot be written: what it holds is shown, and the changes wait in
    // memory until it can be (flush tries again).
    bool partial = false;
    const CopyResult copy = openCopy(path, /*readFile=*/true, &partial);
    if (copy == CopyResult::FromFile) {
        log("store: cannot write \"%s\" (%s); showing what it holds%s and keeping changes in memory until it can "
            "be written",
            path.c_str(), why.c_str(), partial ? " (not its newest writes, which wait in its log)" : "");
    } else {
        log("store: cannot open \"%s\" (%s); keeping values in memory until it can be written", path.c_str(),
            why.c_str());
    }
    return false;
}

KeyValueStore::OpenResult KeyValueStore::openFile(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    OpenResult result = openDatabase(path, why, db);
    if (result != OpenResult::Ok) return result;
    if (!adopt(db, /*inMemory=*/false)) {
        why = sqlite3_errmsg(db);
        const int rc = sqlite3_errcode(db);
        closeLocked();
        return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Unusable;
    }
    return OpenResult::Ok;
}

KeyValueStore::OpenResult KeyValueStore::openDatabase(const std::string& path, std::string& why, sqlite3*& out) {
    out = nullptr;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](OpenResult result) {
        if (why.empty()) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return result;
    };
    auto failWith = [&](int code) { return fail(isCorruption(code) ? OpenResult::Corrupt : OpenResult::Unusable); };
    if (rc != SQLITE_OK) return failWith(rc);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    bool fresh = false, foreign = false;
    rc = inspect(db, fresh, foreign, why);
    if (rc != SQLITE_OK) return failWith(rc);
    if (foreign) return fail(OpenResult::Corrupt);
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file is read-only";
        return fail(OpenResult::Unusable);
    }
    rc = chooseDurableJournal(db, why);
    if (rc != SQLITE_OK) return failWith(rc);
    if (fresh) {
        std::string sql = std::string("BEGIN IMMEDIATE;") + kCreateSchema + "COMMIT;";
        rc = execute(db, sql.c_str(), why);
        if (rc != SQLITE_OK) return failWith(rc);
    }
    out = db;
    return OpenResult::Ok;
}

bool KeyValueStore::adopt(sqlite3* db, bool inMemory) {
    m_db = db;
    m_inMemory = inMemory;
    return prepareStatements() && beginTransaction();
}

bool KeyValueStore::openInMemory() {
    sqlite3* db = nullptr;
    std::string why;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK || execute(db, kCreateSchema, why) != SQLITE_OK) {
        log("store: cannot even create an in-memory store (%s); values will not be kept",
            db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    m_path.clear();
    if (!adopt(db, /*inMemory=*/true)) {
        closeLocked();
        return false;
    }
    return true;
}

KeyValueStore::CopyResult KeyValueStore::openCopy(const std::string& path, bool readFile, bool* partial) {
    bool unread = false;
    sqlite3* disk = nullptr;
    if (readFile && pathExists(path)) {
        disk = openForReading(path, partial ? *partial : unread);
        if (disk) {
            bool fresh = false, foreign = false;
            std::string why;
            sqlite3_busy_timeout(disk, kBusyTimeoutMs);
            if (inspect(disk, fresh, foreign, why) != SQLITE_OK || foreign) {
                sqlite3_close(disk);
                disk = nullptr;
            }
        }
    }
    if (!openInMemory()) {
        sqlite3_close(disk);
        return CopyResult::Failed;
    }
    bool copied = false;
    if (disk) {
        // Row by row, not page by page: a copy of the file's pages would carry its
        // header too, and a header that makes the file unwritable would make the copy so.
        copied = copyRowsLocked(disk);
        sqlite3_close(disk);
    }
    // A file that could not be read counts as holding nothing: the copy goes
    // back into it only if it is found empty (or absent) then.
    m_diskPath = path;
    m_diskDigest = digestOf(m_db);
    m_changed.clear();
    m_nextRetry = std::chrono::steady_clock::now() + kRetryInterval;
    return copied ? CopyResult::FromFile : CopyResult::Empty;
}

bool KeyValueStore::moveToCopyLocked(const char* what) {
    const std::string path = m_path;
    const std::string error = sqlite3_errmsg(m_db);
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // The file as last committed, key by key...
    std::map<std::string, Uncommitted> pending = std::move(m_uncommitted);
    sqlite3* disk = m_db;
    finalizeStatements();
    m_db = nullptr;
    m_uncommitted.clear();
    const bool inMemory = openInMemory();
    const bool copied = inMemory && copyRowsLocked(disk);
    if (!copied) {
        // Not even readable: the file stays in use and the writes since the last commit are gone.
        if (inMemory) closeLocked();
        if (!adopt(disk, /*inMemory=*/false)) {
            closeLocked();
            log("store: %s failed: %s; keeping nothing", what, error.c_str());
            return false;
        }
        m_path = path;
        m_lostWrite = true;
        log("store: %s failed: %s", what, error.c_str());
        return false;
    }
    if (sqlite3_close(disk) != SQLITE_OK) sqlite3_close_v2(disk);
    m_diskPath = path;
    m_diskDigest = digestOf(m_db);
    m_nextRetry = std::chrono::steady_clock::now() + kRetryInterval;
    // ...and every write since on top of it.
    for (const auto& p : pending) {
        if (p.second.removed) {
            removeLocked(p.first);
        } else {
            writeLocked(p.first, p.second.type, p.second.value);
        }
    }
    log("store: cannot write \"%s\" (%s while %s); keeping changes in memory until it can be written",
        path.c_str(), error.c_str(), what);
    return true;
}

bool KeyValueStore::copyRowsLocked(sqlite3* from) {
    Statement rows(from, "SELECT key, type, value FROM kv");
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        sqlite3_bind_value(m_upsert, 1, sqlite3_column_value(rows.stmt, 0));
        sqlite3_bind_value(m_upsert, 2, sqlite3_column_value(rows.stmt, 1));
        sqlite3_bind_value(m_upsert, 3, sqlite3_column_value(rows.stmt, 2));
        const int done = sqlite3_step(m_upsert);
        sqlite3_reset(m_upsert);
        sqlite3_clear_bindings(m_upsert);
        if (done != SQLITE_DONE) break;
    }
    if (rc != SQLITE_DONE) {
        // Half a copy is none: nothing of it stays.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        beginTransaction();
        return false;
    }
    // The copy is where the values now live: committed in memory.
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return beginTransaction();
}

bool KeyValueStore::writeBackLocked() {
    m_nextRetry = std::chrono::steady_clock::now() + kRetryInterval;
    if (m_diskPath.empty() || !m_inMemory) return false;
    std::string why;
    sqlite3* disk = nullptr;
    if (openDatabase(m_diskPath, why, disk) != OpenResult::Ok) return false;  // still not (or damaged: the next start's)
    auto giveUp = [&] {
        sqlite3_exec(disk, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(disk);
        return false;
    };
    if (sqlite3_exec(disk, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return giveUp();
    const size_t changes = m_changed.size();
    const bool unmoved = digestOf(disk) == m_diskDigest;
    if (unmoved) {
        Statement upsert(disk, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)");
        Statement erase(disk, "DELETE FROM kv WHERE key = ?1");
        Statement read(m_db, "SELECT type, value FROM kv WHERE key = ?1");
        if (upsert.rc != SQLITE_OK || erase.rc != SQLITE_OK || read.rc != SQLITE_OK) return giveUp();
        for (const std::string& key : m_changed) {
            sqlite3_bind_text(read.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            int rc;
            if (sqlite3_step(read.stmt) == SQLITE_ROW) {
                sqlite3_bind_text(upsert.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
                sqlite3_bind_value(upsert.stmt, 2, sqlite3_column_value(read.stmt, 0));
                sqlite3_bind_value(upsert.stmt, 3, sqlite3_column_value(read.stmt, 1));
                rc = sqlite3_step(upsert.stmt);
                sqlite3_reset(upsert.stmt);
            } else {
                sqlite3_bind_text(erase.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
                rc = sqlite3_step(erase.stmt);
                sqlite3_reset(erase.stmt);
            }
            sqlite3_reset(read.stmt);
            if (rc != SQLITE_DONE) return giveUp();
        }
        if (sqlite3_exec(disk, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return giveUp();
    } else {
        sqlite3_exec(disk, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    const std::string path = m_diskPath;
    closeLocked();
    if (!adopt(disk, /*inMemory=*/false)) {
        closeLocked();
        openLocked(path);
        return !m_inMemory;
    }
    m_path = path;
    if (unmoved) {
        if (changes > 0) ++m_commits;
        log("store: \"%s\" can be written again; the %zu changes made meanwhile are in it", path.c_str(), changes);
    } else {
        log("store: \"%s\" changed while it could not be written; the %zu changes made meanwhile are dropped and "
            "its values are used",
            path.c_str(), changes);
    }
    return true;
}

bool KeyValueStore::retryWriting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db || !m_inMemory) return m_db != nullptr;
    if (!sqlite3_get_autocommit(m_db)) {
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        beginTransaction();
    }
    m_pendingWrites = 0;
    return writeBackLocked();
}

bool KeyValueStore::prepareStatements() {
    return sqlite3_prepare_v2(m_db, "SELECT type, value FROM kv WHERE key = ?1", -1, &m_select, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1, &m_upsert,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db, "DELETE FROM kv WHERE key = ?1", -1, &m_delete, nullptr) == SQLITE_OK;
}

bool KeyValueStore::beginTransaction() {
    return sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void KeyValueStore::finalizeStatements() {
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    m_select = m_upsert = m_delete = nullptr;
}

void KeyValueStore::closeLocked() {
    finalizeStatements();
    m_pendingWrites = 0;
    m_lostWrite = false;
    // Closing with the transaction still open rolls it back: unflushed writes go.
    if (m_db && sqlite3_close(m_db) != SQLITE_OK) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_inMemory = false;
    m_path.clear();
    m_diskPath.clear();
    m_changed.clear();
    m_uncommitted.clear();
}

std::string KeyValueStore::moveAside(const std::string& path, bool& moved) {
    moved = false;
    char stamp[32] = "unknown";
    std::time_t now = std::time(nullptr);
    struct tm parts;
    if (localtime_r(&now, &parts)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    const std::string base = path + ".corrupt-" + stamp;
    std::string aside = base;
    // Earlier copies are evidence; never replace one.
    for (int n = 2; pathExists(aside) || pathExists(aside + "-journal") || pathExists(aside + "-wal"); ++n) {
        if (n > 10000) return "no free name next to it";
        aside = base + "-" + std::to_string(n);
    }
    if (std::rename(path.c_str(), aside.c_str()) != 0) return std::strerror(errno);
    moved = true;
    // A journal belongs to the file it was written for; a fresh store must not replay it.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (pathExists(path + suffix)) std::rename((path + suffix).c_str(), (aside + suffix).c_str());
    }
    return aside;
}

void KeyValueStore::noteFailure(int rc, const char* what, bool writing) {
    if (isCorruption(rc) && !m_inMemory && !m_path.empty()) {
        // The file went bad under us: set it aside like at opening; unflushed writes are lost.
        std::string path = m_path;
        closeLocked();
        bool moved = false;
        std::string aside = moveAside(path, moved);
        std::string why;
        if (moved && openFile(path, why) == OpenResult::Ok) {
            m_path = path;
            log("store: \"%s\" became unreadable while %s; moved it to \"%s\" and started a fresh store", path.c_str(),
                what, aside.c_str());
        } else {
            log("store: \"%s\" became unreadable while %s; keeping values in memory for this run", path.c_str(), what);
            if (moved) {
                openCopy(path, /*readFile=*/false);
            } else {
                openInMemory();
            }
        }
        return;
    }
    if (writing && m_db && !m_inMemory && !m_path.empty()) {
        // A full disk, an I/O error, a file made read-only: what was written goes
        // on in memory, on top of what the file holds, until it can be written.
        moveToCopyLocked(what);
        return;
    }
    log("store: %s failed: %s", what, m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
    // Some errors (disk full, I/O) roll the whole transaction back; keep batching writes.
    if (m_db && sqlite3_get_autocommit(m_db)) {
        // Rolled back with the transaction: the next flush must not call them kept.
        m_lostWrite = m_lostWrite || m_pendingWrites > 0;
        m_pendingWrites = 0;
        beginTransaction();
    }
}

bool KeyValueStore::readLocked(const std::string& key, ValueType& type, double& value) {
    if (!ensureOpenLocked()) return false;
    sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(m_select);
    bool found = rc == SQLITE_ROW;
    if (found) {
        int stored = sqlite3_column_int(m_select, 0);
        bool integral = sqlite3_column_type(m_select, 1) == SQLITE_INTEGER;
        if (stored >= 1 && stored <= 3) {
            type = static_cast<ValueType>(stored);
        } else {
            type = integral ? ValueType::Integer : ValueType::Double;
        }
        value = integral ? static_cast<double>(sqlite3_column_int64(m_select, 1)) : sqlite3_column_double(m_select, 1);
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) noteFailure(rc, "reading a key", false);
    return found;
}

void KeyValueStore::writeLocked(const std::string& key, ValueType type, double value) {
    if (!ensureOpenLocked()) {
        log("store: not open; dropped the write of \"%s\"", key.c_str());
        return;
    }
    if (std::isnan(value)) {
        // SQLite would turn it into NULL; a NaN in the save data is a bug upstream anyway.
        log("store: not a number for \"%s\"; write dropped", key.c_str());
        return;
    }
    noteChange(key, false, type, value);
    sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(m_upsert, 2, static_cast<int>(type));
    if (type == ValueType::Integer) {
        sqlite3_bind_int64(m_upsert, 3, static_cast<sqlite3_int64>(value));
    } else {
        sqlite3_bind_double(m_upsert, 3, value);
    }
    int rc = sqlite3_step(m_upsert);
    sqlite3_reset(m_upsert);
    sqlite3_clear_bindings(m_upsert);
    if (rc == SQLITE_DONE) {
        ++m_pendingWrites;
        return;
    }
    const bool onFile = !m_inMemory && !m_path.empty() && !isCorruption(rc);
    if (!onFile) m_lostWrite = true;
    // On a file that cannot take it, the write (noted above) goes on in memory.
    noteFailure(rc, "writing a key", true);
}

void KeyValueStore::noteChange(const std::string& key, bool removed, ValueType type, double value) {
    if (m_inMemory) {
        if (!m_diskPath.empty()) m_changed.insert(key);
    } else {
        m_uncommitted[key] = Uncommitted{removed, type, value};
    }
}

void KeyValueStore::removeLocked(const std::string& key) {
    noteChange(key, true, ValueType::Integer, 0.0);
    sqlite3_bind_text(m_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(m_delete);
    sqlite3_reset(m_delete);
    sqlite3_clear_bindings(m_delete);
    if (rc == SQLITE_DONE) {
        m_pendingWrites += sqlite3_changes(m_db) > 0;
        return;
    }
    const bool onFile = !m_inMemory && !m_path.empty() && !isCorruption(rc);
    if (!onFile) m_lostWrite = true;
    noteFailure(rc, "removing a key", true);
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ValueType type;
    double value;
    return readLocked(key, type, value) ? toInteger(value) : defaultValue;
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ValueType type;
    double value;
    return readLocked(key, type, value) ? toFloat(value) : defaultValue;
}

double KeyValueStore::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ValueType type;
    double value;
    return readLocked(key, type, value) ? value : defaultValue;
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    writeLocked(key, ValueType::Integer, value);
}

void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    writeLocked(key, ValueType::Float, static_cast<double>(value));
}

void KeyValueStore::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    writeLocked(key, ValueType::Double, value);
}

bool KeyValueStore::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ValueType type;
    double value;
    return readLocked(key, type, value);
}

void KeyValueStore::removeKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return;
    removeLocked(key);
}

bool KeyValueStore::flush() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return false;
    // A write that failed since the last flush was logged then; this flush must not call it kept.
    const bool lostWrite = m_lostWrite;
    m_lostWrite = false;
    if (m_inMemory) {
        // Nothing reaches a file now. The batch is closed in memory, and the
        // file tried again (not at every flush: each try opens it).
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        beginTransaction();
        m_pendingWrites = 0;
        const bool due = std::chrono::steady_clock::now() >= m_nextRetry;
        return due && writeBackLocked() && !lostWrite;
    }
    // Nothing written since the last commit: nothing to make durable, no sync.
    if (m_pendingWrites == 0) {
        if (sqlite3_get_autocommit(m_db)) beginTransaction();
        m_uncommitted.clear();
        return !lostWrite;
    }
    int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        noteFailure(rc, "flushing", true);
        return false;
    }
    m_pendingWrites = 0;
    m_uncommitted.clear();
    ++m_commits;
    if (!beginTransaction()) log("store: cannot start the next batch of writes: %s", sqlite3_errmsg(m_db));
    return !lostWrite;
}

bool KeyValueStore::checkpoint() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ensureOpenLocked()) return false;
    if (m_inMemory) return true;
    if (m_pendingWrites > 0) {
        log("store: not copied out of its log: %zu writes are not flushed yet", m_pendingWrites);
        return false;
    }
    // The empty batch the store keeps open would hold a snapshot that stops the copy.
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    int logPages = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logPages, &copied);
    if (!beginTransaction()) log("store: cannot start the next batch of writes: %s", sqlite3_errmsg(m_db));
    if (rc != SQLITE_OK) {
        log("store: could not copy its log into the file: %s", sqlite3_errstr(rc));
        return false;
    }
    return true;
}

size_t KeyValueStore::pendingWrites() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingWrites;
}

uint64_t KeyValueStore::commitCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commits;
}

std::vector<KeyValueStore::Entry> KeyValueStore::entries() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Entry> out;
    if (!ensureOpenLocked()) return out;
    int rc;
    {
        Statement s(m_db, "SELECT key, type, value FROM kv ORDER BY key");
        while ((rc = s.step()) == SQLITE_ROW) {
            Entry e;
            e.key = s.text(0);
            int stored = sqlite3_column_int(s.stmt, 1);
            bool integral = sqlite3_column_type(s.stmt, 2) == SQLITE_INTEGER;
            e.type = stored >= 1 && stored <= 3 ? static_cast<ValueType>(stored)
                                                : (integral ? ValueType::Integer : ValueType::Double);
            e.value = integral ? static_cast<double>(sqlite3_column_int64(s.stmt, 2)) : sqlite3_column_double(s.stmt, 2);
            out.push_back(std::move(e));
        }
    }
    if (rc != SQLITE_DONE) {
        out.clear();
        noteFailure(rc, "listing the keys", false);
    }
    return out;
}

}  // namespace engine
