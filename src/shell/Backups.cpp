#include "shell/Backups.h"

#include "app/ChildWindows.h"
#include "app/Globals.h"
#include "app/RecordFlow.h"
#include "owner/frmConfig.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Pointer.h"
#include "platform/ProgramFolder.h"
#include "shell/ErrorLog.h"
#include "shell/Startup.h"
#include "store/Backup.h"

#include <QDir>
#include <QTimer>

namespace app::Backups {

namespace {
QString many(qint64 n, const char *one, const char *more) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? one : more);
}
} // namespace

QString Holdings(const store::backup::Counts &counts) {
    return QStringLiteral("%1, %2 and %3")
        .arg(many(counts[store::backup::Hunters], "hunter", "hunters"),
             many(counts[store::backup::Weapons], "weapon", "weapons"),
             many(counts[store::backup::Kills], "kill", "kills"));
}

namespace {

const QString crlf = QStringLiteral("\r\n");

bool &failureReported() {
    static bool reported = false;
    return reported;
}

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

QString holds(const store::backup::Counts &counts) {
    return QStringLiteral("It holds %1.").arg(Holdings(counts));
}

// The entry in error.log, and the box; the box says when the entry could not be written.
void report(const AppError &e, const QString &what, const QString &procedure, const QString &after,
            Dialogs::Icon icon) {
    const bool logged = ErrorLog::write(e.number, what + QLatin1Char(' ') + e.description, procedure);
    Pointer::arrow();
    QString text = what + crlf + crlf + e.description + crlf + crlf + after;
    if (!logged)
        text += crlf + crlf + QStringLiteral("(This error could not be written to ") + native(ErrorLog::path()) +
                QStringLiteral(": ") + ErrorLog::lastFailure() + QStringLiteral(".)");
    Dialogs::show(text, Dialogs::Ok, icon, AppInfo::title());
}

const QString untouched = QStringLiteral("The database and the earlier backups are unchanged.");

} // namespace

QString folder() {
    return ProgramFolder::file(QStringLiteral("/backup"));
}

bool Daily() {
    const QDate today = Clock::today();
    for (const store::backup::Entry &e : store::backup::list(folder()))
        if (e.kind != store::backup::Kind::BeforeRestore && e.made.date() >= today)
            return false;
    try {
        store::backup::write(folder() + QLatin1Char('/') + store::backup::dailyName(today));
        // Older backups go only once the new one has passed its check.
        store::backup::retain(folder(), today);
        return true;
    } catch (const std::exception &failure) {
        if (failureReported())
            return false;
        failureReported() = true;
        report(asAppError(failure), QStringLiteral("The daily backup of the database could not be made."),
               QStringLiteral("Daily Backup"), untouched, Dialogs::Warning);
        return false;
    }
}

void StartDaily(QObject *owner) {
    QTimer::singleShot(0, owner, [] { Daily(); });
    auto *hourly = new QTimer(owner);
    hourly->setObjectName(QStringLiteral("tmrDailyBackup"));
    QObject::connect(hourly, &QTimer::timeout, owner, [] { Daily(); });
    hourly->start(60 * 60 * 1000);
}

void BackUpNow() {
    const QString target = folder() + QLatin1Char('/') + store::backup::manualName(Clock::now());
    try {
        Pointer::hourglass();
        const store::backup::Counts counts = store::backup::write(target);
        Pointer::arrow();
        Dialogs::show(QStringLiteral("The backup was written and checked:") + crlf + crlf + native(target) + crlf +
                          crlf + holds(counts),
                      Dialogs::Ok, Dialogs::Information, AppInfo::title());
    } catch (const std::exception &failure) {
        report(asAppError(failure), QStringLiteral("The backup could not be made."), QStringLiteral("Back Up Now"),
               untouched, Dialogs::Critical);
    }
}

bool Restore(const QString &file, const QString &filePassword) {
    const QString before = folder() + QLatin1Char('/') + store::backup::beforeRestoreName(Clock::now());
    // No window may go on showing or saving the data being replaced.
    if (QMdiArea *area = childArea())
        area->closeAllSubWindows();
    if (frmConfig *owner = frmConfig::openInstance())
        owner->close();
    CloseSharedRowSet();
    try {
        Pointer::hourglass();
        store::backup::restore(file, filePassword, before);
        // Report titles name the owner of the data now in place.
        passOver([] {
            RowSetPtr owner = ::DataStore().GetOwner();
            if (owner && !owner->isEmpty()) {
                owner->moveFirst();
                ReadOwnerLines(*owner);
            }
        });
        Pointer::arrow();
        Dialogs::show(QStringLiteral("The database was restored from the backup") + crlf + crlf + native(file) + crlf +
                          crlf + QStringLiteral("The data as they were before are kept in") + crlf + crlf +
                          native(before),
                      Dialogs::Ok, Dialogs::Information, AppInfo::title());
        return true;
    } catch (const std::exception &failure) {
        report(asAppError(failure), QStringLiteral("The backup could not be restored."),
               QStringLiteral("Restore From Backup"), QStringLiteral("The database is left as it was."),
               Dialogs::Critical);
        return false;
    }
}

void forgetReportedFailure() {
    failureReported() = false;
}

} // namespace app::Backups
