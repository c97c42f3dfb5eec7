#pragma once

// For tests that fork a copy of the program: who holds SQLite's locks on a
// database file, seen from another process, and a one-byte pipe protocol
// between parent and child.

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <unistd.h>

namespace probe {

// SQLite's shared-lock bytes on a database file (its PENDING byte + 2, 510
// bytes): a connection in WAL mode holds a read lock there while it is open.
constexpr off_t SharedFirst = 0x40000000 + 2;
constexpr off_t SharedSize = 510;

// The process holding a lock there, as another process sees it (0: none,
// -1: the file could not be asked).
inline pid_t sharedLockHolder(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = SharedFirst;
    lock.l_len = SharedSize;
    const int rc = ::fcntl(fd, F_GETLK, &lock);
    ::close(fd);
    return rc != 0 ? -1 : lock.l_type == F_UNLCK ? 0 : lock.l_pid;
}

inline void say(int fd, char c) {
    if (::write(fd, &c, 1) != 1)
        ::_exit(3);
}

inline char hear(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : 0;
}

} // namespace probe
