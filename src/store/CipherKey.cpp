/*
 * Turns a password and a database file's salt into the key text for a connection. keyFor takes the
 * salt from the file, or makes one for a new file, and derive runs PBKDF2 unless the same pair is
 * among the eight newest keys. That cache is shared by all threads under one mutex; an empty
 * result means no key could be made.
 */
#include "store/CipherKey.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlcipher/sqlite3.h>

namespace store::cipher {

namespace {

// SQLCipher 3.4's settings for a password: PBKDF2-HMAC-SHA1, 64,000 rounds,
// a 256-bit key and the file's first 16 bytes as salt.
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
constexpr int Rounds = 64000;

struct Derived {
    QByteArray salt;
    QByteArray password;
    QByteArray key; // raw bytes
};

std::mutex &lock() {
    static std::mutex m;
    return m;
}

// A few recent keys: the program uses one file; tests make many.
std::deque<Derived> &known() {
    static std::deque<Derived> k;
    return k;
}

std::atomic<int> count{0};

QByteArray derive(const QByteArray &password, const QByteArray &salt) {
    // The lock stays held through the derivation, so two threads opening one file at the same
    // moment cost one derivation: the second waits and finds the key cached.
    std::lock_guard guard(lock());
    auto &k = known();
    const auto it =
        std::find_if(k.begin(), k.end(), [&](const Derived &d) { return d.salt == salt && d.password == password; });
    if (it != k.end())
        return it->key;
    QByteArray key(KeyBytes, '\0');
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                               reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), Rounds,
                               KeyBytes, reinterpret_cast<unsigned char *>(key.data())) != 1)
        return QByteArray();
    ++count;
    k.push_front({salt, password, key});
    while (k.size() > 8) {
        OPENSSL_cleanse(k.back().key.data(), std::size_t(k.back().key.size()));
        k.pop_back();
    }
    return key;
}

// The first bytes of the file, read through SQLite's own descriptor.
QByteArray saltOf(sqlite3 *db) {
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return QByteArray();
    QByteArray salt(SaltBytes, '\0');
    // A file under 16 bytes gives SQLITE_IOERR_SHORT_READ here, hence the empty salt.
    if (file->pMethods->xRead(file, salt.data(), SaltBytes, 0) != SQLITE_OK)
        return QByteArray();
    return salt;
}

} // namespace

QByteArray keyFor(sqlite3 *db, const QString &password, bool newFile) {
    QByteArray salt;
    if (newFile) {
        salt.resize(SaltBytes);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / 4);
    } else {
        salt = saltOf(db);
        if (salt.size() != SaltBytes)
            return QByteArray();
    }
    QByteArray key = derive(password.toUtf8(), salt);
    if (key.isEmpty())
        return QByteArray();
    // Between the quotes stand 64 hex digits for an existing file, and 64 + 32 = 96 for a new one.
    QByteArray text = "x'" + key.toHex().toUpper() + (newFile ? salt.toHex().toUpper() : QByteArray()) + "'";
    // data() detaches from the array shared with the cache, so the cached key keeps its bytes.
    OPENSSL_cleanse(key.data(), std::size_t(key.size()));
    return text;
}

int derivations() {
    return count.load();
}

} // namespace store::cipher
