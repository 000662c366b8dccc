#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::KeyValueStore;
using test::FullDisk;
using ValueType = KeyValueStore::ValueType;
namespace fs = std::filesystem;

namespace {

// Reads through stream buffer iterators, so whitespace, NULs and line ends come through unchanged.
// A file that cannot be opened gives an empty string, not an error.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Rewrites the file in place instead of replacing it with a new one, so a store that has it open
// at that moment sees the new bytes too.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files that sit next to `path` under the name a corrupt store is moved to.
std::vector<std::string> movedAside(const std::string& path) {
    std::vector<std::string> found;
    std::string prefix = fs::path(path).filename().string() + ".corrupt-";
    // Directory order is unspecified, so callers compare the number of results or a set of
    // contents, and index the list only after checking that it holds one entry.
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
        std::string name = e.path().filename().string();
        // SQLite names a rollback journal after its database with "-journal" at the end. Such a
        // companion would match the prefix too and be taken for a second moved store.
        if (name.compare(0, prefix.size(), prefix) == 0 && name.find("-journal") == std::string::npos)
            found.push_back(e.path().string());
    }
    return found;
}

// Gives a test an open store on a fresh path. Tests that touch the file by other means close this
// store first, except the one that damages the file while it is open.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("store.sqlite");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a store
        // that failed to open.
        ASSERT_TRUE(store.open(path));
    }
    // Often called while the store is still open, so these tests also rely on open() replacing the
    // current connection and dropping unflushed writes. The ASSERT leaves only this helper: after
    // a failure the calling test goes on.
    void reopen() { ASSERT_TRUE(store.open(path)); }

    // Members are destroyed in reverse order, so the store goes before the directory object that
    // its file lives in. Keep dir declared first.
    test::TempDir dir;
    std::string path;
    KeyValueStore store;
};

TEST_F(KeyValueStoreTest, AbsentKeysGiveTheCallersDefault) {
    EXPECT_EQ(store.getIntegerForKey("heartNumName"), 0);
    EXPECT_EQ(store.getFloatForKey("MyLevel1Star"), 0.0f);
    EXPECT_EQ(store.getDoubleForKey("SystemTime"), 0.0);
    // An explicit default of -1 can be told from the implicit zero, which proves that the argument
    // is passed through and not replaced by a fixed 0.
    EXPECT_EQ(store.getIntegerForKey("heartNumName", -1), -1);
    EXPECT_EQ(store.getFloatForKey("MyLevel1Star", -1.0f), -1.0f);
    EXPECT_EQ(store.getDoubleForKey("SystemTime", 12.5), 12.5);
    EXPECT_FALSE(store.hasKey("heartNumName"));
    // A stored value wins over the default, even a stored zero.
    store.setIntegerForKey("zero", 0);
    EXPECT_EQ(store.getIntegerForKey("zero", 99), 0);
    EXPECT_TRUE(store.hasKey("zero"));
}

// Writes one value per case with its typed setter and reads it with the three getters, first from
// pending writes and then from the file. No case expects the default 12345, so a key that went
// missing cannot pass by accident.
TEST_F(KeyValueStoreTest, ReadsConvertLikeAPreferencesFile) {
    struct Case {
        const char* what;
        std::function<void(KeyValueStore&, const std::string&)> write;
        ValueType type;
        int asInt;
        float asFloat;
        double asDouble;
    };
    // Reading as int drops the fraction toward zero: 30.7 gives 30 and -30.7 gives -30, not -31.
    // Values out of range stop at the limit, so 1e300 reads as INT_MAX and, as a float, as
    // infinity. A float read as double is the widened float, which is why the table says
    // static_cast<double>(30.7f) and not 30.7.
    const Case cases[] = {
        {"int 7", [](KeyValueStore& s, const std::string& k) { s.setIntegerForKey(k, 7); }, ValueType::Integer, 7, 7.0f, 7.0},
        {"int -7", [](KeyValueStore& s, const std::string& k) { s.setIntegerForKey(k, -7); }, ValueType::Integer, -7, -7.0f, -7.0},
        {"int max", [](KeyValueStore& s, const std::string& k) { s.setIntegerForKey(k, INT_MAX); }, ValueType::Integer,
         INT_MAX, static_cast<float>(INT_MAX), static_cast<double>(INT_MAX)},
        {"int min", [](KeyValueStore& s, const std::string& k) { s.setIntegerForKey(k, INT_MIN); }, ValueType::Integer,
         INT_MIN, static_cast<float>(INT_MIN), static_cast<double>(INT_MIN)},
        {"float 30.7", [](KeyValueStore& s, const std::string& k) { s.setFloatForKey(k, 30.7f); }, ValueType::Float, 30,
         30.7f, static_cast<double>(30.7f)},
        {"float -30.7", [](KeyValueStore& s, const std::string& k) { s.setFloatForKey(k, -30.7f); }, ValueType::Float,
         -30, -30.7f, static_cast<double>(-30.7f)},
        {"float -1", [](KeyValueStore& s, const std::string& k) { s.setFloatForKey(k, -1.0f); }, ValueType::Float, -1,
         -1.0f, -1.0},
        {"float 0.99", [](KeyValueStore& s, const std::string& k) { s.setFloatForKey(k, 0.99f); }, ValueType::Float, 0,
         0.99f, static_cast<double>(0.99f)},
        {"double 0.1", [](KeyValueStore& s, const std::string& k) { s.setDoubleForKey(k, 0.1); }, ValueType::Double, 0,
         0.1f, 0.1},
        {"double -2.9", [](KeyValueStore& s, const std::string& k) { s.setDoubleForKey(k, -2.9); }, ValueType::Double, -2,
         -2.9f, -2.9},
        {"double seconds", [](KeyValueStore& s, const std::string& k) { s.setDoubleForKey(k, 1735689600.0); },
         ValueType::Double, 1735689600, 1735689600.0f, 1735689600.0},
        {"double 1e300", [](KeyValueStore& s, const std::string& k) { s.setDoubleForKey(k, 1e300); }, ValueType::Double,
         INT_MAX, HUGE_VALF, 1e300},
        {"double -1e300", [](KeyValueStore& s, const std::string& k) { s.setDoubleForKey(k, -1e300); }, ValueType::Double,
         INT_MIN, -HUGE_VALF, -1e300},
    };
    for (const Case& c : cases) {
        // Each case gets a key of its own, so they share one store and the number of entries after
        // reopening must equal the number of cases.
        const std::string key = std::string("key ") + c.what;
        c.write(store, key);
        EXPECT_EQ(store.getIntegerForKey(key, 12345), c.asInt) << c.what;
        EXPECT_EQ(store.getFloatForKey(key, 12345.f), c.asFloat) << c.what;
        EXPECT_EQ(store.getDoubleForKey(key, 12345.0), c.asDouble) << c.what;
    }
    // The same answers after the values went through the file.
    ASSERT_TRUE(store.flush());
    reopen();
    auto entries = store.entries();
    ASSERT_EQ(entries.size(), std::size(cases));
    for (const Case& c : cases) {
        const std::string key = std::string("key ") + c.what;
        EXPECT_EQ(store.getIntegerForKey(key, 12345), c.asInt) << c.what;
        EXPECT_EQ(store.getFloatForKey(key, 12345.f), c.asFloat) << c.what;
        EXPECT_EQ(store.getDoubleForKey(key, 12345.0), c.asDouble) << c.what;
        // Entries come back ordered by key, not in table order, so each case is looked up by name.
        // The type must survive the file too: int 7 and a double 7.0 would answer the getters
        // alike.
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.key == key; });
        ASSERT_NE(it, entries.end()) << c.what;
        EXPECT_EQ(it->type, c.type) << c.what;
    }
}

