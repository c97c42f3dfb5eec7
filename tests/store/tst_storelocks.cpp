// The process keeps SQLite's locks on the database whatever connections it
// opens, so another program that reads the file and closes it never takes the
// live -wal for a leftover; and the store knows every connection it has open,
// closes them all before the file is replaced or re-keyed, and refuses when
// one cannot be closed.

#include "Confinement.h"
#include "ProcessProbe.h"
#include "TestProgram.h"
#include "base/Cores.h"
#include "store/Backup.h"
#include "store/Connection.h"
#include "store/DataStore.h"
#include "store/DatabaseFiles.h"
#include "store/ReadQuery.h"
#include "store/TableChecks.h"

#include <QApplication>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using probe::hear;
using probe::say;
using probe::sharedLockHolder;

// Opens the second connection of one kind beside the store's own.
void openSecond(const QString &kind, std::unique_ptr<store::Connection> &kept) {
    if (kind == QLatin1String("whole-file check")) {
        if (!store::checkWholeFile().isEmpty())
            ::_exit(5);
    } else if (kind == QLatin1String("report read")) {
        store::readQuery("SELECT * FROM tblHunters;");
    } else if (kind == QLatin1String("grid read")) {
        store::readRows("SELECT * FROM tblKills;");
    } else if (kind == QLatin1String("window's own reader")) {
        kept = store::openReader();
        kept->scalar("SELECT count(*) FROM tblKills;");
    } else if (kind == QLatin1String("split read")) {
        std::int16_t kills = TableNo::Kills;
        if (DataStore().GetTable(kills)->recordCount() != 2)
            ::_exit(6);
    }
}

AnimalFields moose() {
    AnimalFields a;
    a[AnimalPos::AnimalID] = QStringLiteral("A-1");
    a[AnimalPos::Animal] = QStringLiteral("Moose");
    return a;
}

std::int64_t countIn(const QString &path, const char *sql) {
    store::Connection reader(path, TestProgram::password(), store::Connection::Access::QueryOnly);
    return reader.scalar(sql);
}

