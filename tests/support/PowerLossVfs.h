#pragma once
// An SQLite file system held in memory that knows what a power cut keeps.
//
// Every file has what the process sees and what the disk holds: a write or a
// truncation reaches the disk only when the file is synced, and a file's name
// (its creation or deletion) only when the directory is synced. The directory is
// synced the way the usual unix file system layer does it: when a journal or a
// log that was just created is synced for the first time, and when a file is
// deleted with the directory-sync flag.
//
// Mutating operations (open with creation, write, truncate, sync, delete) are
// counted. Armed with a crash point n, the n-th operation does not happen and the
// power is off from then on: every later mutating operation fails with an I/O
// error, as the process would never get to make it. powerCycle() then brings the
// machine back: each file as it was at its last sync (or, with keepSomeUnsynced,
// with some of the writes made after it as well: disks write what they like
// before a cut), the directory as at its last sync, the shared memory gone.
//
// One instance at a time; it registers itself as the default file system while
// it lives. Locks always succeed: one process, one connection at a time.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace test {

class PowerLossVfs {
public:
    PowerLossVfs() {
        m_real = sqlite3_vfs_find(nullptr);
        std::memset(&m_vfs, 0, sizeof m_vfs);
        m_vfs.iVersion = 2;
        m_vfs.szOsFile = sizeof(File);
        m_vfs.mxPathname = 512;
        m_vfs.zName = "powerloss";
        m_vfs.pAppData = this;
        m_vfs.xOpen = &PowerLossVfs::xOpen;
        m_vfs.xDelete = &PowerLossVfs::xDelete;
        m_vfs.xAccess = &PowerLossVfs::xAccess;
        m_vfs.xFullPathname = &PowerLossVfs::xFullPathname;
        m_vfs.xRandomness = [](sqlite3_vfs* v, int n, char* out) { return self(v).m_real->xRandomness(self(v).m_real, n, out); };
        m_vfs.xSleep = [](sqlite3_vfs* v, int us) { return self(v).m_real->xSleep(self(v).m_real, us); };
        m_vfs.xCurrentTime = [](sqlite3_vfs* v, double* t) { return self(v).m_real->xCurrentTime(self(v).m_real, t); };
        m_vfs.xGetLastError = [](sqlite3_vfs*, int, char*) { return 0; };
        m_vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
            return self(v).m_real->xCurrentTimeInt64(self(v).m_real, t);
        };
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~PowerLossVfs() { sqlite3_vfs_unregister(&m_vfs); }
    PowerLossVfs(const PowerLossVfs&) = delete;
    PowerLossVfs& operator=(const PowerLossVfs&) = delete;

    // What the disk and the process hold: a copy can be put back with restore().
    struct Disk {
        std::map<std::string, std::vector<uint8_t>> files;  // as the process sees them
    };
    // The files as they are now, all taken as synced (a clean starting point).
    Disk save() const {
        Disk d;
        for (const auto& f : m_live) d.files[f.first] = f.second->data;
        return d;
    }
    void restore(const Disk& d) {
        m_live.clear();
        m_shm.clear();
        for (const auto& f : d.files) {
            auto node = std::make_shared<Inode>();
            node->data = node->synced = f.second;
            m_live[f.first] = node;
        }
        m_onDisk = m_live;
        m_ops = 0;
        m_syncs = 0;
        m_writes.clear();
        m_crashAt = 0;
        m_off = false;
    }

    // The n-th mutating operation from now on (1 = the next) is where the power
    // goes; 0 = never.
    void crashAt(uint64_t n) { m_crashAt = n == 0 ? 0 : m_ops + n; }
    // The power goes now.
    void cutPower() { m_off = true; }
    bool powerIsOff() const { return m_off; }
    uint64_t operations() const { return m_ops; }
    // Syncs of files and of the directory made so far (what a commit costs the disk).
    uint64_t syncs() const { return m_syncs; }
    // Writes to one file so far.
    uint64_t writesTo(const std::string& name) const {
        auto it = m_writes.find(name);
        return it == m_writes.end() ? 0 : it->second;
    }
    // At the next power cycle each write after a file's last sync is kept or
    // dropped by a coin of this seed, each unsynced name change likewise.
    void keepSomeUnsynced(uint32_t seed) {
        m_random.seed(seed);
        m_keepSome = true;
    }