TEST_F(KeyValueStoreTest, NotANumberIsRefusedAndKeepsTheOldValue) {
    store.setDoubleForKey("SystemTime", 10.0);
    // Capture starts after the valid write, so the two counted messages belong to the two refused
    // ones. A refusal leaves the stored 10.0 in place and creates no entry for a key that had
    // none.
    test::LogCapture logs;
    store.setDoubleForKey("SystemTime", std::nan(""));
    store.setFloatForKey("MyLevel1Star", std::nanf(""));
    EXPECT_EQ(logs.count("not a number"), 2u);
    EXPECT_EQ(store.getDoubleForKey("SystemTime"), 10.0);
    EXPECT_FALSE(store.hasKey("MyLevel1Star"));
}

TEST_F(KeyValueStoreTest, EntriesListKeysInOrderWithTheirWrittenType) {
    store.setFloatForKey("b", 30.7f);
    store.setIntegerForKey("a", 3);
    store.setDoubleForKey("c", 0.1);
    store.setIntegerForKey("d", 1);
    store.setDoubleForKey("d", 2.5);  // rewriting a key takes the new type
    // Removing "a" and adding it again makes it the newest key, yet it must still be listed first:
    // the order comes from the key and not from the time of insertion.
    store.removeKey("a");
    store.setIntegerForKey("a", -4);
    std::vector<std::string> described;
    for (const auto& e : store.entries()) described.push_back(e.key + "=" + e.describe());
    // The float must print as 30.7 and not as the digits of its widened value, 30.7000008 or so.
    // "d" shows the double that replaced its int.
    EXPECT_EQ(described, (std::vector<std::string>{"a=int -4", "b=float 30.7", "c=double 0.1", "d=double 2.5"}));
    store.removeKey("b");
    EXPECT_FALSE(store.hasKey("b"));
    EXPECT_EQ(store.entries().size(), 3u);
}

TEST_F(KeyValueStoreTest, FlushedValuesSurviveReopenUnflushedOnesDoNot) {
    store.setIntegerForKey("heartNumName", 4);
    store.setDoubleForKey("SystemTime", 1735689600.0);
    ASSERT_TRUE(store.flush());
    store.setIntegerForKey("heartNumName", 3);  // after the flush: lost on close
    store.setFloatForKey("MyLevel2Star", 2.0f);
    EXPECT_EQ(store.getIntegerForKey("heartNumName"), 3);  // pending writes are readable
    // Closing does not flush. The 3 that was readable a moment ago is discarded, and the reopened
    // store answers with the flushed 4.
    store.close();
    EXPECT_FALSE(store.isOpen());
    reopen();
    EXPECT_EQ(store.getIntegerForKey("heartNumName"), 4);
    EXPECT_EQ(store.getDoubleForKey("SystemTime"), 1735689600.0);
    EXPECT_FALSE(store.hasKey("MyLevel2Star"));
}

