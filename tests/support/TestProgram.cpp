#include "TestProgram.h"

#include "ScriptedDialogs.h"
#include "app/Globals.h"
#include "desktop/Clock.h"
#include "desktop/ProgramFolder.h"
#include "store/DataStore.h"
#include "store/RunLock.h"

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace {
void copyTree(const QString &from, const QString &to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
        QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}
// The empty database is made once per test process and copied for each
// test: making one derives the key, which is slow on purpose.
void makeDatabase(const QString &path, const QString &password) {
    static QTemporaryDir templateDir;
    static QString templatePath;
    if (templatePath.isEmpty()) {
        const QString made = templateDir.path() + QStringLiteral("/hunter.mdb");
        DataStore::createDatabase(made, password);
        templatePath = made;
    }
    if (!QFile::copy(templatePath, path))
        DataStore::createDatabase(path, password);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
} // namespace

QString TestProgram::sourceDir() {
    return QStringLiteral(TALLOWBY_SOURCE_DIR);
}

TestProgram::TestProgram(bool withDatabase)
    : m_dir(std::make_unique<QTemporaryDir>()), m_previousCurrentFolder(QDir::currentPath()) {
    app::setProcessExit([](int code) { throw ShutDownCalled{code}; });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    copyTree(sourceDir() + QStringLiteral("/program"), folder());
    // Pictures made by the build (if any) sit in the build tree.
    const QString built = QStringLiteral(TALLOWBY_BINARY_DIR) + QStringLiteral("/program");
    if (QDir(built).exists())
        copyTree(built, folder());
    QDir().mkpath(folder() + QStringLiteral("/mdb"));
    ProgramFolder::setPath(folder());
    DataStore::closeShared();
    store::RunLock::release();
    DataStore::setClock([] { return Clock::now(); });
    app::DataStore.reset();
    app::SharedRowSet.reset();
    app::OwnerName.clear();
    app::OwnerCityLine.clear();
    app::ErrorProcName.clear();
    if (withDatabase)
        makeDatabase(databasePath(), password());
    DataStore::configure(databasePath(), password());
    m_dialogs = &ScriptedDialogs::install();
    setNow(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
}

TestProgram::~TestProgram() {
    Clock::setSource({});
    app::DataStore.reset();
    app::SharedRowSet.reset();
    DataStore::closeShared();
    DataStore::setClock({});
    store::RunLock::release();
    ScriptedDialogs::uninstall();
    ProgramFolder::setPath(QString());
    app::setProcessExit({});
    QDir::setCurrent(m_previousCurrentFolder);
}

QString TestProgram::folder() const {
    return m_dir->path();
}

void TestProgram::setNow(const QDateTime &now) {
    m_now = now;
    m_reads = 0;
    Clock::setSource([this] {
        ++m_reads;
        return m_now;
    });
}

void TestProgram::setSteppingClock(const QDateTime &start, int msecsPerRead) {
    m_now = start;
    m_reads = 0;
    Clock::setSource([this, msecsPerRead] {
        ++m_reads;
        m_now = m_now.addMSecs(msecsPerRead);
        return m_now;
    });
}

bool TestProgram::execSql(const QString &sql) const {
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const QByteArray script =
        QStringLiteral("PRAGMA key = '%1'; PRAGMA busy_timeout = 5000; %2").arg(password(), sql).toUtf8();
    char *message = nullptr;
    if (ok && sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        QTest::qFail(qPrintable(QStringLiteral("SQL failed: %1: %2").arg(sql, QString::fromUtf8(message))), __FILE__,
                     __LINE__);
        ok = false;
    }
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}
