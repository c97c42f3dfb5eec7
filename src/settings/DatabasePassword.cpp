#include "settings/DatabasePassword.h"

#include "desktop/ProgramFolder.h"
#include "settings/ConfFile.h"
#include "settings/Keyring.h"
#include "store/AppError.h"
#include "store/Backup.h"

#include <QDir>
#include <QFile>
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

QString keptValue(PasswordKept kept) {
    switch (kept) {
    case PasswordKept::Keyring:
        return QStringLiteral("Keyring");
    case PasswordKept::Ask:
        return QStringLiteral("Ask");
    case PasswordKept::SettingsFile:
        break;
    }
    return QStringLiteral("SettingsFile");
}

void changeInFile(const QString &current, const QString &next) {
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

void changeInKeyring(const QString &current, const QString &next) {
    Keyring::write(next, Keyring::Slot::Pending);
    store::backup::reachedStep("keyring-pending");
    try {
        store::backup::changePassword(current, next);
    } catch (...) {
        try {
            SettlePendingPassword();
        } catch (const std::exception &) {
            // The keyring item left over is settled at the next start.
        }
        throw;
    }
    try {
        Keyring::write(next);
        store::backup::reachedStep("keyring-stored");
        Keyring::remove(Keyring::Slot::Pending);
    } catch (const AppError &e) {
        throw AppError(e.number, e.description + QStringLiteral(" The database now has the new password; the "
                                                                "keyring holds both, and the next start keeps the "
                                                                "new one."));
    }
    store::backup::reachedStep("keyring-settled");
}

} // namespace

PasswordKept passwordKept() {
    const QString kept = ConfFile::databaseValue(QStringLiteral("PasswordKept")).trimmed();
    if (kept.compare(QStringLiteral("Keyring"), Qt::CaseInsensitive) == 0)
        return PasswordKept::Keyring;
    if (kept.compare(QStringLiteral("Ask"), Qt::CaseInsensitive) == 0)
        return PasswordKept::Ask;
    return PasswordKept::SettingsFile;
}

QString keptChoice(PasswordKept kept) {
    switch (kept) {
    case PasswordKept::Keyring:
        return QStringLiteral("In the desktop's keyring");
    case PasswordKept::Ask:
        return QStringLiteral("Nowhere: ask at every start");
    case PasswordKept::SettingsFile:
        break;
    }
    return QStringLiteral("In the settings file");
}

QString shippedPassword() {
    return QStringLiteral("qx5283");
}

QString passwordInEffect() {
    return store::configuredPassword();
}

void ChangeDatabasePassword(const QString &current, const QString &next) {
    if (current != passwordInEffect())
        throw AppError(ErrorNumber::CannotOpenDatabase, QStringLiteral("The current password is not right."));
    if (next.isEmpty() || !ConfFile::fitsOnOneLine(next))
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("The new password must not be empty and must fit on one line."));
    switch (passwordKept()) {
    case PasswordKept::SettingsFile:
        changeInFile(current, next);
        break;
    case PasswordKept::Keyring:
        changeInKeyring(current, next);
        break;
    case PasswordKept::Ask:
        // Nothing holds it: the re-key is one transaction, and the user
        // knows both passwords.
        store::backup::changePassword(current, next);
        break;
    }
}

void KeepPasswordIn(PasswordKept kept) {
    const PasswordKept was = passwordKept();
    if (kept == was)
        return;
    const QString password = passwordInEffect();
    if (password.isEmpty())
        throw AppError(ErrorNumber::ObjectMissing, QStringLiteral("The database password is not known."));
    if (kept == PasswordKept::Keyring) {
        Keyring::write(password);
        store::backup::reachedStep("keyring-stored");
    }
    if (kept == PasswordKept::SettingsFile)
        ConfFile::writeDatabasePassword(password);
    else
        ConfFile::writeKeptElsewhere(keptValue(kept));
    store::backup::reachedStep("settings-kept");
    if (was == PasswordKept::Keyring) {
        try {
            Keyring::remove();
        } catch (const AppError &e) {
            throw AppError(e.number, e.description + QStringLiteral(" The password is kept as chosen; remove the "
                                                                    "item from the keyring by hand."));
        }
        store::backup::reachedStep("keyring-removed");
    }
}

void SettlePendingPassword() {
    // A write of tallowby.conf cut short leaves its temporary file, which may
    // state a password the settings no longer keep.
    const QDir folder(ProgramFolder::path());
    for (const QString &name :
         folder.entryList({QStringLiteral(".tallowby.conf.*.new")}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
    if (!QFileInfo::exists(databasePath()))
        return;
    switch (passwordKept()) {
    case PasswordKept::SettingsFile: {
        const QString pending = ConfFile::databaseValue(QStringLiteral("PendingPassword"));
        if (pending.isEmpty())
            return;
        const QString stated = ProgramFolder::databasePassword();
        // The re-key is one transaction: the file opens with one of the two.
        if (!opensWith(stated) && opensWith(pending))
            ConfFile::writeDatabasePassword(pending);
        else
            ConfFile::writeDatabasePassword(stated);
        return;
    }
    case PasswordKept::Keyring: {
        const Keyring::Read pending = Keyring::read(Keyring::Slot::Pending);
        if (pending.state != Keyring::State::Found)
            return;
        const Keyring::Read stated = Keyring::read();
        if (stated.state == Keyring::State::Found ? !opensWith(stated.password) && opensWith(pending.password)
                                                  : opensWith(pending.password))
            Keyring::write(pending.password);
        Keyring::remove(Keyring::Slot::Pending);
        return;
    }
    case PasswordKept::Ask:
        return;
    }
}

} // namespace app