// A system backup copies the store's file and may leave its log out: after a
// checkpoint the file alone holds every flushed value.
TEST_F(KeyValueStoreTest, ACheckpointPutsEveryFlushedValueIntoTheFileItself) {
    store.setIntegerForKey("heartNumName", 4);
    store.setFloatForKey("MyLevel7Star", 66.5f);
    ASSERT_TRUE(store.flush());
    // Without this check the test could pass on a store that writes straight into its file, where
    // a checkpoint would have nothing to move.
    ASSERT_GT(fs::file_size(path + "-wal"), 0u) << "the flushed values should sit in the log first";

    store.setIntegerForKey("cornNumName", 900);
    {
        test::LogCapture logs;
        // A checkpoint can move only committed data, so it refuses while a write is pending
        // instead of reporting a file that lacks it. The refusal must leave that write queued, as
        // the count of 1 below confirms.
        EXPECT_FALSE(store.checkpoint()) << "writes not flushed yet";
        EXPECT_EQ(logs.count("1 writes are not flushed yet"), 1u);
    }
    EXPECT_EQ(store.pendingWrites(), 1u);
    ASSERT_TRUE(store.flush());
    ASSERT_TRUE(store.checkpoint());
    // The log is cut to zero length, not merely copied, so nothing flushed so far depends on it.
    EXPECT_EQ(fs::file_size(path + "-wal"), 0u);

    // The store goes on writing after it.
    store.setIntegerForKey("diamondNumName", 31);
    ASSERT_TRUE(store.flush());

    // SQLite looks for a log under the database's own name. The copy has a new name and no log
    // beside it, so the restored store sees the main file alone.
    const std::string copy = dir.file("backup.sqlite");
    writeBytes(copy, readBytes(path));  // the file only, as a backup takes it
    store.setIntegerForKey("diamondNumName", 32);  // after the copy: not in it
    KeyValueStore restored;
    ASSERT_TRUE(restored.open(copy));
    EXPECT_EQ(restored.getIntegerForKey("heartNumName"), 4);
    EXPECT_EQ(restored.getFloatForKey("MyLevel7Star"), 66.5f);
    EXPECT_EQ(restored.getIntegerForKey("cornNumName"), 900);
    EXPECT_EQ(restored.getIntegerForKey("diamondNumName", -1), -1) << "written after the checkpoint, still in the log";
}

TEST_F(KeyValueStoreTest, DestroyingWithoutFlushLosesOnlyThePendingWrites) {
    // The fixture's store lets go of the file first, so the inner store is the only one on it when
    // its destructor runs with one write still pending.
    store.close();
    {
        KeyValueStore other;
        ASSERT_TRUE(other.open(path));
        other.setIntegerForKey("kept", 1);
        ASSERT_TRUE(other.flush());
        other.setIntegerForKey("pending", 2);
    }
    reopen();
    EXPECT_EQ(store.getIntegerForKey("kept"), 1);
    EXPECT_FALSE(store.hasKey("pending"));
}

TEST_F(KeyValueStoreTest, KeyNamesAreStoredVerbatim) {
    // Names that would break if a key were pasted into SQL, taken as a placeholder or format
    // string, or cut at a NUL. The explicit length 10 keeps the bytes after the NUL. The literal
    // is split before "f" because f is a hex digit and would otherwise extend the escape.
    const std::vector<std::string> keys = {
        "plain",
        "it's",
        "say \"hi\"",
        "'; DROP TABLE kv; --",
        "\") OR 1=1; --",
        "?1",
        "%s%n",
        std::string("nul\0inside", 10),
        "",
        "pr\xc3\xa9" "f\xc3\xa9rence \xe2\x98\x85",
        std::string(5000, 'k'),
    };
    // Values run 1, 11, 21 and so on, so a mix-up between two keys shows, and none equals the
    // default -1.
    for (size_t i = 0; i < keys.size(); ++i) store.setIntegerForKey(keys[i], static_cast<int>(i) * 10 + 1);
    ASSERT_TRUE(store.flush());
    reopen();
    std::vector<std::string> listed;
    for (const auto& e : store.entries()) listed.push_back(e.key);
    std::vector<std::string> sorted = keys;
    // std::string compares bytes as unsigned, so the accented key sorts after one that continues
    // in ASCII at the same place. The store has to list its keys in that same byte order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store.getIntegerForKey(keys[i], -1), static_cast<int>(i) * 10 + 1) << i;
    EXPECT_FALSE(store.hasKey("nul"));  // the part before the NUL is another key
}

TEST_F(KeyValueStoreTest, ClosedStoreGivesDefaultsAndDropsWrites) {
    store.close();
    test::LogCapture logs;
    // A write to a closed store is not queued for a later open: the read below gives the default
    // 7, not 1, and the loss is logged once.
    store.setIntegerForKey("x", 1);
    EXPECT_EQ(store.getIntegerForKey("x", 7), 7);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(logs.count("dropped"), 1u);
}

// ---- damaged and unusable files ---------------------------------------------

// Builds a real store with enough keys to span many pages.
void makeLargeStore(const std::string& path) {
    // The store is closed when this function returns. Closing the last connection makes SQLite
    // fold its log into the main file, so callers can cut or patch that file and know that it
    // holds the keys.
    KeyValueStore s;
    ASSERT_TRUE(s.open(path));
    // The fixed part of the name is 30 characters, so the keys alone take 90,000 bytes, more than
    // twenty pages of 4096. Cutting the file in half or hitting its fourth page therefore strikes
    // real data.
    for (int i = 0; i < 3000; ++i) s.setIntegerForKey("a fairly long key name number " + std::to_string(i), i);
    ASSERT_TRUE(s.flush());
}

