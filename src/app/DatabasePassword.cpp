#include "app/DatabasePassword.h"

#include "platform/ConfFile.h"
#include "platform/ProgramFolder.h"
#include "store/AppError.h"
#include "store/Backup.h"

#include <QFileInfo>

namespace app {

namespace {

QString databasePath() {
    return ProgramFolder::file(QStringLiteral("/mdb/hunter.mdb"));
}

bool opensWith(const QString &password) {
    return !password.isEmpty() &&
           store::backup::check(databasePath(), password).state != store::backup::State::OtherPassword;
}

} // namespace

void ChangeDatabasePassword(const QString &current, const QString &next) {
    if (current != ProgramFolder::databasePassword())
        throw AppError(ErrorNumber::CannotOpenDatabase, QStringLiteral("The current password is not right."));
    if (next.isEmpty() || !ConfFile::fitsOnOneLine(next))
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("The new password must not be empty and must fit on one line."));
    ConfFile::writeDatabasePassword(current, next);
    store::backup::reachedStep("settings-pending");
    try {
        store::backup::changePassword(current, next);
    } catch (...) {
        SettlePendingPassword();
        throw;
    }
    try {
        ConfFile::writeDatabasePassword(next);
    } catch (const AppError &e) {
        throw AppError(e.number, e.description + QStringLiteral(" The database now has the new password; "
                                                                "tallowby.conf states both, and the next start "
                                                                "keeps the new one."));
    }
    store::backup::reachedStep("settings-final");
}

void SettlePendingPassword() {
    const QString pending = ConfFile::databaseValue(QStringLiteral("PendingPassword"));
    if (pending.isEmpty() || !QFileInfo::exists(databasePath()))
        return;
    const QString stated = ProgramFolder::databasePassword();
    // The re-key is one transaction: the file opens with one of the two.
    if (!opensWith(stated) && opensWith(pending))
        ConfFile::writeDatabasePassword(pending);
    else
        ConfFile::writeDatabasePassword(stated);
}

} // namespace app
