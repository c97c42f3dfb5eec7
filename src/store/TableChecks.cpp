#include "store/TableChecks.h"

#include "store/AppError.h"
#include "store/Background.h"
#include "store/Connection.h"
#include "store/FieldArrays.h"
#include "store/SharedConnection.h"

#include <QStringList>
#include <atomic>

using store::Connection;
using store::StatementUse;

QString store::checkWholeFile(Job *job) {
    // A restore or a password change stops the check: the file it was
    // reading is gone or keyed anew, and the restored file has been checked.
    std::atomic<bool> stopped{false};
    const auto toldToStop = [&stopped, job] { return stopped || (job && job->stopRequested()); };
    try {
        QString path, password;
        {
            std::lock_guard lock(store::shared::state().mutex);
            store::shared::connection(); // the file is proven before it is read whole
            path = store::shared::state().path;
            password = store::shared::state().password;
        }
        const std::unique_ptr<Connection> opened = Job::open(job, path, password, Connection::Access::ReadOnly);
        Connection &check = *opened;
        Job::Watch watch(job, check);
        check.setStopRequest([&stopped, job] {
            stopped = true;
            if (job)
                job->stop(); // its reads fail too: this SQLite's check heeds no interrupt
        });
        if (toldToStop())
            return QString();
        StatementUse q(check.cached("PRAGMA quick_check;"));
        const bool row = q->step();
        if (toldToStop())
            return QString();
        if (!row)
            return QStringLiteral("The database file could not be checked.");
        const QString first = q->text(0);
        if (first == QLatin1String("ok"))
            return QString();
        QStringList problems{first};
        while (problems.size() < 5 && q->step())
            problems.append(q->text(0));
        return QStringLiteral("The database file is damaged: %1").arg(problems.join(QStringLiteral("; ")));
    } catch (const AppError &e) {
        // Held off while the file changes, or stopped: not checked, not damaged.
        return toldToStop() || e.number == ErrorNumber::RecordLocked ? QString() : e.description;
    }
}

RowSetPtr store::firstRow(std::int16_t tableNumber) {
    static constexpr const char *First[] = {"SELECT * FROM tblHunters LIMIT 1;", "SELECT * FROM tblKills LIMIT 1;",
                                            "SELECT * FROM tblAnimals LIMIT 1;", "SELECT * FROM tblWeapons LIMIT 1;",
                                            "SELECT * FROM tblClubs LIMIT 1;",   "SELECT * FROM tblLicences LIMIT 1;"};
    if (tableNumber < 0 || tableNumber > TableNo::Licences)
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("There is no table number %1; the tables are numbered 0 to 5.").arg(tableNumber));
    return store::shared::read(First[tableNumber]);
}