// Builds a valid SQLite file without the store's own table. It has to be rejected for what it
// contains, since its format is in order.
void makeForeignDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(KeyValueStoreTest, DamagedFilesAreMovedAsideAndReplacedByAFreshStore) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // The cases fail at different depths: no SQLite header, a partial header, missing or broken
    // pages behind a good header, and a readable database with the wrong schema or none. A check
    // of the header alone would let the later ones through.
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& p) {
             std::string junk;
             // A fixed pattern starting 7, 138, 13, so each run writes the same bytes and they
             // never begin with SQLite's header text.
             for (int i = 0; i < 8192; ++i) junk.push_back(static_cast<char>((i * 131 + 7) & 0xff));
             writeBytes(p, junk);
         }},
        {"text file", [](const std::string& p) { writeBytes(p, "heartNumName=5\nVoiceKey=1\n"); }},
        {"truncated database",
         [](const std::string& p) {
             makeLargeStore(p);
             // The header survives and still states the full page count, so the file claims more
             // pages than it has.
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
        {"database cut inside its header",
         [](const std::string& p) {
             makeLargeStore(p);
             // SQLite's header is 100 bytes long, so 60 bytes leave its opening text intact but
             // not the fields behind it.
             fs::resize_file(p, 60);
         }},
        {"damaged page",
         [](const std::string& p) {
             makeLargeStore(p);
             std::string bytes = readBytes(p);
             // With 4096-byte pages, offset 12288 is the start of the fourth page. Overwriting 200
             // bytes destroys that page's header and leaves the file header and the first page
             // intact.
             for (size_t i = 4096 * 3; i < 4096 * 3 + 200 && i < bytes.size(); ++i) bytes[i] = '\x5a';
             writeBytes(p, bytes);
         }},
        {"another program's database", [](const std::string& p) { makeForeignDatabase(p); }},
        {"schema page that reads as empty",
         [](const std::string& p) {
             makeLargeStore(p);
             // The first page begins with the 100-byte file header, so its own page header starts
             // at offset 100. The two-byte cell count lies 3 bytes into that, at 103 and 104.
             std::string bytes = readBytes(p);
             bytes[103] = bytes[104] = '\0';  // the schema page's cell count: no table at all
             writeBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir caseDir;
        const std::string file = caseDir.file("store.sqlite");
        c.make(file);
        // Taken before the open, which moves the file away. It is compared later with the moved
        // copy to show that not a byte was changed on the way.
        const std::string original = readBytes(file);

        test::LogCapture logs;
        KeyValueStore s;
        // Opening succeeds although the old content was unusable, because a new store on disk
        // takes its place. False is kept for the case where only memory is left.
        EXPECT_TRUE(s.open(file));
        EXPECT_FALSE(s.isInMemory());
        EXPECT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count("moved it to"), 1u);
        // SQLite's integrity reports can run over several lines, and a message that quotes one
        // must still be a single line.
        for (const std::string& l : logs.lines()) EXPECT_EQ(l.find('\n'), std::string::npos) << l;

        auto aside = movedAside(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), original);  // kept as it was, for inspection

        EXPECT_TRUE(s.entries().empty());
        s.setIntegerForKey("heartNumName", 5);
        ASSERT_TRUE(s.flush());
        // Opening a second time shows that the fresh store passes the checks that rejected the old
        // file. The log count below must still be 1.
        ASSERT_TRUE(s.open(file));
        EXPECT_EQ(s.getIntegerForKey("heartNumName"), 5);
        EXPECT_EQ(logs.lines().size(), 1u);
    }
}

// The key index is a copy of what the key table holds: when it is damaged
// (stored keys would read as absent) it is built again and nothing is lost.
TEST_F(KeyValueStoreTest, ADamagedKeyIndexIsBuiltAgainFromTheKeys) {
    for (int level = 1; level <= 20; ++level) store.setIntegerForKey("MyLevel" + std::to_string(level) + "Star", level);
    ASSERT_TRUE(store.flush());
    store.close();
    int root = 0, pageSize = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        // SQLite gives this name to the index it makes by itself for a unique or primary key
        // column of table kv. Its root page tells where the index starts in the file.
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_kv_1'", -1, &s,
                           nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        root = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        pageSize = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // Page 1 holds the schema, so an index root must come later. This also catches a 0 before it
    // is used to compute an offset.
    ASSERT_GT(root, 1);
    std::string bytes = readBytes(path);
    // Pages are numbered from 1, so a root of 3 with 4096-byte pages starts at (3 - 1) * 4096 =
    // 8192. Only page 1 has the file header in front, so no 100 is added here.
    const size_t header = static_cast<size_t>(root - 1) * static_cast<size_t>(pageSize);
    ASSERT_EQ(bytes[header], '\x0a') << "a leaf of an index";
    bytes[header + 3] = bytes[header + 4] = '\0';  // the index leaf now holds no key at all
    writeBytes(path, bytes);

    test::LogCapture logs;
    reopen();
    EXPECT_EQ(logs.count("key index was damaged"), 1u);
    EXPECT_EQ(logs.lines().size(), 1u);
    // The damage is repaired in place. The key table itself was intact, so moving the store aside
    // would have thrown away twenty good values.
    EXPECT_TRUE(movedAside(path).empty());
    for (int level = 1; level <= 20; ++level)
        EXPECT_EQ(store.getIntegerForKey("MyLevel" + std::to_string(level) + "Star", -1), level) << level;
}

