#include "TestProgram.h"
#include "store/DataStore.h"

#include <QCryptographicHash>
#include <QtTest>
#include <sqlcipher/sqlite3.h>

namespace {

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A database with enough rows to span many pages, closed cleanly.
void fillWithHunters(const QString &path)
{
    DataStore::configure(path, TestProgram::password());
    DataStore store;
    for (int i = 1; i <= 60; ++i) {
        HunterFields f;
        f[HunterPos::HunterID] = QStringLiteral("H-%1").arg(i);
        f[HunterPos::Notes] = QString(200, QLatin1Char('n'));
        QVERIFY(store.AddHunter(f));
    }
    DataStore::closeShared();
}

// An SQLite file written with another key, or none.
void makeOtherDatabase(const QString &path, const QByteArray &key, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    if (!key.isEmpty())
        sqlite3_key(db, key.constData(), int(key.size()));
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

enum class Damage {
    WrongPassword,
    NoPassword,
    PlainSqlite,
    EmptyFile,
    TruncatedInsidePageOne,
    TruncatedToHalf,
    PageOverwritten,
    TextFile,
    RandomBytes,
    OtherProgramsEncryptedDatabase,
    NewerSchemaVersion,
};

} // namespace

Q_DECLARE_METATYPE(Damage)

class tst_StoreOpen : public QObject {
    Q_OBJECT

private slots:
    void refusedFileIsLeftAlone_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("says");
        const QString notOurs = QStringLiteral("the password is wrong or the file is not a Tallowby database");
        QTest::newRow("wrong password") << Damage::WrongPassword << ErrorNumber::CannotOpenDatabase << notOurs;
        QTest::newRow("no password") << Damage::NoPassword << ErrorNumber::CannotOpenDatabase
                                     << QStringLiteral("no database password is set");
        QTest::newRow("plain SQLite file") << Damage::PlainSqlite << ErrorNumber::CannotOpenDatabase << notOurs;
        QTest::newRow("empty file") << Damage::EmptyFile << ErrorNumber::CannotOpenDatabase
                                    << QStringLiteral("the file is empty");
        QTest::newRow("truncated inside the first page")
            << Damage::TruncatedInsidePageOne << ErrorNumber::CannotOpenDatabase << notOurs;
        QTest::newRow("truncated to half") << Damage::TruncatedToHalf << ErrorNumber::DatabaseDamaged
                                           << QStringLiteral("damaged");
        QTest::newRow("a page in the middle overwritten")
            << Damage::PageOverwritten << ErrorNumber::DatabaseDamaged << QStringLiteral("damaged");
        QTest::newRow("text file") << Damage::TextFile << ErrorNumber::CannotOpenDatabase << notOurs;
        QTest::newRow("random bytes") << Damage::RandomBytes << ErrorNumber::CannotOpenDatabase << notOurs;
        QTest::newRow("another program's encrypted database")
            << Damage::OtherProgramsEncryptedDatabase << ErrorNumber::CannotOpenDatabase << notOurs;
        QTest::newRow("newer schema version") << Damage::NewerSchemaVersion << ErrorNumber::CannotOpenDatabase
                                              << QStringLiteral("newer version");
    }

