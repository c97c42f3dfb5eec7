#include "store/RunLock.h"

#include "store/AppError.h"
#include "store/Connection.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store::RunLock {

namespace {

struct Held {
    std::mutex mutex;
    int fd = -1;
    QByteArray path;
};

Held &held_() {
    static Held h;
    return h;
}

void releaseLocked(Held &h) {
    if (h.fd < 0)
        return;
    // Removed while still locked: a copy that opened the old file finds it
    // gone after taking the lock, and makes a new one.
    ::unlink(h.path.constData());
    ::close(h.fd);
    h.fd = -1;
    h.path.clear();
}

AppError cannotMake(const QString &path, int why) {
    return AppError(ErrorNumber::ReadOnlyDatabase,
                    QStringLiteral("The lock file %1 beside the database could not be made (%2). Tallowby needs "
                                   "to write in the database's folder: make the folder writable for this user and "
                                   "start Tallowby again.")
                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(why))));
}

} // namespace

QString pathFor(const QString &databasePath) {
    return databasePath + QStringLiteral(".lock");
}

Result take(const QString &databasePath) {
    Held &h = held_();
    std::lock_guard guard(h.mutex);
    releaseLocked(h);
    // A file or folder that cannot be written is named as such, not as a
    // lock file that could not be made.
    requireWritable(databasePath);
    const QString path = pathFor(databasePath);
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            throw cannotMake(path, errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            if (why == EWOULDBLOCK)
                return Result::HeldElsewhere;
            throw cannotMake(path, why);
        }
        // The file may have been removed by the copy that held it between
        // our open and our lock: then the lock is on a file nobody else sees.
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            h.fd = fd;
            h.path = name;
            return Result::Taken;
        }
        ::close(fd);
    }
}

void release() {
    Held &h = held_();
    std::lock_guard guard(h.mutex);
    releaseLocked(h);
}

bool held() {
    Held &h = held_();
    std::lock_guard guard(h.mutex);
    return h.fd >= 0;
}

} // namespace store::RunLock
