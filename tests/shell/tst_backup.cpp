#include "Confinement.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "WindowKit.h"
#include "app/DatabasePassword.h"
#include "app/Globals.h"
#include "owner/frmChangePassword.h"
#include "platform/ConfFile.h"
#include "platform/ProgramFolder.h"
#include "shell/Backups.h"
#include "shell/ErrorLog.h"
#include "shell/frmMain.h"
#include "shell/frmRestore.h"
#include "store/Backup.h"
#include "store/Connection.h"
#include "store/DataStore.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace store::backup;

namespace {

const QByteArray Marker = "MARKER-Q7Z-TALLOW";

QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray hashOf(const QString &path) {
    return QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256);
}

QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void addHunters(int count, int from = 1) {
    DataStore store;
    for (int i = from; i < from + count; ++i) {
        HunterFields f;
        f[HunterPos::HunterID] = QStringLiteral("H-%1").arg(i);
        f[HunterPos::FName] = QStringLiteral("Ada%1").arg(i);
        f[HunterPos::Notes] = QString::fromLatin1(Marker) + QString(150, QLatin1Char('n'));
        QVERIFY2(store.AddHunter(f), qPrintable(store.lastError().description));
    }
}

// Every backup is encrypted: a record's text is in none of their bytes.
void expectNoMarker(const QString &folder) {
    const QStringList files = filesIn(folder);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files)
        QVERIFY2(!bytesOf(folder + QLatin1Char('/') + name).contains(Marker), qPrintable(name));
}

std::int64_t huntersIn(const QString &file, const QString &password) {
    const Checked c = check(file, password);
    return c.state == State::Good ? c.counts[Hunters] : -1;
}

frmRestore *openRestore() {
    auto *w = frmRestore::showFor(nullptr);
    return w;
}