TEST_F(KeyValueStoreTest, EarlierCorruptCopiesAreNeverOverwritten) {
    store.close();
    for (int round = 0; round < 3; ++round) {
        // The number makes each broken file different. The rounds follow each other at once, so
        // the moved copies need names that differ even when they are made at nearly the same
        // moment.
        writeBytes(path, "broken store number " + std::to_string(round) + std::string(600, '!'));
        test::LogCapture logs;
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(logs.count("moved it to"), 1u);
        store.close();
    }
    auto aside = movedAside(path);
    ASSERT_EQ(aside.size(), 3u);
    std::set<std::string> contents;
    // "broken store number 0" is 21 characters long, so the cut drops the filler and keeps the
    // number that tells the rounds apart.
    for (const auto& f : aside) contents.insert(readBytes(f).substr(0, 21));
    EXPECT_EQ(contents, (std::set<std::string>{"broken store number 0", "broken store number 1", "broken store number 2"}));
}

TEST_F(KeyValueStoreTest, AnEmptyFileBecomesAFreshStoreWithoutComplaint) {
    store.close();
    writeBytes(path, "");
    test::LogCapture logs;
    // SQLite treats a file of zero bytes as a new database, so there is nothing to rescue: no log
    // line and no moved copy.
    ASSERT_TRUE(store.open(path));
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(movedAside(path).empty());
    store.setIntegerForKey("x", 1);
    EXPECT_TRUE(store.flush());
}

TEST_F(KeyValueStoreTest, FileDamagedWhileOpenIsMovedAsideByTheNextOpen) {
    store.setIntegerForKey("x", 1);
    ASSERT_TRUE(store.flush());
    reopen();  // the values now live in the file itself, not only in its log
    EXPECT_EQ(store.getIntegerForKey("x"), 1);
    // Another hand overwrites the file while the game holds it. The log keeps
    // serving what was written since; the damage shows when the file is read
    // again, at the latest when it is next opened.
    writeBytes(path, std::string(4096, '#'));
    test::LogCapture logs;
    store.setIntegerForKey("y", 2);
    // The result is ignored on purpose: the flush may still succeed through the log or may already
    // meet the damage. Either way the store must not fall back to memory, and the file must have
    // been moved exactly once by the end of the next open.
    store.flush();
    EXPECT_FALSE(store.isInMemory());
    reopen();
    EXPECT_EQ(logs.count("moved it to"), 1u);
    EXPECT_EQ(movedAside(path).size(), 1u);
    EXPECT_FALSE(store.isInMemory());
    store.setIntegerForKey("z", 3);
    ASSERT_TRUE(store.flush());
    reopen();
    EXPECT_EQ(store.getIntegerForKey("z"), 3);
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(KeyValueStoreTest, UnopenablePlacesFallBackToMemory) {
    store.close();
    writeBytes(dir.file("plainfile"), "x");
    fs::create_directory(dir.file("adirectory"));
    // Three ways a path can fail: a plain file used as a directory, parent directories that do not
    // exist, and a directory where the file should be.
    for (const std::string& place : {dir.file("plainfile") + "/store.sqlite", dir.file("missing/dir/store.sqlite"),
                                     dir.file("adirectory")}) {
        SCOPED_TRACE(place);
        test::LogCapture logs;
        KeyValueStore s;
        // False means that nothing will be kept, not that the store is unusable: it is open, works
        // in memory and reports an empty path.
        EXPECT_FALSE(s.open(place));
        EXPECT_TRUE(s.isOpen());
        EXPECT_TRUE(s.isInMemory());
        EXPECT_EQ(s.path(), "");
        EXPECT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count("in memory"), 1u);
        // The game keeps running on the in-memory store, and no flush claims a value kept.
        s.setFloatForKey("MyLevel1Star", 3.0f);
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(s.getFloatForKey("MyLevel1Star"), 3.0f);
    }
    // Whatever blocked the path is left alone. Unlike a damaged store, it is not moved aside.
    EXPECT_TRUE(fs::is_directory(dir.file("adirectory")));
    EXPECT_EQ(readBytes(dir.file("plainfile")), "x");
}

// ---- a file that cannot be written ------------------------------------------------

// A player's store: a wallet and a passed level.
void storeWithProgress(const std::string& path) {
    // The values 135 and 40 are what later tests expect to read back. The store closes on return,
    // so the main file is complete when a test copies or patches it.
    KeyValueStore s;
    ASSERT_TRUE(s.open(path));
    s.setIntegerForKey("diamondNumName", 135);
    s.setFloatForKey("MyLevel3Star", 40.0f);
    ASSERT_TRUE(s.flush());
}

