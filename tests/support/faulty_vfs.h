#pragma once
// An SQLite file system for tests that fails the way a failing disk does: every open of a
// database file fails with a given system error (no permission, a read-only disk), or writes
// fail once a budget of bytes is spent (a full disk). It is made SQLite's default, so Qt's
// driver and the program's own SQLite calls both go through it; with no fault set it only
// passes every call on.

#include <sqlite3.h>

namespace varnel::testing {

class FaultyVfs {
  public:
    // Installs it once, as the default file system, and clears every fault.
    static FaultyVfs& instance() {
        static FaultyVfs* vfs = [] {
            auto* v = new FaultyVfs;
            sqlite3_initialize();
            v->real_ = sqlite3_vfs_find(nullptr);
            v->vfs_ = *v->real_;
            v->vfs_.zName = "varnel-faulty";
            v->vfs_.szOsFile = static_cast<int>(sizeof(File)) + v->real_->szOsFile;
            v->vfs_.pAppData = v;
            v->vfs_.xOpen = &FaultyVfs::open;
            v->vfs_.xGetLastError = &FaultyVfs::lastError;
            sqlite3_vfs_register(&v->vfs_, 1);
            return v;
        }();
        return *vfs;
    }

    // 0: opens work. Else the system error every open of a database, journal or log fails with.
    int openErrno = 0;
    // Bytes that may still be written; below 0 there is no limit.
    long long writeBudget = -1;

    void clear() {
        openErrno = 0;
        writeBudget = -1;
        lastErrno_ = 0;
    }

    // Clears the faults when the test's scope ends.
    struct Scope {
        Scope() { instance().clear(); }
        ~Scope() { instance().clear(); }
        FaultyVfs& operator*() const { return instance(); }
        FaultyVfs* operator->() const { return &instance(); }
    };

  private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static FaultyVfs& of(sqlite3_vfs* vfs) { return *static_cast<FaultyVfs*>(vfs->pAppData); }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        FaultyVfs& self = of(vfs);
        auto* f = reinterpret_cast<File*>(file);
        f->base.pMethods = nullptr;
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        constexpr int kDataFiles = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL;
        if (self.openErrno != 0 && (flags & kDataFiles) != 0) {
            self.lastErrno_ = self.openErrno;
            return SQLITE_CANTOPEN;
        }
        const int rc = self.real_->xOpen(self.real_, name, f->real, flags, outFlags);
        if (f->real->pMethods) f->base.pMethods = methods(f->real->pMethods->iVersion);
        return rc;
    }

    static int lastError(sqlite3_vfs* vfs, int size, char* text) {
        FaultyVfs& self = of(vfs);
        if (self.lastErrno_ != 0) return self.lastErrno_;
        return self.real_->xGetLastError(self.real_, size, text);
    }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        FaultyVfs& self = instance();
        if (self.writeBudget >= 0) {
            if (amount > self.writeBudget) {
                self.writeBudget = 0;
                return SQLITE_FULL;
            }
            self.writeBudget -= amount;
        }
        return real(file)->pMethods->xWrite(real(file), data, amount, offset);
    }

    static const sqlite3_io_methods* methods(int version) {
        static sqlite3_io_methods m = [] {
            sqlite3_io_methods io{};
            io.iVersion = 3;
            io.xClose = [](sqlite3_file* f) {
                const int rc = real(f)->pMethods->xClose(real(f));
                f->pMethods = nullptr;
                return rc;
            };
            io.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
                return real(f)->pMethods->xRead(real(f), data, amount, offset);
            };
            io.xWrite = &FaultyVfs::write;
            io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return real(f)->pMethods->xTruncate(real(f), size);
            };
            io.xSync = [](sqlite3_file* f, int flags) {
                return real(f)->pMethods->xSync(real(f), flags);
            };
            io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            };
            io.xLock = [](sqlite3_file* f, int lock) {
                return real(f)->pMethods->xLock(real(f), lock);
            };
            io.xUnlock = [](sqlite3_file* f, int lock) {
                return real(f)->pMethods->xUnlock(real(f), lock);
            };
            io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* f) {
                return real(f)->pMethods->xSectorSize(real(f));
            };
            io.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            io.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
            };
            io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            io.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            io.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
            };
            io.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** p) {
                return real(f)->pMethods->xFetch(real(f), offset, amount, p);
            };
            io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), offset, p);
            };
            return io;
        }();
        static sqlite3_io_methods older[3];
        if (version >= 3) return &m;
        // A real file of an older version has no calls beyond it.
        older[version] = m;
        older[version].iVersion = version;
        return &older[version];
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    int lastErrno_ = 0;
};

}  // namespace varnel::testing
