#pragma once

#include <QDateTime>
#include <QString>

// error.log in the program folder: one entry per start-up failure, the first
// entry of a new (or empty) file preceded by a title block. Lines end with CR LF (UTF-8).
namespace shell::ErrorLog {

// The bar lines: a percent sign, 51 dashes or spaces, a percent sign.
QString dashBar();
QString spaceBar();

// "<short date><time>Error: <number>": date and time as the locale writes
// them, nothing between the parts; a negative number keeps its sign in the
// place of the space.
QString timeLine(const QDateTime &when, int number);

// Appends one entry (creating the file with its title block when it is new)
// and closes the file again. Returns false when it could not be written.
bool write(int number, const QString &description, const QString &procedure);
// Why the last write failed (the system's words), empty after a good one.
QString lastFailure();

QString path();

} // namespace shell::ErrorLog

// The names callers used before the shell had a namespace of its own.
namespace app {
namespace ErrorLog = shell::ErrorLog;
} // namespace app
