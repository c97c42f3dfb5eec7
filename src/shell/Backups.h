#pragma once

#include "store/Backup.h"

#include <QString>

class QObject;

// The program's side of the backups: the daily one after start-up, Back Up
// Now, and the restore window's work. Failures go to a message and to
// error.log; the daily backup reports its failure once per start.
namespace app::Backups {

// backup/ in the program folder.
QString folder();

// Writes today's backup when the newest one is older than today, then drops
// the daily backups the retention rule no longer keeps. Returns true when a
// backup was written.
bool Daily();

// After a successful start: Daily() once the event loop runs, and again every
// hour while `owner` lives (a program left running past midnight).
void StartDaily(QObject *owner);

// Utilities, Back Up Now: a backup stamped with the time, and where it is.
void BackUpNow();

// Restores `file` (opened with `filePassword`) after closing the data
// windows; the current database is first kept as a before-restore backup.
// Returns true when the database was replaced. Shows the outcome.
bool Restore(const QString &file, const QString &filePassword);

// "1 hunter, 2 weapons and 0 kills".
QString Holdings(const store::backup::Counts &counts);

// Tests: the next daily failure is reported again.
void forgetReportedFailure();

} // namespace app::Backups
