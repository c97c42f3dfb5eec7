#pragma once

// The one place in the program that touches the database file or its journals
// (-wal, -shm) other than through SQLite. On Linux, closing any descriptor of
// a file releases every POSIX lock the process holds on it, SQLite's
// included: another program may then take the live -wal for a leftover and
// delete it. And a journal removed, or a file renamed in, under an open
// connection takes what that connection writes with it. So each function here
// acts only while the process has no connection to the file open (see
// connections in Connection.h); scripts/check-seams.sh refuses such calls
// anywhere else. Looking at a file (stat) opens nothing and is allowed.

#include <QString>

namespace store::files {

struct Journals {
    bool wal = false;
    bool shm = false;
};

// Which journals lie beside the database file now.
Journals journalsOf(const QString &path);

// Removes the journals a refused open made beside the file: those not there
// `before` (a -wal only while empty). Nothing while a connection is open.
void removeJournalsMadeSince(const QString &path, const Journals &before);

// Removes the -wal and -shm of the file. Throws AppError while a connection
// to it is open.
void removeJournals(const QString &path);

// Removes a file that was being made (a temporary database) with its
// journals. Nothing while a connection to it is open.
void removeWithJournals(const QString &path);

// Renames `replacement` over the database file and syncs the folder, so that
// the new file is the one found after a crash. Throws AppError while a
// connection to either is open, or when the rename fails.
void replace(const QString &path, const QString &replacement);

// Moves a database just made to `path` where no file is yet, never over one;
// false when that cannot be done.
bool placeNew(const QString &path, const QString &made);

// Makes the empty file a new database is about to be built in (no file may
// be there), readable by its owner only from its first byte: SQLite would
// make it 0644 and give its journal the same mode. Throws AppError.
void makeOwnerOnly(const QString &path);

// Syncs the folder of `path`: a name just made in it is then on the disk.
void syncFolder(const QString &path);

} // namespace store::files
