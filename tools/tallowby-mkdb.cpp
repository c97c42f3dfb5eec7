// Makes the empty database of an installation: mdb/hunter.mdb under the
// program folder, with the schema and no rows, keyed with the password of the
// installation's settings. An existing database is never touched.

#include "platform/ProgramFolder.h"
#include "store/DataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The first argument is the tool's own name, so exactly one folder must follow.
    if (args.size() != 2) {
        std::fprintf(stderr, "Usage: tallowby-mkdb <program folder>\n");
        return 2;
    }
    // A relative folder is resolved against the current directory.
    const QString folder = QDir::cleanPath(QDir(args.at(1)).absolutePath());
    // Set before the calls below, so that the database path and the password belong to this
    // installation.
    ProgramFolder::setPath(folder);
    const QString database = ProgramFolder::file(QStringLiteral("/mdb/hunter.mdb"));
    // Counts as success, so the tool can be run again. The test comes before the password is read,
    // so an existing database needs none.
    if (QFileInfo::exists(database)) {
        std::printf("%s exists; left as it is.\n", qPrintable(QDir::toNativeSeparators(database)));
        return 0;
    }
    const QString password = ProgramFolder::databasePassword();
    // Stops before any folder is created.
    if (password.isEmpty()) {
        std::fprintf(stderr, "tallowby-mkdb: %s sets no [Database] Password; no database was made.\n",
                     qPrintable(QDir::toNativeSeparators(ProgramFolder::file(QStringLiteral("/tallowby.conf")))));
        return 1;
    }
    // Also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(database).absolutePath())) {
        std::fprintf(stderr, "tallowby-mkdb: cannot make the folder %s\n",
                     qPrintable(QDir::toNativeSeparators(QFileInfo(database).absolutePath())));
        return 1;
    }
    try {
        DataStore::createDatabase(database, password);
    } catch (const AppError &e) {
        std::fprintf(stderr, "tallowby-mkdb: %s\n", qPrintable(e.description));
        return 1;
    }
    std::printf("Made the empty database %s\n", qPrintable(QDir::toNativeSeparators(database)));
    return 0;
}
