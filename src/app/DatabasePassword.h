#pragma once

#include <QString>

namespace app {

// Changes the database password: tallowby.conf first states the new password
// beside the current one, the store re-keys the database and proves the new
// key, then tallowby.conf keeps only the new one. Whatever stops it, the
// database opens with a password tallowby.conf states. Throws AppError.
void ChangeDatabasePassword(const QString &current, const QString &next);

// Start-up, before the database is opened: when a password change was cut
// short, keeps in tallowby.conf the password that opens the database.
void SettlePendingPassword();

} // namespace app
