#pragma once

// A disk that fills up, for every runner: an SQLite VFS laid over the default
// one that makes writes to chosen files fail once they have taken a number of
// bytes, as SQLite's own tests do. Works as root and without mounting.

#include <QString>

namespace FaultVfs {

// While it lives, every connection opened afterwards goes through the fault
// layer: writes to files whose path contains `pathPart` fail with
// SQLITE_FULL (errno ENOSPC) once `bytes` have been written to such files in
// all. Other files pass through untouched.
class DiskFull {
public:
    DiskFull(const QString &pathPart, qint64 bytes);
    ~DiskFull();
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;
    // How many writes were refused.
    int refused() const;
    // The most bytes any one such file had written and not yet synced at
    // once: how much a sync of it could have to flush.
    qint64 mostUnsynced() const;
};

} // namespace FaultVfs
