#include "FaultVfs.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <sqlcipher/sqlite3.h>
#include <string>

namespace FaultVfs {

namespace {

struct State {
    std::mutex mutex;
    std::string pathPart;
    std::atomic<long long> left{0};
    std::atomic<int> refused{0};
    std::atomic<long long> mostUnsynced{0};
    bool active = false;
};

State &state() {
    static State s;
    return s;
}

sqlite3_vfs *&below() {
    static sqlite3_vfs *v = nullptr;
    return v;
}

// The fault layer's file: its own header, the real file after it.
struct File {
    sqlite3_file base;
    sqlite3_file *real;
    std::atomic<long long> unsynced; // bytes written since this file's last sync
};

sqlite3_file *realOf(sqlite3_file *f) {
    return reinterpret_cast<File *>(f)->real;
}

int xClose(sqlite3_file *f) {
    sqlite3_file *r = realOf(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    return rc;
}
int xRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int xWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset) {
    State &s = state();
    if (s.left.fetch_sub(amount) < amount) {
        s.left.store(0);
        ++s.refused;
        errno = ENOSPC;
        return SQLITE_FULL;
    }
    const int rc = realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
    const long long unsynced = reinterpret_cast<File *>(f)->unsynced += amount;
    long long most = s.mostUnsynced.load();
    while (unsynced > most && !s.mostUnsynced.compare_exchange_weak(most, unsynced)) {
    }
    return rc;
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size) {
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file *f, int flags) {
    reinterpret_cast<File *>(f)->unsynced = 0;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file *f, int lock) {
    return realOf(f)->pMethods->xLock(realOf(f), lock);
}
int xUnlock(sqlite3_file *f, int lock) {
    return realOf(f)->pMethods->xUnlock(realOf(f), lock);
}
int xCheckReservedLock(sqlite3_file *f, int *out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file *f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file *f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f) {
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file *f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int xFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
}

const sqlite3_io_methods methods = {3,
                                    xClose,
                                    xRead,
                                    xWrite,
                                    xTruncate,
                                    xSync,
                                    xFileSize,
                                    xLock,
                                    xUnlock,
                                    xCheckReservedLock,
                                    xFileControl,
                                    xSectorSize,
                                    xDeviceCharacteristics,
                                    xShmMap,
                                    xShmLock,
                                    xShmBarrier,
                                    xShmUnmap,
                                    xFetch,
                                    xUnfetch};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) {
    State &s = state();
    bool faulty = false;
    {
        std::lock_guard lock(s.mutex);
        faulty = s.active && name && std::strstr(name, s.pathPart.c_str());
    }
    if (!faulty) // the real file in the whole space, with its own methods
        return below()->xOpen(below(), name, file, flags, outFlags);
    auto *f = reinterpret_cast<File *>(file);
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    f->base.pMethods = nullptr;
    new (&f->unsynced) std::atomic<long long>(0);
    const int rc = below()->xOpen(below(), name, f->real, flags, outFlags);
    if (rc == SQLITE_OK && f->real->pMethods)
        f->base.pMethods = &methods;
    return rc;
}

sqlite3_vfs &layer() {
    static sqlite3_vfs v = [] {
        below() = sqlite3_vfs_find(nullptr);
        sqlite3_vfs copy = *below();
        copy.szOsFile = int(sizeof(File)) + below()->szOsFile;
        copy.zName = "tallowby-test-faults";
        copy.pAppData = nullptr;
        copy.xOpen = xOpen;
        // The layer below gets its own object, as it expects.
        copy.xDelete = [](sqlite3_vfs *, const char *name, int sync) { return below()->xDelete(below(), name, sync); };
        copy.xAccess = [](sqlite3_vfs *, const char *name, int flags, int *out) {
            return below()->xAccess(below(), name, flags, out);
        };
        copy.xFullPathname = [](sqlite3_vfs *, const char *name, int size, char *out) {
            return below()->xFullPathname(below(), name, size, out);
        };
        copy.pNext = nullptr;
        return copy;
    }();
    return v;
}

} // namespace

DiskFull::DiskFull(const QString &pathPart, qint64 bytes) {
    State &s = state();
    {
        std::lock_guard lock(s.mutex);
        s.pathPart = pathPart.toStdString();
        s.left.store(bytes);
        s.refused.store(0);
        s.mostUnsynced.store(0);
        s.active = true;
    }
    sqlite3_vfs_register(&layer(), 1);
}

DiskFull::~DiskFull() {
    {
        std::lock_guard lock(state().mutex);
        state().active = false;
    }
    sqlite3_vfs_register(below(), 1);
}

int DiskFull::refused() const {
    return state().refused.load();
}

qint64 DiskFull::mostUnsynced() const {
    return state().mostUnsynced.load();
}

} // namespace FaultVfs