QTreeWidgetItem *rowOf(frmRestore *w, const QString &fileName) {
    const auto found = w->lvwBackups->findItems(fileName, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class tst_backup : public QObject {
    Q_OBJECT

private slots:
    void dailyBackupOncePerDayAndChecked() {
        TestProgram program;
        addHunters(3);
        const QString folder = app::Backups::folder();
        QVERIFY(app::Backups::Daily());
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("hunter-2026-06-15.mdb")});
        const Checked c = check(folder + QStringLiteral("/hunter-2026-06-15.mdb"), TestProgram::password());
        QCOMPARE(int(c.state), int(State::Good));
        QCOMPARE(c.counts, liveCounts());
        QCOMPARE(c.counts[Hunters], 3);
        QCOMPARE(QFileInfo(folder + QStringLiteral("/hunter-2026-06-15.mdb")).permissions() & 0x0077, 0);
        // The same day again writes nothing; the next day writes one more.
        QVERIFY(!app::Backups::Daily());
        program.setNow(QDateTime(QDate(2026, 6, 16), QTime(8, 0)));
        QVERIFY(app::Backups::Daily());
        // No -wal, -shm or temporary file is left beside the backups.
        QCOMPARE(filesIn(folder),
                 QStringList({QStringLiteral("hunter-2026-06-15.mdb"), QStringLiteral("hunter-2026-06-16.mdb")}));
        expectNoMarker(folder);
        QCOMPARE(program.dialogs().shown.size(), 0);
    }

    void backUpNowSaysWhere() {
        TestProgram program;
        addHunters(2);
        frmMain w;
        const QString path =
            QDir::toNativeSeparators(app::Backups::folder() + QStringLiteral("/hunter-2026-06-15-103000.mdb"));
        program.dialogs().answer(Dialogs::Ok, [&path](const ShownBox &b) {
            kit::expectBox(b,
                           QStringLiteral("The backup was written and checked:\r\n\r\n") + path +
                               QStringLiteral("\r\n\r\nIt holds 2 hunters, 0 weapons and 0 kills."),
                           Dialogs::Information);
        });
        kit::trigger(&w, "mnuUtilsBackUpNow");
        QVERIFY(program.dialogs().verifyDone());
        QCOMPARE(huntersIn(app::Backups::folder() + QStringLiteral("/hunter-2026-06-15-103000.mdb"),
                           TestProgram::password()),
                 2);
        expectNoMarker(app::Backups::folder());
    }

    void retention_data() {
        QTest::addColumn<QList<QDate>>("existing");
        QTest::addColumn<QList<QDate>>("kept");
        const QDate today(2026, 6, 15);
        QList<QDate> twenty, lastFourteen;
        for (int i = 0; i < 20; ++i)
            twenty << today.addDays(-i);
        for (int i = 0; i < 14; ++i)
            lastFourteen << today.addDays(-i);
        // 20 days back reach into May: the newest of May (May 27) is kept too.
        QTest::newRow("twenty days in a row") << twenty << (QList<QDate>(lastFourteen) << QDate(2026, 5, 31));
        QList<QDate> monthly, monthlyKept;
        for (int m = 0; m < 15; ++m) {
            monthly << QDate(2026, 6, 1).addMonths(-m) << QDate(2026, 6, 1).addMonths(-m).addDays(9);
        }
        // Fewer than 14 daily backups in all would be kept whole; here 30.
        QList<QDate> sorted = monthly;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        monthlyKept = sorted.mid(0, 14);
        for (int m = 0; m < 12; ++m)
            if (!monthlyKept.contains(QDate(2026, 6, 10).addMonths(-m)))
                monthlyKept << QDate(2026, 6, 10).addMonths(-m);
        QTest::newRow("two a month for fifteen months") << monthly << monthlyKept;
        QTest::newRow("fewer than fourteen")
            << QList<QDate>{QDate(2025, 1, 1), QDate(2026, 6, 1)} << QList<QDate>{QDate(2025, 1, 1), QDate(2026, 6, 1)};
    }

    void retention() {
        QFETCH(QList<QDate>, existing);
        QFETCH(QList<QDate>, kept);
        QTemporaryDir dir;
        for (const QDate &d : existing)
            QFile(dir.path() + QLatin1Char('/') + dailyName(d)).open(QIODevice::WriteOnly);
        // Backups made by hand or before a restore are the user's own.
        const QStringList others{QStringLiteral("hunter-2020-01-01-120000.mdb"),
                                 QStringLiteral("hunter-before-restore-2020-01-01-120000.mdb")};
        for (const QString &name : others)
            QFile(dir.path() + QLatin1Char('/') + name).open(QIODevice::WriteOnly);
        retain(dir.path(), QDate(2026, 6, 15));
        QStringList expected = others;
        for (const QDate &d : kept)
            expected << dailyName(d);
        expected.sort();
        QCOMPARE(filesIn(dir.path()), expected);
    }

    void damagedBackupIsShownAndRefused() {
        TestProgram program;
        addHunters(40);
        QVERIFY(app::Backups::Daily());
        const QString file = app::Backups::folder() + QStringLiteral("/hunter-2026-06-15.mdb");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write(QByteArray(64, '\x5a'));
        f.close();
        const QByteArray database = hashOf(program.databasePath());

        frmRestore *w = openRestore();
        QTreeWidgetItem *row = rowOf(w, QStringLiteral("hunter-2026-06-15.mdb"));
        QVERIFY(row);
        QCOMPARE(row->text(5), QStringLiteral("Damaged"));
        QVERIFY(!(row->flags() & Qt::ItemIsSelectable));
        QVERIFY(!w->cmdRestore->isEnabled());
        w->close();
        // Asked directly, the store refuses it too and leaves the database be.
        try {
            restore(file, TestProgram::password(), app::Backups::folder() + QStringLiteral("/x.mdb"));
            QFAIL("a damaged backup was restored");
        } catch (const AppError &e) {
            QCOMPARE(e.number, ErrorNumber::DatabaseDamaged);
        }
        QCOMPARE(hashOf(program.databasePath()), database);
        QVERIFY(!QFileInfo::exists(app::Backups::folder() + QStringLiteral("/x.mdb")));
    }

    void restoreReplacesDataDespiteLeftoverWal() {
        TestProgram program;
        addHunters(2);
        const auto saveOwner = [](const QString &name) {
            OwnerFields owner;
            owner[OwnerPos::Hunter] = name;
            std::uint8_t oneUse = 1;
            QVERIFY(DataStore().SaveOwner(owner, oneUse));
            app::OwnerName = name;
        };
        saveOwner(QStringLiteral("Old Owner"));
        QVERIFY(app::Backups::Daily());
        saveOwner(QStringLiteral("New Owner"));
        addHunters(3, 3); // now 5, the last ones still in the -wal
        const QString path = program.databasePath();
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
        const QByteArray staleWal = bytesOf(path + QStringLiteral("-wal"));
        // A -wal of the replaced file found beside it once every connection is
        // closed (another program, or a crash) must not be read into the new one.
        setStepHook([&](const char *step) {
            if (QByteArray(step) == "closed") {
                QFile wal(path + QStringLiteral("-wal"));
                QVERIFY(wal.open(QIODevice::WriteOnly));
                wal.write(staleWal);
            }
        });

        frmRestore *w = openRestore();
        QTreeWidgetItem *row = rowOf(w, QStringLiteral("hunter-2026-06-15.mdb"));
        QVERIFY(row);
        QCOMPARE(row->text(2), QStringLiteral("2"));
        QCOMPARE(row->text(5), QStringLiteral("Checked"));
        w->lvwBackups->setCurrentItem(row);
        program.dialogs().answer(Dialogs::Yes, [](const ShownBox &b) {
            kit::expectBox(b,
                           QStringLiteral("Replace the database with the backup made 6/15/26?\r\n\r\nThe backup "
                                          "holds 2 hunters, 0 weapons and 0 kills. Every open window is closed, and "
                                          "the database as it is now is kept as a backup first."),
                           Dialogs::Question, Dialogs::Yes | Dialogs::No, Dialogs::No);
        });
        program.dialogs().answer(Dialogs::Ok, [](const ShownBox &b) {
            QVERIFY(b.text.startsWith(QStringLiteral("The database was restored from the backup")));
            QCOMPARE(int(b.icon), int(Dialogs::Information));
        });
        kit::click(w, "cmdRestore");
        setStepHook({});
        QVERIFY(program.dialogs().verifyDone());

        QCOMPARE(DataStore().GetHunters()->recordCount(), 2);
        // Report titles follow the owner of the restored data.
        QCOMPARE(app::OwnerName, QStringLiteral("Old Owner"));
        QCOMPARE(int(check(path, TestProgram::password()).state), int(State::Good));
        const QString before = app::Backups::folder() + QStringLiteral("/hunter-before-restore-2026-06-15-103000.mdb");
        QCOMPARE(huntersIn(before, TestProgram::password()), 5);
        expectNoMarker(app::Backups::folder());
    }

    void fullDiskLeavesEverythingAsItWas() {
        TestProgram program;
        addHunters(80);
        const QString folder = app::Backups::folder();
        QDir().mkpath(folder);
        Confinement::SmallDisk disk(folder, 1024 * 1024);
        if (!disk.ok())
            QSKIP(qPrintable(QStringLiteral("no small disk can be mounted here: ") + disk.why()));
        QVERIFY(app::Backups::Daily());
        const QString older = folder + QStringLiteral("/hunter-2026-06-15.mdb");
        const QByteArray olderBytes = hashOf(older), database = hashOf(program.databasePath());
        disk.fill(QStringLiteral("filler"));

        program.setNow(QDateTime(QDate(2026, 6, 16), QTime(9, 0)));
        app::Backups::forgetReportedFailure();
        program.dialogs().answer(Dialogs::Ok, [](const ShownBox &b) {
            QVERIFY2(b.text.startsWith(QStringLiteral("The daily backup of the database could not be made.\r\n\r\n")),
                     qPrintable(b.text));
            QVERIFY2(b.text.contains(QStringLiteral("disk is full")), qPrintable(b.text));
            QVERIFY(b.text.endsWith(QStringLiteral("The database and the earlier backups are unchanged.")));
            QCOMPARE(int(b.icon), int(Dialogs::Warning));
        });
        QVERIFY(!app::Backups::Daily());
        // Once per start: the next attempt fails quietly.
        QVERIFY(!app::Backups::Daily());
        QVERIFY(program.dialogs().verifyDone());
        QCOMPARE(filesIn(folder), QStringList({QStringLiteral("filler"), QStringLiteral("hunter-2026-06-15.mdb")}));
        QCOMPARE(hashOf(older), olderBytes);
        QCOMPARE(hashOf(program.databasePath()), database);
        const QByteArray log = bytesOf(app::ErrorLog::path());
        QCOMPARE(log.count("The daily backup of the database could not be made."), 1);
        QVERIFY(!log.contains(TestProgram::password().toUtf8()));
    }

    void passwordChangeSurvivesAKillAtEachStep_data() {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<bool>("newInEffect");
        QTest::newRow("pending settings written, not renamed") << QByteArray("settings-synced") << 1 << false;
        QTest::newRow("pending settings in place") << QByteArray("settings-pending") << 1 << false;
        QTest::newRow("checkpointed") << QByteArray("checkpointed") << 1 << false;
        QTest::newRow("re-keyed") << QByteArray("rekeyed") << 1 << true;
        QTest::newRow("re-keyed and checkpointed") << QByteArray("rekey-checkpointed") << 1 << true;
        QTest::newRow("verified") << QByteArray("verified") << 1 << true;
        QTest::newRow("final settings written, not renamed") << QByteArray("settings-synced") << 2 << true;
        QTest::newRow("done") << QByteArray("settings-final") << 1 << true;
        QTest::newRow("not stopped") << QByteArray() << 0 << true;
    }

    void passwordChangeSurvivesAKillAtEachStep() {
        QFETCH(QByteArray, step);
        QFETCH(int, occurrence);
        QFETCH(bool, newInEffect);
        TestProgram program;
        addHunters(5);
        const QString conf = program.file(QStringLiteral("/tallowby.conf"));
        const QString next = QStringLiteral(" new; pass=\"word\" ");
        DataStore::closeShared(); // no open connection crosses the fork

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            int seen = 0;
            setStepHook([&](const char *name) {
                if (!step.isEmpty() && step == name && ++seen == occurrence)
                    ::raise(SIGKILL);
            });
            try {
                app::ChangeDatabasePassword(TestProgram::password(), next);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        if (step.isEmpty())
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        else
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the child was not stopped at its step");

        // What the next start does first.
        app::SettlePendingPassword();
        const QString stated = ProgramFolder::databasePassword();
        QCOMPARE(stated, newInEffect ? next : TestProgram::password());
        QVERIFY(ConfFile::databaseValue(QStringLiteral("PendingPassword")).isEmpty());
        QCOMPARE(huntersIn(program.databasePath(), stated), 5);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(conf).constData(), &st), 0);
        if (!(step == "settings-synced" && occurrence == 1))
            QCOMPARE(int(st.st_mode & 0777), 0600);
        // The other lines of the file are kept.
        QVERIFY(bytesOf(conf).startsWith("; Tallowby installation settings."));
    }

    void passwordWindowRefuses_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("wrong current") << "qx5284"
                                       << "abc"
                                       << "abc"
                                       << "The current password is not right. "
                                       << "txtCurrent";
        QTest::newRow("empty new") << "qx5283"
                                   << ""
                                   << ""
                                   << "Type the new password. "
                                   << "txtNew";
        QTest::newRow("same as now") << "qx5283"
                                     << "qx5283"
                                     << "qx5283"
                                     << "The new password is the same as the current one. "
                                     << "txtNew";
        QTest::newRow("confirmation differs")
            << "qx5283"
            << "abc"
            << "abd"
            << "The new password and its confirmation differ. Type the new password again. "
            << "txtConfirm";
    }

    void passwordWindowRefuses() {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestProgram program;
        const QByteArray conf = bytesOf(program.file(QStringLiteral("/tallowby.conf")));
        frmChangePassword *w = frmChangePassword::showFor(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (QLineEdit *box : {w->txtCurrent, w->txtNew, w->txtConfirm})
            QCOMPARE(box->echoMode(), QLineEdit::Password);
        w->txtCurrent->setText(current);
        w->txtNew->setText(typed);
        w->txtConfirm->setText(confirm);
        program.dialogs().answer(Dialogs::Ok,
                                 [&message](const ShownBox &b) { kit::expectBox(b, message, Dialogs::Warning); });
        kit::click(w, "cmdOK");
        QVERIFY(program.dialogs().verifyDone());
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QCOMPARE(bytesOf(program.file(QStringLiteral("/tallowby.conf"))), conf);
        w->close();
    }

    void passwordChangeAndAnEarlierBackup() {
        TestProgram program;
        addHunters(4);
        QVERIFY(app::Backups::Daily());
        addHunters(1, 5);
        const QString next = QStringLiteral("Tr0ut;season,2026");

        frmChangePassword *w = frmChangePassword::showFor(nullptr);
        w->txtCurrent->setText(TestProgram::password());
        w->txtNew->setText(next);
        w->txtConfirm->setText(next);
        program.dialogs().answer(Dialogs::Ok, [](const ShownBox &b) {
            kit::expectBox(b,
                           QStringLiteral("The database password was changed.\r\n\r\nBackups made before now keep "
                                          "the password they were made with."),
                           Dialogs::Information);
        });
        kit::click(w, "cmdOK");
        QVERIFY(program.dialogs().verifyDone());
        QCOMPARE(ProgramFolder::databasePassword(), next);
        QVERIFY(ConfFile::databaseValue(QStringLiteral("PendingPassword")).isEmpty());
        QCOMPARE(DataStore().GetHunters()->recordCount(), 5);
        DataStore::closeShared();
        QCOMPARE(huntersIn(program.databasePath(), next), 5);
        QCOMPARE(int(check(program.databasePath(), TestProgram::password()).state), int(State::OtherPassword));

        // The backup of the morning keeps its key: the list says so and the
        // restore asks for it.
        frmRestore *r = openRestore();
        QTreeWidgetItem *row = rowOf(r, QStringLiteral("hunter-2026-06-15.mdb"));
        QVERIFY(row);
        QCOMPARE(row->text(5), QStringLiteral("Earlier password"));
        r->lvwBackups->setCurrentItem(row);
        QVERIFY(r->txtBackupPassword->isEnabled());
        QCOMPARE(r->txtBackupPassword->echoMode(), QLineEdit::Password);
        r->txtBackupPassword->setText(QStringLiteral("wrong"));
        program.dialogs().answer(Dialogs::Ok, [](const ShownBox &b) {
            QVERIFY(b.text.startsWith(QStringLiteral("This backup was made before the database password was changed")));
            QCOMPARE(int(b.icon), int(Dialogs::Warning));
        });
        kit::click(r, "cmdRestore");
        r->txtBackupPassword->setText(TestProgram::password());
        program.dialogs().answer(Dialogs::Yes);
        program.dialogs().answer(Dialogs::Ok);
        kit::click(r, "cmdRestore");
        QVERIFY(program.dialogs().verifyDone());
        // Restored under the database's present key.
        QCOMPARE(DataStore().GetHunters()->recordCount(), 4);
        DataStore::closeShared();
        QCOMPARE(huntersIn(program.databasePath(), next), 4);
        expectNoMarker(app::Backups::folder());

        // Neither password was shown in any box or written to the log.
        for (const ShownBox &b : program.dialogs().shown) {
            QVERIFY(!b.text.contains(next));
            QVERIFY(!b.text.contains(TestProgram::password()));
            QVERIFY(!b.title.contains(next));
        }
        QVERIFY(!bytesOf(app::ErrorLog::path()).contains(next.toUtf8()));
    }

    void menuCommandsOpenTheirWindows() {
        TestProgram program;
        frmMain w;
        kit::trigger(&w, "mnuUtilsRestore");
        auto *restoreWindow = qobject_cast<frmRestore *>(QApplication::activeModalWidget()
                                                             ? QApplication::activeModalWidget()
                                                             : w.findChild<frmRestore *>(QStringLiteral("frmRestore")));
        QVERIFY(restoreWindow);
        restoreWindow->close();
        kit::trigger(&w, "mnuOwnerPassword");
        QVERIFY(w.findChild<frmChangePassword *>(QStringLiteral("frmChangePassword")));
        QCOMPARE(program.dialogs().shown.size(), 0);
    }

    void cleanup() {
        setStepHook({});
        app::Backups::forgetReportedFailure();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmRestore *>(w) || qobject_cast<frmChangePassword *>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TALLOWBY_TEST_MAIN_WITH_MOUNTS(tst_backup)
#include "tst_backup.moc"