    // Power back on. No connection may be open.
    void powerCycle() {
        std::bernoulli_distribution coin(0.5);
        std::map<std::string, std::shared_ptr<Inode>> dir = m_onDisk;
        if (m_keepSome) {
            std::set<std::string> names;
            for (const auto& f : m_live) names.insert(f.first);
            for (const auto& f : m_onDisk) names.insert(f.first);
            for (const std::string& n : names) {
                auto live = m_live.find(n);
                auto disk = m_onDisk.find(n);
                const bool differ = live == m_live.end() || disk == m_onDisk.end() || live->second != disk->second;
                if (!differ || !coin(m_random)) continue;
                if (live == m_live.end()) {
                    dir.erase(n);
                } else {
                    dir[n] = live->second;
                }
            }
        }
        for (auto& f : dir) {
            Inode& node = *f.second;
            std::vector<uint8_t> kept = node.synced;
            if (m_keepSome) {
                for (const Change& c : node.unsynced)
                    if (coin(m_random)) c.applyTo(kept);
            }
            node.data = node.synced = kept;
            node.unsynced.clear();
        }
        m_live = dir;
        m_onDisk = dir;
        m_shm.clear();
        m_off = false;
        m_crashAt = 0;
    }

    bool exists(const std::string& name) const { return m_live.count(name) != 0; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& f : m_live) out.push_back(f.first);
        return out;
    }
    const char* name() const { return m_vfs.zName; }