TEST_F(KeyValueStoreTest, AFullDiskAtStartShowsTheStoredValuesAndSavesTheChangesOnceThereIsRoom) {
    store.close();
    storeWithProgress(path);
    const std::string before = readBytes(path);
    {
        // Set up before the open, so the very first attempt to write fails and the stored values
        // have to be shown from a copy in memory.
        FullDisk full;
        test::LogCapture logs;
        KeyValueStore s;
        EXPECT_FALSE(s.open(path));
        EXPECT_TRUE(s.isInMemory());
        EXPECT_EQ(s.getIntegerForKey("diamondNumName"), 135) << "the player is not made new";
        EXPECT_EQ(s.getFloatForKey("MyLevel3Star"), 40.0f);
        s.setIntegerForKey("diamondNumName", 123);
        // A removal has to be remembered like a write. If only new values were carried over, this
        // level would be back after the retry.
        s.removeKey("MyLevel3Star");
        EXPECT_FALSE(s.flush()) << "nothing reached the file";
        EXPECT_FALSE(s.retryWriting());
        EXPECT_EQ(s.getIntegerForKey("diamondNumName"), 123);
        EXPECT_EQ(logs.lines().size(), 1u) << "one line, however often the file is tried";
        EXPECT_EQ(logs.count("cannot write"), 1u);
        EXPECT_EQ(readBytes(path), before);

        full.lift();
        // No flush follows, so the retry itself must commit the waiting changes. The reopened
        // store below then finds 123 and no star.
        EXPECT_TRUE(s.retryWriting());
        EXPECT_FALSE(s.isInMemory());
        EXPECT_EQ(logs.count("can be written again"), 1u);
    }
    reopen();
    EXPECT_EQ(store.getIntegerForKey("diamondNumName"), 123);
    EXPECT_FALSE(store.hasKey("MyLevel3Star"));
}

TEST_F(KeyValueStoreTest, ChangesWaitingInMemoryAreDroppedWhenTheFileMovedMeanwhile) {
    store.close();
    storeWithProgress(path);
    FullDisk full;
    KeyValueStore s;
    EXPECT_FALSE(s.open(path));
    s.setIntegerForKey("diamondNumName", 123);
    EXPECT_FALSE(s.flush());
    full.lift();
    {
        KeyValueStore other;  // another start of the game, which could write
        // This store changes the file after s took its copy, so the 123 waiting in s is based on a
        // state that no longer exists.
        ASSERT_TRUE(other.open(path));
        other.setIntegerForKey("diamondNumName", 200);
        ASSERT_TRUE(other.flush());
    }
    test::LogCapture logs;
    // True means only that the file can be written again. The waiting change is lost all the same,
    // and the log line is what tells of it.
    EXPECT_TRUE(s.retryWriting());
    EXPECT_EQ(logs.count("dropped"), 1u);
    EXPECT_EQ(s.getIntegerForKey("diamondNumName"), 200) << "what is on disk wins";
    s.close();
    reopen();
    EXPECT_EQ(store.getIntegerForKey("diamondNumName"), 200);
    EXPECT_EQ(store.getFloatForKey("MyLevel3Star"), 40.0f);
}

TEST_F(KeyValueStoreTest, ADiskThatFillsUpDuringPlayKeepsEveryWriteAndSavesThemOnceThereIsRoom) {
    store.setIntegerForKey("heartNumName", 5);
    ASSERT_TRUE(store.flush());
    {
        FullDisk full;
        test::LogCapture logs;
        store.setIntegerForKey("heartNumName", 4);
        // Here the store was already writing to its file when the disk filled. The failed commit
        // has to switch it to memory without losing the new 4 or the values written before it.
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(store.isInMemory());
        EXPECT_EQ(store.getIntegerForKey("heartNumName"), 4) << "the failed commit took nothing back";
        for (int i = 0; i < 40; ++i) {
            store.setIntegerForKey("value " + std::to_string(i), i);
            EXPECT_FALSE(store.flush());
        }
        EXPECT_EQ(logs.lines().size(), 1u) << "not a line per flush";
        full.lift();
        EXPECT_TRUE(store.retryWriting());
    }
    reopen();
    EXPECT_EQ(store.getIntegerForKey("heartNumName"), 4);
    // The first of these values is a stored 0, so the default -1 is needed to tell it from a
    // missing key.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(store.getIntegerForKey("value " + std::to_string(i), -1), i);
}

// A file format newer than ours says so in its header: it can be read, not written.
// The copy in memory takes its keys, not its header, and takes writes (found by fuzz_store).
TEST_F(KeyValueStoreTest, AFileWhoseHeaderForbidsWritingIsShownAndItsCopyTakesWrites) {
    store.close();
    storeWithProgress(path);
    std::string bytes = readBytes(path);
    bytes[18] = '\x18';  // the format's write version: above 2, SQLite writes nothing
    writeBytes(path, bytes);
    test::LogCapture logs;
    KeyValueStore s;
    EXPECT_FALSE(s.open(path));
    EXPECT_EQ(s.getIntegerForKey("diamondNumName"), 135);
    s.setIntegerForKey("fuzz written", 7);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.getIntegerForKey("fuzz written"), 7);
    EXPECT_EQ(logs.lines().size(), 1u);
    // The file must stay byte for byte as it was. A format that cannot be written is not damage,
    // so it is neither moved aside nor rewritten.
    EXPECT_EQ(readBytes(path), bytes);
}

