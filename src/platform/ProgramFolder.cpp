#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
QString &overridePath()
{
    static QString p;
    return p;
}
} // namespace

QString ProgramFolder::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QString home = qEnvironmentVariable("TALLOWBY_HOME");
    QString p = !home.isEmpty() ? home : QCoreApplication::applicationDirPath();
    p = QDir::cleanPath(QDir(p).absolutePath());
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString ProgramFolder::file(const QString &relative) { return path() + relative; }

void ProgramFolder::setPath(const QString &folder) { overridePath() = folder; }

QString ProgramFolder::databasePassword()
{
    QSettings settings(file(QStringLiteral("/tallowby.conf")), QSettings::IniFormat);
    return settings.value(QStringLiteral("Database/Password")).toString();
}
