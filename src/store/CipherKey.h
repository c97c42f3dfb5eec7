#pragma once

// The database key, derived once per process. SQLCipher derives the key from
// the password afresh for every connection (PBKDF2, tens of milliseconds);
// the store derives it itself, with the same settings, from the salt at the
// start of the file, and opens every connection with the derived key.
// The derived key lives in memory only: it is never written anywhere.

#include <QByteArray>
#include <QString>

namespace store::cipher {

// The key text for sqlite3_key: SQLCipher's raw-key form x'<key>' for an
// existing file (its salt read from the file), or x'<key><salt>' with a new
// random salt for a file about to be made. Empty when the file holds no salt
// (shorter than one); the caller then keys with the password itself.
QByteArray keyFor(const QString &path, const QString &password, bool newFile);

// How many key derivations this process has made.
int derivations();

} // namespace store::cipher
