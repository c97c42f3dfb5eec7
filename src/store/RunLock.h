#pragma once

// One running copy of the program per database: a lock file beside the
// database, locked while the program runs. The lock belongs to the open
// file, so a copy that crashes leaves nothing stuck; a clean end removes
// the file.

#include <QString>

namespace store::RunLock {

enum class Result { Taken, HeldElsewhere };

// The lock file of a database: "<database>.lock".
QString pathFor(const QString &databasePath);
// Takes the lock of the database, releasing one taken before. Throws AppError
// when the lock file cannot be made (a read-only folder, for instance).
Result take(const QString &databasePath);
// Removes and releases the lock taken by this process; nothing when none.
void release();
bool held();

} // namespace store::RunLock
