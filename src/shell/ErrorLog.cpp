#include "shell/ErrorLog.h"

#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace app::ErrorLog {

namespace {
const QString crlf = QStringLiteral("\r\n");

// The locale's time format with seconds, without a time-zone part.
QString timeFormat(const QLocale &locale)
{
    QString fmt = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    fmt.remove(zone);
    return fmt.trimmed();
}
} // namespace

QString dashBar() { return QLatin1Char('%') + QString(51, QLatin1Char('-')) + QLatin1Char('%'); }
QString spaceBar() { return QLatin1Char('%') + QString(51, QLatin1Char(' ')) + QLatin1Char('%'); }

QString timeLine(const QDateTime &when, int number)
{
    const QLocale locale;
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    const QString time = locale.toString(when.time(), timeFormat(locale));
    const QString sign = number < 0 ? QString() : QStringLiteral(" ");
    return date + time + QStringLiteral("Error:") + sign + QString::number(number);
}

QString path() { return ProgramFolder::file(QStringLiteral("/error.log")); }

bool write(int number, const QString &description, const QString &procedure)
{
    QFile file(path());
    const bool isNew = !file.exists();
    // The log is the user's alone, like the rest of their data.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QStringList lines;
    if (isNew)
        lines << dashBar() << QStringLiteral("           Tallowby - Error Log") << dashBar();
    lines << spaceBar() << timeLine(Clock::now(), number) << procedure << QStringLiteral("---") << description
          << dashBar();
    const QByteArray bytes = (lines.join(crlf) + crlf).toUtf8();
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

} // namespace app::ErrorLog
