// The store across power cuts: a game's run of flushes is replayed with the power
// going at every single write, truncation, sync and deletion it makes, and after
// each cut the store must open and hold everything a flush acknowledged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/KeyValueStore.h"
#include "support/LogCapture.h"
#include "support/PowerLossVfs.h"

using engine::KeyValueStore;

namespace {

using State = std::map<std::string, int>;
using Writes = std::vector<std::pair<std::string, int>>;

const char* const kFile = "powerloss-store.sqlite";

// The store as an earlier play left it: a fresh player's keys and a star for every level.
Writes earlierPlay() {
    Writes w = {{"heartNumName", 5}, {"cornNumName", 500}, {"diamondNumName", 30}, {"MyLevelLatestNum", 1},
                {"MusicKey", 1},     {"VoiceKey", 1}};
    for (int pass : {19, 39, 59, 79, 99}) w.emplace_back("LevelPass" + std::to_string(pass), 3);
    for (int k = 1; k <= 5; ++k) {
        w.emplace_back("prop" + std::to_string(k) + "KeyName", 1);
        w.emplace_back("prop" + std::to_string(k) + "ProgressKey", 100);
    }
    for (int level = 1; level <= 114; ++level) w.emplace_back("MyLevel" + std::to_string(level) + "Star", -1);
    return w;
}

// One play's flushes, shaped like the game's: a heart and its time mark, a
// countdown, a level won, now and then every star at once (many pages), and a
// burst of new keys (pages split). Enough of them to pass a checkpoint or two.
std::vector<Writes> playFlushes(int count) {
    std::vector<Writes> flushes;
    for (int f = 0; f < count; ++f) {
        const int v = 1000 + f;
        Writes w;
        switch (f % 6) {
            case 0:
                w = {{"MyLevel" + std::to_string(f / 6 + 1) + "Star", v}, {"cornNumName", v}, {"MyLevelLatestNum", f}};
                break;
            case 1: w = {{"heartNumName", f % 5}, {"SystemTime", v}}; break;
            case 2: w = {{"minitStrKey", v}, {"second1StrKey", v}, {"second2StrKey", v}}; break;
            case 3:
                for (int level = 1; level <= 114; ++level) w.emplace_back("MyLevel" + std::to_string(level) + "Star", v);
                break;
            case 4:
                for (int k = 0; k < 40; ++k) w.emplace_back("burst" + std::to_string(f) + "-" + std::to_string(k), v);
                break;
            default: w = {{"diamondNumName", v}}; break;
        }
        flushes.push_back(std::move(w));
    }
    return flushes;
}

// A store under test: the game's own, or plain SQLite with chosen settings.
class Store {
public:
    virtual ~Store() = default;
    virtual bool open() = 0;
    virtual void set(const std::string& key, int value) = 0;
    virtual bool flush() = 0;
    virtual void close() = 0;
    virtual bool read(State& out) = 0;
};

class GameStore : public Store {
public:
    bool open() override { return m_store.open(kFile) && !m_store.isInMemory(); }
    void set(const std::string& key, int value) override { m_store.setIntegerForKey(key, value); }
    bool flush() override { return m_store.flush() && !m_store.isInMemory(); }
    void close() override { m_store.close(); }
    bool read(State& out) override {
        out.clear();
        for (const KeyValueStore::Entry& e : m_store.entries()) out[e.key] = static_cast<int>(e.value);
        return !m_store.isInMemory();
    }

private:
    KeyValueStore m_store;
};

class PlainSqlite : public Store {
public:
    explicit PlainSqlite(std::string pragmas) : m_pragmas(std::move(pragmas)) {}
    ~PlainSqlite() override { close(); }
    bool open() override {
        if (sqlite3_open_v2(kFile, &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return false;
        const std::string sql = m_pragmas + "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value INTEGER); BEGIN;";
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void set(const std::string& key, int value) override {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO kv VALUES(?1, ?2)", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, value);
        m_failed |= sqlite3_step(s) != SQLITE_DONE;
        sqlite3_finalize(s);
    }
    bool flush() override {
        const bool ok = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && !m_failed;
        m_failed = false;
        if (sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        return ok;
    }
    void close() override {
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    bool read(State& out) override {
        out.clear();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT key, value FROM kv", -1, &s, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int(s, 1);
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    }

private:
    std::string m_pragmas;
    sqlite3* m_db = nullptr;
    bool m_failed = false;  // a write since the last flush did not happen
};

struct Outcome {
    uint64_t crashPoints = 0;
    uint64_t acknowledgedFlushes = 0;  // over all trials
    uint64_t acknowledgedWrites = 0;
    uint64_t trialsLosing = 0;         // the store came back without an acknowledged flush
    uint64_t writesLost = 0;           // acknowledged writes missing or wrong after the cut
    uint64_t unopenable = 0;           // the store did not come back as a file at all
    uint64_t flushesPerPlay = 0;
    uint64_t syncsPerPlay = 0;
    uint64_t operationsPerPlay = 0;
    uint64_t checkpointWrites = 0;  // writes to the store's own file during the play, before closing
};

// Runs the play once per crash point, from the same starting disk: the
// power goes at operation 1, 2, ..., n of the play and once after its
// last flush (the store still open). `keepSome`: the disk also wrote some
// unsynced data before the cut.
Outcome cutEverywhere(const std::function<std::unique_ptr<Store>()>& make, bool keepSome, int flushCount) {
    test::PowerLossVfs vfs;
    State expected0;
    {
        auto s = make();
        if (!s->open()) return Outcome{};
        for (const auto& w : earlierPlay()) {
            s->set(w.first, w.second);
            expected0[w.first] = w.second;
        }
        s->flush();
        s->close();
    }
    const test::PowerLossVfs::Disk start = vfs.save();
    const std::vector<Writes> flushes = playFlushes(flushCount);
    std::vector<State> expected{expected0};
    for (const Writes& f : flushes) {
        State next = expected.back();
        for (const auto& w : f) next[w.first] = w.second;
        expected.push_back(std::move(next));
    }

    // Acknowledged flushes of one play; the power goes when the vfs says so.
    auto playOnce = [&](Store& s) {
        test::LogCapture quiet;  // the store's lines about failed writes after the cut
        size_t acked = 0, writes = 0;
        if (!s.open()) return std::make_pair(acked, writes);
        for (size_t i = 0; i < flushes.size(); ++i) {
            for (const auto& w : flushes[i]) s.set(w.first, w.second);
            // A flush that answered true is acknowledged, even if the cut came during its last steps.
            if (!s.flush()) continue;
            acked = i + 1;
            writes += flushes[i].size();
        }
        return std::make_pair(acked, writes);
    };

    Outcome out;
    vfs.restore(start);
    {
        auto s = make();
        playOnce(*s);
        out.flushesPerPlay = flushes.size();
        out.operationsPerPlay = vfs.operations();
        out.syncsPerPlay = vfs.syncs();
        out.checkpointWrites = vfs.writesTo(kFile);
        s->close();
    }

    for (uint64_t point = 1; point <= out.operationsPerPlay + 1; ++point) {
        vfs.restore(start);
        if (keepSome) vfs.keepSomeUnsynced(static_cast<uint32_t>(point));
        vfs.crashAt(point);
        size_t acked;
        {
            auto s = make();
            const auto result = playOnce(*s);
            acked = result.first;
            out.acknowledgedWrites += result.second;
            vfs.cutPower();
            test::LogCapture quiet;
            s->close();
        }
        ++out.crashPoints;
        out.acknowledgedFlushes += acked;
        vfs.powerCycle();

        test::LogCapture logs;
        auto s = make();
        State got;
        if (!s->open() || !s->read(got) || logs.count("unreadable") || logs.count("in memory")) {
            ++out.unopenable;
            continue;
        }
        // All of the acknowledged flushes, and of the one under way either all or nothing.
        if (got == expected[acked] || (acked + 1 < expected.size() && got == expected[acked + 1])) continue;
        ++out.trialsLosing;
        for (const auto& kv : expected[acked]) {
            auto it = got.find(kv.first);
            out.writesLost += it == got.end() || it->second != kv.second;
        }
    }
    return out;
}

void report(const char* what, const Outcome& o) {
    std::printf("[power loss] %s: %llu crash points, %llu acknowledged flushes (%llu writes), %llu trials lost some, "
                "%llu acknowledged writes lost, %llu stores unopenable; a play of %llu flushes made %llu "
                "operations and %llu syncs\n",
                what, static_cast<unsigned long long>(o.crashPoints),
                static_cast<unsigned long long>(o.acknowledgedFlushes),
                static_cast<unsigned long long>(o.acknowledgedWrites), static_cast<unsigned long long>(o.trialsLosing),
                static_cast<unsigned long long>(o.writesLost), static_cast<unsigned long long>(o.unopenable),
                static_cast<unsigned long long>(o.flushesPerPlay),
                static_cast<unsigned long long>(o.operationsPerPlay),
                static_cast<unsigned long long>(o.syncsPerPlay));
}

std::unique_ptr<Store> gameStore() { return std::make_unique<GameStore>(); }

TEST(PowerLossTest, TheGamesStoreLosesNothingAcknowledgedAndAlwaysOpens) {
    for (bool keepSome : {false, true}) {
        SCOPED_TRACE(keepSome ? "the disk wrote some unsynced data" : "unsynced data dropped");
        const Outcome o = cutEverywhere(gameStore, keepSome, 60);
        report(keepSome ? "game store, some unsynced data kept" : "game store, unsynced data dropped", o);
        ASSERT_GT(o.crashPoints, 200u);
        EXPECT_GT(o.acknowledgedFlushes, 0u);
        EXPECT_GT(o.checkpointWrites, 0u) << "the play passes a checkpoint of the log into the file";
        EXPECT_EQ(o.unopenable, 0u);
        EXPECT_EQ(o.trialsLosing, 0u);
        EXPECT_EQ(o.writesLost, 0u);
    }
}

// The same cuts catch the settings that are known to lose a commit: the
// rollback journal under FULL (its deletion is not synced, so it comes back and
// undoes the commit) and the log under NORMAL (a commit is not synced at all).
// The rollback journal under EXTRA survives, at more syncs than the log.
TEST(PowerLossTest, TheCutsTellSafeSettingsFromUnsafeOnes) {
    struct Case {
        const char* pragmas;
        bool loses;
    };
    const Case cases[] = {
        {"PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", true},
        {"PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", true},
        {"PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;", false},
        {"PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pragmas);
        const Outcome o = cutEverywhere([&] { return std::make_unique<PlainSqlite>(c.pragmas); }, false, 24);
        report(c.pragmas, o);
        ASSERT_GT(o.crashPoints, 50u);
        EXPECT_EQ(o.unopenable, 0u);
        if (c.loses) {
            EXPECT_GT(o.writesLost, 0u);
        } else {
            EXPECT_EQ(o.writesLost, 0u);
            EXPECT_EQ(o.trialsLosing, 0u);
        }
    }
}

// Stores written before the log was used hold the rollback journal's mode in
// their header; they open with their progress and go on in the log.
TEST(PowerLossTest, AStoreFromTheRollbackJournalDaysOpensWithItsProgress) {
    test::PowerLossVfs vfs;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(kFile, &db), SQLITE_OK);
        // The store's own schema, as every earlier version made it.
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                               "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL);"
                               "PRAGMA application_id=1296321366; PRAGMA user_version=1;"
                               "INSERT INTO kv VALUES('heartNumName', 1, 3), ('MyLevel7Star', 2, 30.5);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    test::LogCapture logs;
    KeyValueStore store;
    ASSERT_TRUE(store.open(kFile));
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(store.getIntegerForKey("heartNumName"), 3);
    EXPECT_EQ(store.getFloatForKey("MyLevel7Star"), 30.5f);
    store.setIntegerForKey("heartNumName", 4);
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(vfs.exists(std::string(kFile) + "-wal"));
    store.close();
    ASSERT_TRUE(store.open(kFile));
    EXPECT_EQ(store.getIntegerForKey("heartNumName"), 4);
}

// What the disk is asked for: a flush with nothing new touches no file, a
// flush of writes is one commit, and a write the disk refused is never
// reported as flushed.
TEST(PowerLossTest, AFlushOnlyAcknowledgesWhatReachedTheDisk) {
    test::PowerLossVfs vfs;
    KeyValueStore store;
    ASSERT_TRUE(store.open(kFile));
    store.setIntegerForKey("heartNumName", 4);
    EXPECT_EQ(store.pendingWrites(), 1u);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.pendingWrites(), 0u);
    EXPECT_EQ(store.commitCount(), 1u);

    const uint64_t before = vfs.operations();
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(vfs.operations(), before);
    EXPECT_EQ(store.commitCount(), 1u);

    store.setIntegerForKey("heartNumName", 3);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.commitCount(), 2u);

    // The disk goes away under a batch: the batch is not acknowledged, neither
    // is a later flush that has nothing new of its own to write.
    test::LogCapture logs;
    vfs.cutPower();
    for (int k = 0; k < 200; ++k) store.setIntegerForKey("burst" + std::to_string(k), k);
    EXPECT_FALSE(store.flush());
    store.setIntegerForKey("heartNumName", 2);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(logs.empty());
    store.close();
    vfs.powerCycle();
    ASSERT_TRUE(store.open(kFile));
    EXPECT_EQ(store.getIntegerForKey("heartNumName"), 3);
    EXPECT_FALSE(store.hasKey("burst0"));
}

}  // namespace