private:
    struct Change {
        bool truncate = false;
        sqlite3_int64 offset = 0;  // or the new size
        std::vector<uint8_t> bytes;
        void applyTo(std::vector<uint8_t>& data) const {
            if (truncate) {
                data.resize(static_cast<size_t>(offset));
                return;
            }
            const size_t end = static_cast<size_t>(offset) + bytes.size();
            if (data.size() < end) data.resize(end);
            std::memcpy(data.data() + offset, bytes.data(), bytes.size());
        }
    };
    struct Inode {
        std::vector<uint8_t> data;    // what the process reads
        std::vector<uint8_t> synced;  // what the disk holds for sure
        std::vector<Change> unsynced;
    };
    struct File {
        sqlite3_file base;
        PowerLossVfs* vfs;
        std::shared_ptr<Inode> node;
        std::string name;
        bool syncsDirectory;  // a journal or log just created: its first sync syncs the directory
        bool deleteOnClose;
    };

    static PowerLossVfs& self(sqlite3_vfs* v) { return *static_cast<PowerLossVfs*>(v->pAppData); }
    static File& file(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }

    // Counts one mutating operation; false when the power is (now) off.
    bool step() {
        if (m_off) return false;
        ++m_ops;
        if (m_crashAt != 0 && m_ops >= m_crashAt) {
            m_off = true;
            return false;
        }
        return true;
    }
    void syncDirectory() {
        ++m_syncs;
        m_onDisk = m_live;
    }

    static int xOpen(sqlite3_vfs* v, const char* zName, sqlite3_file* f, int flags, int* outFlags) {
        PowerLossVfs& vfs = self(v);
        f->pMethods = nullptr;
        std::string name = zName ? zName : "temp-" + std::to_string(++vfs.m_temps);
        auto it = vfs.m_live.find(name);
        const bool created = it == vfs.m_live.end();
        if (created) {
            if (!(flags & SQLITE_OPEN_CREATE) && zName) return SQLITE_CANTOPEN;
            if (!vfs.step()) return SQLITE_CANTOPEN;
            it = vfs.m_live.emplace(name, std::make_shared<Inode>()).first;
        }
        const int type = flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL);
        new (f) File{{&kMethods}, &vfs, it->second, name, created && type != 0,
                     !zName || (flags & SQLITE_OPEN_DELETEONCLOSE) != 0};
        if (outFlags) *outFlags = flags;
        return SQLITE_OK;
    }
    static int xDelete(sqlite3_vfs* v, const char* zName, int syncDir) {
        PowerLossVfs& vfs = self(v);
        if (!vfs.step()) return SQLITE_IOERR_DELETE;
        if (vfs.m_live.erase(zName) == 0) return SQLITE_IOERR_DELETE_NOENT;
        if (syncDir) vfs.syncDirectory();
        return SQLITE_OK;
    }
    static int xAccess(sqlite3_vfs* v, const char* zName, int flags, int* out) {
        PowerLossVfs& vfs = self(v);
        auto it = vfs.m_live.find(zName);
        // As the unix layer answers: an empty file does not "exist" as a journal.
        *out = it != vfs.m_live.end() && (flags != SQLITE_ACCESS_EXISTS || !it->second->data.empty());
        return SQLITE_OK;
    }
    static int xFullPathname(sqlite3_vfs*, const char* zName, int nOut, char* zOut) {
        std::snprintf(zOut, static_cast<size_t>(nOut), "%s", zName);
        return SQLITE_OK;
    }

    static int xClose(sqlite3_file* f) {
        File& fh = file(f);
        if (fh.deleteOnClose) fh.vfs->m_live.erase(fh.name);
        fh.~File();
        return SQLITE_OK;
    }
    static int xRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
        const std::vector<uint8_t>& data = file(f).node->data;
        const size_t n = static_cast<size_t>(amount), at = static_cast<size_t>(offset);
        const size_t have = at < data.size() ? std::min(n, data.size() - at) : 0;
        if (have) std::memcpy(out, data.data() + at, have);
        if (have == n) return SQLITE_OK;
        std::memset(static_cast<char*>(out) + have, 0, n - have);
        return SQLITE_IOERR_SHORT_READ;
    }
    static int xWrite(sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset) {
        File& fh = file(f);
        if (!fh.vfs->step()) return SQLITE_IOERR_WRITE;
        ++fh.vfs->m_writes[fh.name];
        Change c;
        c.offset = offset;
        c.bytes.assign(static_cast<const uint8_t*>(in), static_cast<const uint8_t*>(in) + amount);
        c.applyTo(fh.node->data);
        fh.node->unsynced.push_back(std::move(c));
        return SQLITE_OK;
    }
    static int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
        File& fh = file(f);
        if (!fh.vfs->step()) return SQLITE_IOERR_TRUNCATE;
        Change c;
        c.truncate = true;
        c.offset = size;
        c.applyTo(fh.node->data);
        fh.node->unsynced.push_back(std::move(c));
        return SQLITE_OK;
    }
    static int xSync(sqlite3_file* f, int) {
        File& fh = file(f);
        if (!fh.vfs->step()) return SQLITE_IOERR_FSYNC;
        ++fh.vfs->m_syncs;
        fh.node->synced = fh.node->data;
        fh.node->unsynced.clear();
        if (fh.syncsDirectory) {
            fh.vfs->syncDirectory();
            fh.syncsDirectory = false;
        }
        return SQLITE_OK;
    }
    static int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
        *size = static_cast<sqlite3_int64>(file(f).node->data.size());
        return SQLITE_OK;
    }
    static int xLock(sqlite3_file*, int) { return SQLITE_OK; }
    static int xUnlock(sqlite3_file*, int) { return SQLITE_OK; }
    static int xCheckReservedLock(sqlite3_file*, int* out) {
        *out = 0;
        return SQLITE_OK;
    }
    static int xFileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
    static int xSectorSize(sqlite3_file*) { return 4096; }
    static int xDeviceCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_POWERSAFE_OVERWRITE; }
    static int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        File& fh = file(f);
        auto& regions = fh.vfs->m_shm[fh.name];
        if (static_cast<size_t>(region) >= regions.size()) {
            if (!extend) {
                *out = nullptr;
                return SQLITE_OK;
            }
            while (regions.size() <= static_cast<size_t>(region))
                regions.emplace_back(new char[static_cast<size_t>(size)]());
        }
        *out = regions[static_cast<size_t>(region)].get();
        return SQLITE_OK;
    }
    static int xShmLock(sqlite3_file*, int, int, int) { return SQLITE_OK; }
    static void xShmBarrier(sqlite3_file*) { __sync_synchronize(); }
    static int xShmUnmap(sqlite3_file* f, int deleteIt) {
        File& fh = file(f);
        if (deleteIt) fh.vfs->m_shm.erase(fh.name);
        return SQLITE_OK;
    }

    static constexpr sqlite3_io_methods kMethods = {
        2,          &xClose,           &xRead,      &xWrite,     &xTruncate,      &xSync,
        &xFileSize, &xLock,            &xUnlock,    &xCheckReservedLock, &xFileControl, &xSectorSize,
        &xDeviceCharacteristics, &xShmMap, &xShmLock, &xShmBarrier, &xShmUnmap, nullptr, nullptr};

    sqlite3_vfs m_vfs;
    sqlite3_vfs* m_real = nullptr;
    std::map<std::string, std::shared_ptr<Inode>> m_live;    // the directory as the process sees it
    std::map<std::string, std::shared_ptr<Inode>> m_onDisk;  // ... and as the disk holds it
    std::map<std::string, std::vector<std::unique_ptr<char[]>>> m_shm;
    uint64_t m_ops = 0;
    uint64_t m_syncs = 0;
    std::map<std::string, uint64_t> m_writes;
    uint64_t m_crashAt = 0;
    bool m_off = false;
    bool m_keepSome = false;
    uint64_t m_temps = 0;
    std::mt19937 m_random;
};

}  // namespace test