TEST(KeyValueStoreReadOnly, AReadOnlyDirectoryShowsTheStoredValues) {
    struct Case {
        const char* what;
        bool writerKilled;  // the newest values are only in the log the writer left
    };
    for (const Case c : {Case{"closed cleanly", false}, Case{"its writer killed", true}}) {
        SCOPED_TRACE(c.what);
        // Each round has its own directory, so the log left by a killed writer cannot reach the
        // other case.
        test::TempDir d;
        ::chmod(d.path().c_str(), 0755);
        const std::string file = d.file("store.sqlite");
        if (c.writerKilled) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            // The child leaves through _exit, which runs no destructors, so the writer never
            // closes and its log stays on disk. Codes 2 and 3 tell a failed open from a failed
            // flush.
            if (pid == 0) {
                KeyValueStore writer;
                if (!writer.open(file)) ::_exit(2);
                writer.setIntegerForKey("diamondNumName", 135);
                writer.setFloatForKey("MyLevel3Star", 40.0f);
                ::_exit(writer.flush() ? 0 : 3);  // no close: the log stays
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            ASSERT_GT(fs::file_size(file + "-wal"), 0u);
        } else {
            storeWithProgress(file);
            // A clean close removes the log, so in this case the values can come only from the
            // main file.
            ASSERT_FALSE(fs::exists(file + "-wal"));
        }
        const std::string before = readBytes(file);
        ::chmod(d.path().c_str(), 0555);
        // Mode 0555 does not stop root from creating files, so the store is opened by a helper
        // meant to run without such rights. The findings come back as one string, which the test
        // compares as a whole.
        const std::string seen = test::inChildWithoutPrivileges([&] {
            std::vector<std::string> lines;
            engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
            KeyValueStore s;
            const bool opened = s.open(file);
            const int diamonds = s.getIntegerForKey("diamondNumName", -1);
            const float star = s.getFloatForKey("MyLevel3Star", -1.0f);
            s.setIntegerForKey("diamondNumName", 1);
            const bool flushed = s.flush();
            return std::to_string(opened) + " " + std::to_string(s.isInMemory()) + " " + std::to_string(diamonds) +
                   " " + std::to_string(static_cast<int>(star)) + " " + std::to_string(flushed) + " " +
                   std::to_string(lines.size());
        });
        ::chmod(d.path().c_str(), 0755);
        EXPECT_EQ(seen, "0 1 135 40 0 1") << "opened, in memory, diamonds, star, flushed, log lines";
        EXPECT_EQ(readBytes(file), before);
    }
}

// ---- crash safety -------------------------------------------------------------

// One pipe message per completed flush. A whole pipe buffer holds only a few of
// them, so the writer can never be far ahead of what the parent has read.
struct FlushReport {
    // Four bytes of count and 4092 of padding make a report of 4096 bytes. A pipe buffer of 65,536
    // bytes, for example, holds 16 of them.
    int32_t flushed;
    char padding[4096 - sizeof(int32_t)];
};

