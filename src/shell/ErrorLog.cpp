#include "shell/ErrorLog.h"

#include "desktop/Clock.h"
#include "desktop/ProgramFolder.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace shell::ErrorLog {

namespace {
const QString crlf = QStringLiteral("\r\n");

QString &failure() {
    static QString why;
    return why;
}

// The locale's time format with seconds, without a time-zone part.
QString timeFormat(const QLocale &locale) {
    QString fmt = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    fmt.remove(zone);
    return fmt.trimmed();
}
} // namespace

QString dashBar() {
    return QLatin1Char('%') + QString(51, QLatin1Char('-')) + QLatin1Char('%');
}
QString spaceBar() {
    return QLatin1Char('%') + QString(51, QLatin1Char(' ')) + QLatin1Char('%');
}

QString timeLine(const QDateTime &when, int number) {
    const QLocale locale;
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    const QString time = locale.toString(when.time(), timeFormat(locale));
    const QString sign = number < 0 ? QString() : QStringLiteral(" ");
    return date + time + QStringLiteral("Error:") + sign + QString::number(number);
}

QString path() {
    return ProgramFolder::file(QStringLiteral("/error.log"));
}

bool write(int number, const QString &description, const QString &procedure) {
    QFile file(path());
    // The log is the user's alone, like the rest of their data.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        failure() = file.errorString();
        return false;
    }
    failure().clear();
    // By size, not existence: an empty file still needs its title block.
    const bool isNew = file.size() == 0;
    QStringList lines;
    if (isNew)
        lines << dashBar() << QStringLiteral("           Tallowby - Error Log") << dashBar();
    lines << spaceBar() << timeLine(Clock::now(), number) << procedure << QStringLiteral("---") << description
          << dashBar();
    const QByteArray bytes = (lines.join(crlf) + crlf).toUtf8();
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    if (!ok || file.error() != QFileDevice::NoError) {
        failure() = file.errorString();
        return false;
    }
    return true;
}

QString lastFailure() {
    return failure();
}

} // namespace shell::ErrorLog