    void refusedFileIsLeftAlone()
    {
        QFETCH(Damage, damage);
        QFETCH(int, number);
        QFETCH(QString, says);

        TestProgram program(false);
        const QString path = program.databasePath();
        QString password = TestProgram::password();
        switch (damage) {
        case Damage::WrongPassword:
            DataStore::createDatabase(path, password);
            password = QStringLiteral("qx5284");
            break;
        case Damage::NoPassword:
            DataStore::createDatabase(path, password);
            password.clear();
            break;
        case Damage::PlainSqlite:
            makeOtherDatabase(path, QByteArray(), "CREATE TABLE tblHunters (ID INTEGER);");
            break;
        case Damage::EmptyFile:
            writeFile(path, QByteArray());
            break;
        case Damage::TruncatedInsidePageOne:
        case Damage::TruncatedToHalf: {
            DataStore::createDatabase(path, password);
            fillWithHunters(path);
            QFile f(path);
            const qint64 size = f.size();
            QVERIFY(size > 8 * 1024);
            QVERIFY(f.resize(damage == Damage::TruncatedToHalf ? (size / 2 / 1024) * 1024 : 500));
            break;
        }
        case Damage::PageOverwritten: {
            DataStore::createDatabase(path, password);
            fillWithHunters(path);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(f.size() / 2 / 1024 * 1024 + 100));
            f.write(QByteArray(300, 'x'));
            break;
        }
        case Damage::TextFile:
            writeFile(path, QByteArray("Shopping list\r\nshells, 2 boxes\r\ngloves\r\n").repeated(100));
            break;
        case Damage::RandomBytes: {
            QByteArray bytes(8192, '\0');
            quint32 x = 2463534242u;
            for (char &c : bytes) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                c = char(x);
            }
            writeFile(path, bytes);
            break;
        }
        case Damage::OtherProgramsEncryptedDatabase:
            makeOtherDatabase(path, password.toUtf8(), "CREATE TABLE recipes (name TEXT); PRAGMA user_version = 1;");
            break;
        case Damage::NewerSchemaVersion:
            DataStore::createDatabase(path, password);
            makeOtherDatabase(path, password.toUtf8(), "PRAGMA user_version = 2;");
            break;
        }
        const QByteArray before = hashOf(path);
        const QStringList filesBefore = filesIn(program.file(QStringLiteral("/mdb")));
        QVERIFY(!before.isEmpty());

        DataStore::configure(path, password);
        try {
            DataStore::open();
            QFAIL("the file was opened");
        } catch (const AppError &e) {
            QVERIFY2(e.number == number, qPrintable(e.description));
            QVERIFY2(e.description.contains(says), qPrintable(e.description));
        }
        QVERIFY(!DataStore::isOpen());

        // Operations fail the same way: reads throw, writes return false.
        DataStore store;
        QVERIFY_THROWS_EXCEPTION(AppError, store.GetHunters());
        HunterFields f;
        f[HunterPos::HunterID] = QStringLiteral("H-1");
        QVERIFY(!store.AddHunter(f));
        QCOMPARE(store.lastError().number, number);

        QCOMPARE(hashOf(path), before);
        QCOMPARE(filesIn(program.file(QStringLiteral("/mdb"))), filesBefore);
    }

    void missingFileIsNotMade()
    {
        TestProgram program(false);
        try {
            DataStore::open();
            QFAIL("a missing file was opened");
        } catch (const AppError &e) {
            QCOMPARE(e.number, ErrorNumber::FileNotFound);
        }
        QVERIFY(filesIn(program.file(QStringLiteral("/mdb"))).isEmpty());
    }

    void instancesShareOneConnection()
    {
        TestProgram program;
        QVERIFY(!DataStore::isOpen());
        { DataStore store; }
        QVERIFY(!DataStore::isOpen()); // making an instance opens nothing
        DataStore first;
        QVERIFY(first.GetHunters()->isEmpty());
        QVERIFY(DataStore::isOpen());
        HunterFields f;
        f[HunterPos::HunterID] = QStringLiteral("H-1");
        QVERIFY(first.AddHunter(f));
        DataStore second;
        QCOMPARE(second.GetHunters()->recordCount(), 1);
    }

    void reconfiguringClosesTheConnection()
    {
        TestProgram program;
        DataStore::open();
        QVERIFY(DataStore::isOpen());
        DataStore::configure(program.databasePath(), TestProgram::password());
        QVERIFY(DataStore::isOpen()); // the same settings keep it
        DataStore::configure(program.databasePath(), QStringLiteral("other"));
        QVERIFY(!DataStore::isOpen());
    }
};

QTEST_MAIN(tst_StoreOpen)
#include "tst_storeopen.moc"
