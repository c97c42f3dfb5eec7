#pragma once

// The database key, derived once per process. SQLCipher derives the key from
// the password afresh for every connection (PBKDF2, tens of milliseconds);
// the store derives it itself, with the same settings, from the salt at the
// start of the file, and opens every connection with the derived key.
// The derived key lives in memory only: it is never written anywhere.

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace store::cipher {

// The key text for sqlite3_key on `db`, a connection just opened and not yet
// keyed: SQLCipher's raw-key form x'<key>' for an existing file, or
// x'<key><salt>' with a new random salt for a file about to be made. Empty
// when the file holds no salt (shorter than one); the caller then keys with
// the password itself.
//
// The salt is read through the connection's own open file, as SQLCipher reads
// it: opening and closing another descriptor of the database file would
// release every POSIX lock the process holds on it, SQLite's included.
QByteArray keyFor(sqlite3 *db, const QString &password, bool newFile);

// How many key derivations this process has made.
int derivations();

} // namespace store::cipher
