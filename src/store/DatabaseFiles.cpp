#include "store/DatabaseFiles.h"

#include "store/AppError.h"
#include "store/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace store::files {

namespace {

QString wal(const QString &path) {
    return path + QStringLiteral("-wal");
}

QString shm(const QString &path) {
    return path + QStringLiteral("-shm");
}

void requireClosed(const QString &path) {
    if (connections::openCount(path) > 0)
        throw AppError(ErrorNumber::RecordLocked,
                       QStringLiteral("The database file %1 is still open in this program; it was left as it is.")
                           .arg(QDir::toNativeSeparators(path)));
}

} // namespace

Journals journalsOf(const QString &path) {
    return Journals{QFileInfo::exists(wal(path)), QFileInfo::exists(shm(path))};
}

void removeJournalsMadeSince(const QString &path, const Journals &before) {
    if (connections::openCount(path) > 0)
        return;
    if (!before.wal && QFileInfo(wal(path)).size() == 0)
        QFile::remove(wal(path));
    if (!before.shm)
        QFile::remove(shm(path));
}

void removeJournals(const QString &path) {
    requireClosed(path);
    QFile::remove(wal(path));
    QFile::remove(shm(path));
}

void removeWithJournals(const QString &path) {
    if (connections::openCount(path) > 0)
        return;
    for (const QString &file : {path, path + QStringLiteral("-journal"), wal(path), shm(path)})
        QFile::remove(file);
}

void replace(const QString &path, const QString &replacement) {
    requireClosed(path);
    requireClosed(replacement);
    if (::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) != 0) {
        const int why = errno;
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("The database file %1 could not be replaced (%2).")
                           .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(why))));
    }
    syncFolder(path);
}

bool placeNew(const QString &path, const QString &made) {
    if (connections::openCount(path) > 0 || connections::openCount(made) > 0)
        return false;
    // Qt's rename does not replace a file that exists.
    return QFile::rename(made, path);
}

void syncFolder(const QString &path) {
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void makeOwnerOnly(const QString &path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int why = errno;
        if (why == EEXIST)
            throw AppError(ErrorNumber::PathFileAccess,
                           QStringLiteral("The database file already exists and is left as it is: %1").arg(path));
        throw AppError(why == ENOSPC ? ErrorNumber::DiskError : ErrorNumber::PathFileAccess,
                       QStringLiteral("The database file %1 could not be made (%2).")
                           .arg(path, QString::fromLocal8Bit(std::strerror(why))));
    }
    ::close(fd); // a new file: no connection, no lock of anyone's on it
}

} // namespace store::files
