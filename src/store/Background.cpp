#include "store/Background.h"

#include "store/Connection.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sqlcipher/sqlite3.h>

namespace store {

namespace {

// --- the stop layer ------------------------------------------------------------
//
// This SQLite's integrity and quick checks run as one step that does not heed
// sqlite3_interrupt. The files a job's thread opens are opened through a thin
// layer over the default VFS whose reads fail once the job is told to stop, so
// that such a check ends at its next page; every other file is the default
// VFS's own, untouched.

sqlite3_vfs *below = nullptr;

struct LayerFile {
    sqlite3_file base;
    const std::atomic<bool> *stop;
    sqlite3_file *real;
};

sqlite3_file *realOf(sqlite3_file *f) {
    return reinterpret_cast<LayerFile *>(f)->real;
}

int layerClose(sqlite3_file *f) {
    return realOf(f)->pMethods->xClose(realOf(f));
}
int layerRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset) {
    if (reinterpret_cast<LayerFile *>(f)->stop->load(std::memory_order_relaxed))
        return SQLITE_IOERR_READ;
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int layerWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int layerTruncate(sqlite3_file *f, sqlite3_int64 size) {
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int layerSync(sqlite3_file *f, int flags) {
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int layerFileSize(sqlite3_file *f, sqlite3_int64 *size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int layerLock(sqlite3_file *f, int lock) {
    return realOf(f)->pMethods->xLock(realOf(f), lock);
}
int layerUnlock(sqlite3_file *f, int lock) {
    return realOf(f)->pMethods->xUnlock(realOf(f), lock);
}
int layerCheckReservedLock(sqlite3_file *f, int *out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int layerFileControl(sqlite3_file *f, int op, void *arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int layerSectorSize(sqlite3_file *f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int layerDeviceCharacteristics(sqlite3_file *f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int layerShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int layerShmLock(sqlite3_file *f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void layerShmBarrier(sqlite3_file *f) {
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int layerShmUnmap(sqlite3_file *f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int layerFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int layerUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
}

sqlite3_io_methods layerMethods(int version) {
    return {version,
            layerClose,
            layerRead,
            layerWrite,
            layerTruncate,
            layerSync,
            layerFileSize,
            layerLock,
            layerUnlock,
            layerCheckReservedLock,
            layerFileControl,
            layerSectorSize,
            layerDeviceCharacteristics,
            layerShmMap,
            layerShmLock,
            layerShmBarrier,
            layerShmUnmap,
            layerFetch,
            layerUnfetch};
}

// The stop flag of the job whose connection this thread is opening.
thread_local const std::atomic<bool> *openingFor = nullptr;

int layerOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) {
    const std::atomic<bool> *stop = openingFor;
    if (!stop)
        return below->xOpen(below, name, file, flags, outFlags);
    auto *f = reinterpret_cast<LayerFile *>(file);
    f->stop = stop;
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    f->base.pMethods = nullptr;
    const int rc = below->xOpen(below, name, f->real, flags, outFlags);
    if (f->real->pMethods) {
        // One table of methods per version the layer below answers with.
        static const sqlite3_io_methods v1 = layerMethods(1), v2 = layerMethods(2), v3 = layerMethods(3);
        const int version = f->real->pMethods->iVersion;
        f->base.pMethods = version >= 3 ? &v3 : version == 2 ? &v2 : &v1;
    }
    return rc;
}

void installStopLayer() {
    static std::once_flag once;
    std::call_once(once, [] {
        below = sqlite3_vfs_find(nullptr);
        if (!below)
            return;
        static sqlite3_vfs layer = *below;
        layer.szOsFile = int(sizeof(LayerFile)) + below->szOsFile;
        layer.zName = "tallowby-stoppable";
        layer.pNext = nullptr;
        layer.xOpen = layerOpen;
        layer.xDelete = [](sqlite3_vfs *, const char *name, int sync) { return below->xDelete(below, name, sync); };
        layer.xAccess = [](sqlite3_vfs *, const char *name, int flags, int *out) {
            return below->xAccess(below, name, flags, out);
        };
        layer.xFullPathname = [](sqlite3_vfs *, const char *name, int size, char *out) {
            return below->xFullPathname(below, name, size, out);
        };
        sqlite3_vfs_register(&layer, 1);
    });
}

// --- the jobs ------------------------------------------------------------------

struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<Job *> running;
    int stopping = 0; // stopBackgroundWork() calls under way
};

Registry &registry() {
    static Registry r;
    return r;
}

thread_local Job *currentJob = nullptr;

} // namespace

std::shared_ptr<Job> Job::make() {
    installStopLayer();
    std::shared_ptr<Job> job(new Job);
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.running.push_back(job.get());
    // A job made while everything is being stopped never gets going.
    if (r.stopping > 0)
        job->m_stop.store(true, std::memory_order_release);
    return job;
}

Job::~Job() {
    finished();
}

void Job::stop() {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    m_stop.store(true, std::memory_order_release);
    // Under the lock: a watched connection is not closed meanwhile.
    for (Connection *c : m_watched)
        sqlite3_interrupt(c->handle());
}

void Job::throwIfStopped() const {
    if (stopRequested())
        throw Stopped{};
}

void Job::finished() {
    Registry &r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (m_finished)
            return;
        m_finished = true;
        r.running.erase(std::remove(r.running.begin(), r.running.end(), this), r.running.end());
    }
    r.ended.notify_all();
}

Job::Watch::Watch(Job *job, Connection &connection) : m_job(job), m_connection(&connection) {
    if (!m_job)
        return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    m_job->m_watched.push_back(m_connection);
    if (m_job->stopRequested())
        sqlite3_interrupt(m_connection->handle());
}

Job::Watch::~Watch() {
    if (!m_job)
        return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto &w = m_job->m_watched;
    w.erase(std::remove(w.begin(), w.end(), m_connection), w.end());
}

std::unique_ptr<Connection> Job::open(Job *job, const QString &path, const QString &password,
                                      Connection::Access access) {
    // Only while opening: the -wal and -shm a first read opens are taken in
    // too, and no other connection of this thread ever is.
    struct Opening {
        explicit Opening(Job *job) { openingFor = job ? &job->stopFlag() : nullptr; }
        ~Opening() { openingFor = nullptr; }
    } opening(job);
    auto connection = std::make_unique<Connection>(path, password, access);
    // A restore or re-key that finds it open asks the job to stop.
    if (job)
        connection->setStopRequest([job] { job->stop(); });
    return connection;
}

Job *Job::current() {
    return currentJob;
}

Job::Running::Running(std::shared_ptr<Job> job) : m_job(std::move(job)) {
    currentJob = m_job.get();
}

Job::Running::~Running() {
    currentJob = nullptr;
    if (m_job)
        m_job->finished();
}

void stopBackgroundWork() {
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    ++r.stopping;
    for (Job *job : r.running) {
        job->m_stop.store(true, std::memory_order_release);
        for (Connection *c : job->m_watched)
            sqlite3_interrupt(c->handle());
    }
    r.ended.wait(lock, [&r] { return r.running.empty(); });
    --r.stopping;
}

int backgroundJobs() {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return int(r.running.size());
}

} // namespace store
