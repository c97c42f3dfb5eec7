#include "TestProgram.h"

#include "ScriptedDialogs.h"
#include "app/Globals.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "store/DataStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace {
void copyTree(const QString &from, const QString &to)
{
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
void makeDatabase(const QString &path, const QString &password)
{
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

QString TestProgram::sourceDir() { return QStringLiteral(TALLOWBY_SOURCE_DIR); }

TestProgram::TestProgram(bool withDatabase)
    : m_dir(std::make_unique<QTemporaryDir>())
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    copyTree(sourceDir() + QStringLiteral("/program"), folder());
    // Pictures made by the build (if any) sit in the build tree.
    const QString built = QStringLiteral(TALLOWBY_BINARY_DIR) + QStringLiteral("/program");
    if (QDir(built).exists())
        copyTree(built, folder());
    QDir().mkpath(folder() + QStringLiteral("/mdb"));
    ProgramFolder::setPath(folder());
    DataStore::closeShared();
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

TestProgram::~TestProgram()
{
    Clock::setSource({});
    app::DataStore.reset();
    app::SharedRowSet.reset();
    DataStore::closeShared();
    ScriptedDialogs::uninstall();
    ProgramFolder::setPath(QString());
}

QString TestProgram::folder() const { return m_dir->path(); }

void TestProgram::setNow(const QDateTime &now)
{
    m_now = now;
    Clock::setSource([this] { return m_now; });
}