// A read from a pipe may return only part of a report, so this loops until it is complete and
// repeats a read that a signal interrupted. End of file gives false even after a partial report,
// so a half-sent count is never used.
bool readReport(int fd, FlushReport& report) {
    size_t got = 0;
    char* p = reinterpret_cast<char*>(&report);
    while (got < sizeof report) {
        ssize_t n = ::read(fd, p + got, sizeof report - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST_F(KeyValueStoreTest, KilledWriterLeavesEveryFlushedValueReadable) {
    constexpr int kValues = 1000;
    // The gap between 300 and 1000 is far wider than what the pipe can buffer, so the writer is
    // still at work when the kill arrives.
    constexpr int kKillAfter = 300;
    // An SQLite connection must not be carried across a fork, so the fixture's store is closed
    // before the child is made.
    store.close();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        KeyValueStore writer;
        if (!writer.open(path)) ::_exit(2);
        FlushReport report{};
        for (int i = 0; i < kValues; ++i) {
            // Both keys go into the same flush, so "count" always states how many values were
            // committed with it. That link is what the checks after the kill rest on.
            writer.setIntegerForKey("value " + std::to_string(i), i * 7 + 1);
            writer.setIntegerForKey("count", i + 1);
            if (!writer.flush()) ::_exit(3);
            // Reported only after the flush has returned true, so a number the parent reads stands
            // for values already committed.
            report.flushed = i + 1;
            if (::write(fds[1], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) ::_exit(4);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has just closed its own copy of the write end. If it stayed open, the loop that
    // drains the pipe would never see end of file after the child's death and would wait forever.
    FlushReport report{};
    int reported = 0;
    while (reported < kKillAfter && readReport(fds[0], report)) reported = report.flushed;
    ::kill(pid, SIGKILL);
    // Reports already in the pipe are flushes that completed before the kill.
    while (readReport(fds[0], report)) reported = report.flushed;
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A writer that ended by itself, through an error code or by finishing, would prove nothing
    // about being killed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_GE(reported, kKillAfter);
    ASSERT_LT(reported, kValues);  // the kill landed mid-run

    test::LogCapture logs;
    reopen();
    EXPECT_EQ(logs.count("unreadable"), 0u);
    const int count = store.getIntegerForKey("count", -1);
    EXPECT_GE(count, reported);  // a commit may finish just before its report was sent
    int wrong = 0;
    // Adds one for each value that is missing or wrong: value 3, for example, must be 3 * 7 + 1 =
    // 22. One total replaces hundreds of separate failures.
    for (int i = 0; i < count; ++i) wrong += store.getIntegerForKey("value " + std::to_string(i), -1) != i * 7 + 1;
    EXPECT_EQ(wrong, 0);
    // Each flush was atomic: no value beyond the committed count.
    EXPECT_FALSE(store.hasKey("value " + std::to_string(count)));
    // The extra one is the "count" key itself: 300 committed values make 301 entries.
    EXPECT_EQ(store.entries().size(), static_cast<size_t>(count) + 1);
}

// ---- the shared store -----------------------------------------------------------

class SharedStoreTest : public ::testing::Test {
protected:
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the shared directory is set again
        // while both temporary directories still exist.
        KeyValueStore::setSharedDirectory("");
    }
    test::TempDir first, second;
};

TEST_F(SharedStoreTest, OpensLazilyInItsDirectoryAndCanBePointedElsewhere) {
    KeyValueStore::setSharedDirectory(first.path());
    // Neither setting the directory nor calling shared() opens anything. The first write below
    // does, and only then does the file exist.
    EXPECT_FALSE(KeyValueStore::shared().isOpen());
    EXPECT_EQ(KeyValueStore::defaultPath(), first.file(KeyValueStore::kDefaultFileName));

    KeyValueStore::shared().setIntegerForKey("VoiceKey", 1);
    ASSERT_TRUE(KeyValueStore::shared().flush());
    EXPECT_EQ(KeyValueStore::shared().path(), first.file(KeyValueStore::kDefaultFileName));
    EXPECT_TRUE(fs::exists(first.file(KeyValueStore::kDefaultFileName)));

    KeyValueStore::setSharedDirectory(second.path());
    // The second directory has its own file, so the key is absent there. Going back to the first
    // finds the 1 again because it was flushed before the switch.
    EXPECT_EQ(KeyValueStore::shared().getIntegerForKey("VoiceKey", -1), -1);
    EXPECT_EQ(KeyValueStore::shared().path(), second.file(KeyValueStore::kDefaultFileName));

    KeyValueStore::setSharedDirectory(first.path());
    EXPECT_EQ(KeyValueStore::shared().getIntegerForKey("VoiceKey", -1), 1);
    KeyValueStore::shared().close();
}

TEST_F(SharedStoreTest, ProcessExitWithPendingWritesIsClean) {
    KeyValueStore::shared().close();  // nothing open is carried into the child
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        KeyValueStore::setSharedDirectory(first.path());
        KeyValueStore::shared().setIntegerForKey("kept", 1);
        if (!KeyValueStore::shared().flush()) ::_exit(3);
        KeyValueStore::shared().setIntegerForKey("pending", 2);
        // Unlike _exit elsewhere in these tests, std::exit runs static destructors. The shared
        // store is then torn down with a write pending, and the exit code must still be 0.
        std::exit(0);  // static destructors run with the store still open
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    KeyValueStore reader;
    ASSERT_TRUE(reader.open(first.file(KeyValueStore::kDefaultFileName)));
    EXPECT_EQ(reader.getIntegerForKey("kept"), 1);
    EXPECT_FALSE(reader.hasKey("pending"));
}

TEST_F(SharedStoreTest, DefaultDirectoryIsTheWritablePath) {
    // The writable path belongs to a process-wide instance, so it is set again at the end of the
    // test. Otherwise later tests would inherit a path inside this temporary directory.
    engine::FileUtils::instance().setWritablePath(first.path());
    KeyValueStore::setSharedDirectory("");
    EXPECT_EQ(KeyValueStore::defaultPath(), first.path() + "/" + KeyValueStore::kDefaultFileName);
    engine::FileUtils::instance().setWritablePath("");
}

}  // namespace

namespace {

// A watched replay plays against a store of its own: while it stands in, the
// player's store is neither read nor written, and it is the same store after.
TEST_F(KeyValueStoreTest, AStandInTakesEveryReadAndWriteAndThePlayersStoreStaysAsItWas) {
    test::TempDir home;
    KeyValueStore::setSharedDirectory(home.path());
    KeyValueStore::shared().setIntegerForKey("cornNumName", 500);
    ASSERT_TRUE(KeyValueStore::shared().flush());
    KeyValueStore replay;
    // ":memory:" is SQLite's name for a database without a file. Asking for it succeeds and its
    // flush returns true, unlike the fallback to memory after a failed open.
    ASSERT_TRUE(replay.open(":memory:"));
    replay.setIntegerForKey("cornNumName", 7);
    KeyValueStore::setStandIn(&replay);
    EXPECT_EQ(&KeyValueStore::shared(), &replay);
    EXPECT_EQ(KeyValueStore::shared().getIntegerForKey("cornNumName"), 7);
    KeyValueStore::shared().setIntegerForKey("cornNumName", 7 + 15);  // the replay's win
    KeyValueStore::shared().setFloatForKey("MyLevel3Star", 90.f);
    EXPECT_TRUE(KeyValueStore::shared().flush());
    KeyValueStore::setStandIn(nullptr);
    EXPECT_EQ(KeyValueStore::shared().getIntegerForKey("cornNumName"), 500);
    EXPECT_FALSE(KeyValueStore::shared().hasKey("MyLevel3Star"));
    // And on disk.
    KeyValueStore again;
    // A second connection reads the file while the shared store still has it open, so it sees what
    // was committed and not what that store holds in memory.
    ASSERT_TRUE(again.open(KeyValueStore::defaultPath()));
    EXPECT_EQ(again.getIntegerForKey("cornNumName"), 500);
    EXPECT_FALSE(again.hasKey("MyLevel3Star"));
    // home is a local of this test, so the shared store is directed elsewhere before the directory
    // object is destroyed.
    KeyValueStore::setSharedDirectory("");
}

}  // namespace
