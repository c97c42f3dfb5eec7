#pragma once

#include <QString>

// Writing the database password into tallowby.conf. The file is replaced
// whole (a temporary file beside it, synced, mode 0600, renamed), keeping its
// other lines. While the password is being changed the [Database] section
// also holds "PendingPassword=" with the new one: a crash between re-keying
// the database and the final write leaves both in the file, and the next start
// settles on the one that opens it.
namespace ConfFile {

// The value of "<key>=" in the [Database] section, read literally to the end
// of the line (as ProgramFolder::databasePassword reads "Password=").
QString databaseValue(const QString &key);

// Writes Password=`password`, and PendingPassword=`pending` unless it is empty.
// Throws AppError when the file cannot be written; the old file is then left
// as it was. The password is then kept in the file (no PasswordKept= line).
void writeDatabasePassword(const QString &password, const QString &pending = QString());

// Writes PasswordKept=`kept` in place of the password's lines: the password
// is kept elsewhere (the desktop's keyring, or the user's memory). Throws as
// writeDatabasePassword does.
void writeKeptElsewhere(const QString &kept);

// True when a password can be kept on one line of the file.
bool fitsOnOneLine(const QString &password);

// Any other setting, line by line: every other line (the database password's
// above all, which is read literally) stays byte for byte as it was.
// The key's text in [section], or an empty text when absent.
QString value(const QString &path, const QString &section, const QString &key);
// Sets the key in [section] (adding the section at the end when missing) and
// replaces the file atomically. Throws AppError 75 when it cannot be written.
void setValue(const QString &path, const QString &section, const QString &key, const QString &value);

} // namespace ConfFile