// A thread with a connection of its own to the database, as a backup running
// in the background has: it reads until asked to stop, if it listens.
class BackgroundReader {
public:
    BackgroundReader(const QString &path, bool listens) {
        m_thread = std::thread([this, path, listens] {
            store::Connection c(path, TestProgram::password(), store::Connection::Access::QueryOnly);
            if (listens)
                c.setStopRequest([this] { m_stop = true; });
            m_open = true;
            while (!m_stop && !m_quit) {
                try {
                    c.scalar("SELECT count(*) FROM tblHunters;");
                } catch (const AppError &) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        while (!m_open)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BackgroundReader() {
        m_quit = true;
        m_thread.join();
    }
    bool stopped() const { return m_stop; }

private:
    std::thread m_thread;
    std::atomic<bool> m_open{false}, m_stop{false}, m_quit{false};
};

} // namespace

class tst_StoreLocks : public QObject {
    Q_OBJECT

private slots:
    // Whatever second connection the program opens, it keeps its lock; an
    // outside program that then reads the file and closes it leaves the -wal,
    // and a save made afterwards survives a kill.
    void saveAfterAnOutsideReadSurvivesAKill_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"store alone", "whole-file check", "report read", "grid read", "window's own reader", "split read"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void saveAfterAnOutsideReadSurvivesAKill() {
        QFETCH(QString, kind);
        if (kind == QLatin1String("split read") && base::usableCores() < 2)
            QSKIP("split reads need two cores");
        TestProgram program;
        const QString path = program.databasePath();
        // Keys far apart make the kills table one for a split read.
        QVERIFY(program.execSql(QStringLiteral("INSERT INTO tblKills (rowid, KillID, Qty) VALUES (1, 'K-1', 1), "
                                               "(40001, 'K-2', 1);")));
        DataStore::closeShared(); // no connection crosses the fork

        int up[2], down[2];
        QCOMPARE(::pipe(up), 0);
        QCOMPARE(::pipe(down), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            try {
                DataStore::open();
                std::unique_ptr<store::Connection> kept;
                openSecond(kind, kept);
                say(up[1], 'u');
                hear(down[0]);
                AnimalFields a = moose();
                say(up[1], DataStore().AddAnimal(a) ? 's' : 'f');
                hear(down[0]); // killed here
            } catch (...) {
                ::_exit(4);
            }
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        const auto end = [&] {
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ::close(up[0]);
            ::close(down[1]);
            return status;
        };
        if (hear(up[0]) != 'u') {
            const int status = end();
            QFAIL(qPrintable(QStringLiteral("the store did not open (exit %1)").arg(WEXITSTATUS(status))));
        }
        const pid_t holder = sharedLockHolder(path);
        // Another program reads the file and closes it again.
        QCOMPARE(countIn(path, "SELECT count(*) FROM tblKills;"), 2);
        say(down[1], 'g');
        const char saved = hear(up[0]);
        end();
        QCOMPARE(holder, child);
        QCOMPARE(saved, 's');
        QCOMPARE(countIn(path, "SELECT count(*) FROM tblAnimals WHERE Animal = 'Moose';"), 1);
    }

    // The store closes every connection before a password change, also a
    // window's own, which then opens afresh with the new key.
    void passwordChangeClosesEveryConnection() {
        TestProgram program;
        const QString path = program.databasePath();
        std::unique_ptr<store::Connection> window = store::openReader();
        QCOMPARE(window->scalar("SELECT count(*) FROM tblHunters;"), 0);
        QVERIFY(store::readQuery("SELECT * FROM tblHunters;"));
        QCOMPARE(store::connections::openCount(path), 3);
        store::backup::changePassword(TestProgram::password(), QStringLiteral("elk-2026"));
        QVERIFY(!window->isOpen());
        QVERIFY_THROWS_EXCEPTION(AppError, window->scalar("SELECT count(*) FROM tblHunters;"));
        QCOMPARE(store::connections::openCount(path), 0);
        window = store::openReader();
        QCOMPARE(window->scalar("SELECT count(*) FROM tblHunters;"), 0);
    }

    // A connection in use on the thread that wants the file cannot be closed
    // under its user: the change is refused and nothing is closed.
    void connectionInUseRefusesTheChange_data() {
        QTest::addColumn<QString>("use");
        QTest::newRow("statement stepping") << "stepping";
        QTest::newRow("statement held outside the cache") << "held";
        QTest::newRow("transaction open") << "transaction";
    }

    void connectionInUseRefusesTheChange() {
        QFETCH(QString, use);
        TestProgram program;
        const QString path = program.databasePath();
        QVERIFY(program.execSql(QStringLiteral("INSERT INTO tblHunters (HunterID) VALUES ('H-1'), ('H-2');")));
        std::unique_ptr<store::Connection> window;
        store::Statement held;
        std::unique_ptr<store::Transaction> open;
        if (use == QLatin1String("transaction")) {
            window = std::make_unique<store::Connection>(path, TestProgram::password());
            open = std::make_unique<store::Transaction>(*window);
        } else {
            window = store::openReader();
            if (use == QLatin1String("held"))
                held = window->prepare("SELECT HunterID FROM tblHunters;");
            else
                QVERIFY(window->cached("SELECT HunterID FROM tblHunters;").step());
        }
        try {
            store::backup::changePassword(TestProgram::password(), QStringLiteral("elk-2026"));
            QFAIL("the password was changed under a connection in use");
        } catch (const AppError &e) {
            QCOMPARE(e.description, QStringLiteral("The database is still being read or written by an open window; "
                                                   "nothing was changed. Let it finish, or close it, and try again."));
        }
        QVERIFY(window->isOpen());
        open.reset();
        held = store::Statement();
        window.reset();
        DataStore::closeShared();
        QCOMPARE(countIn(path, "SELECT count(*) FROM tblHunters;"), 2);
    }

    // Work on another thread is asked to stop and waited for; work that does
    // not stop in time makes the restore refuse, leaving the database alone.
    void backgroundWorkIsStoppedOrTheRestoreRefused_data() {
        QTest::addColumn<bool>("listens");
        QTest::newRow("work that stops when asked") << true;
        QTest::newRow("work that does not stop") << false;
    }

    void backgroundWorkIsStoppedOrTheRestoreRefused() {
        QFETCH(bool, listens);
        TestProgram program;
        const QString path = program.databasePath();
        const QString folder = program.file(QStringLiteral("/backup"));
        store::backup::write(folder + QStringLiteral("/hunter-2026-06-15.mdb"));
        QVERIFY(program.execSql(QStringLiteral("INSERT INTO tblHunters (HunterID) VALUES ('H-1');")));
        const auto savedWait = store::closingWait();
        store::closingWait() = std::chrono::milliseconds(300);
        {
            BackgroundReader reader(path, listens);
            try {
                store::backup::restore(folder + QStringLiteral("/hunter-2026-06-15.mdb"), TestProgram::password(),
                                       folder + QStringLiteral("/hunter-before-restore-2026-06-15-103000.mdb"));
                QVERIFY(listens);
            } catch (const AppError &e) {
                QVERIFY2(!listens, qPrintable(e.description));
                QCOMPARE(e.description,
                         QStringLiteral("The database is still in use by work running in the background (a backup "
                                        "or a check), which did not stop in time; nothing was changed. Try again in "
                                        "a moment."));
            }
            QCOMPARE(reader.stopped(), listens);
        }
        store::closingWait() = savedWait;
        DataStore::closeShared();
        QCOMPARE(countIn(path, "SELECT count(*) FROM tblHunters;"), listens ? 0 : 1);
    }

    // The journals are never removed, nor the file replaced, under an open
    // connection of the process.
    void filesStayWhileAConnectionIsOpen() {
        TestProgram program;
        const QString path = program.databasePath();
        QVERIFY(program.execSql(QStringLiteral("INSERT INTO tblHunters (HunterID) VALUES ('H-1');")));
        DataStore::open();
        const QString other = program.file(QStringLiteral("/mdb/other.mdb"));
        QVERIFY(QFile::copy(path, other));
        QVERIFY_THROWS_EXCEPTION(AppError, store::files::removeJournals(path));
        QVERIFY_THROWS_EXCEPTION(AppError, store::files::replace(path, other));
        QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
        QVERIFY(QFileInfo::exists(path + QStringLiteral("-shm")));
        QVERIFY(QFileInfo::exists(other));
        QCOMPARE(DataStore().GetHunters()->recordCount(), 1);
    }

    // While the file is held, another thread cannot open it.
    void noConnectionOpensWhileTheFileIsHeld() {
        TestProgram program;
        const QString path = program.databasePath();
        QString refused;
        {
            store::connections::Exclusive alone(path);
            std::thread([&] {
                try {
                    store::Connection c(path, TestProgram::password(), store::Connection::Access::QueryOnly);
                } catch (const AppError &e) {
                    refused = e.description;
                }
            }).join();
            // The holder's own thread may.
            store::Connection mine(path, TestProgram::password(), store::Connection::Access::QueryOnly);
        }
        QCOMPARE(refused, QStringLiteral("The database file is being replaced or re-keyed; try again when that has "
                                         "finished."));
        std::thread([&] {
            store::Connection c(path, TestProgram::password(), store::Connection::Access::QueryOnly);
        }).join();
    }
};

TALLOWBY_TEST_MAIN_WITH_MOUNTS(tst_StoreLocks)
#include "tst_storelocks.moc"
