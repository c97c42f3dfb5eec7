// The daily backup beside the main window, on logbook-like data (see
// BenchKit.h):
// - start-up until the main window is shown and answers input, with the daily
//   backup due (it starts on its own thread) against the same start with
//   today's backup already there (goal: at most 1.1x);
// - a kill saved while the backup copies and checks (goal: under 100 ms);
// - how long the backup and its check take on their thread.
// Run headless:
//   bench_backup [kills ...] (default 10000 100000)
// With TALLOWBY_BENCH_KEEP=<folder>, each scale's filled database is kept
// there and reused by the next run.

#include "BenchKit.h"
#include "TestProgram.h"
#include "app/Globals.h"
#include "desktop/Clock.h"
#include "shell/Backups.h"
#include "shell/FileCheck.h"
#include "shell/Startup.h"
#include "shell/frmMain.h"
#include "store/Backup.h"
#include "store/RunLock.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {

void clearBackups(const QString &folder) {
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        dir.remove(name);
}

// Main(), then the daily backup started as main.cpp starts it, until the
// window has handled an event posted after both (it takes input).
double startOnce() {
    DataStore::closeShared();
    shell::resetStartupWindows();
    shell::loadMainWindow = [] { return new shell::frmMain; };
    bool answered = false;
    const double ms = bench::msOf([&] {
        if (!shell::Main())
            std::exit(1);
        shell::Backups::StartDaily(shell::mainWindow());
        QTimer::singleShot(0, shell::mainWindow(), [&answered] { answered = true; });
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    // Outside the timing: the program ends; the backup and the whole-file
    // check stop with the window.
    delete shell::mainWindow();
    shell::Backups::StopDaily();
    app::CloseSharedRowSet();
    app::DataStore.reset();
    store::RunLock::release();
    return ms;
}

QString today(const QString &folder) {
    return folder + QLatin1Char('/') + store::backup::dailyName(Clock::today());
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    std::printf("timer: %s; figures are min / median / max\n", bench::TimerName);
    std::vector<int> scales = bench::scales(argc, argv);
    if (argc < 2)
        scales = {10000, 100000};
    for (const int kills : scales) {
        TestProgram program;
        DataStore::closeShared();
        // TALLOWBY_BENCH_KEEP names a folder where each scale's filled file is
        // kept for the next run: filling takes minutes, a copy seconds.
        const QString keep = qEnvironmentVariable("TALLOWBY_BENCH_KEEP");
        const QString kept = keep.isEmpty() ? QString() : keep + QStringLiteral("/backup-%1.mdb").arg(kills);
        const bool reuse = !kept.isEmpty() && QFileInfo::exists(kept);
        if (reuse) {
            QFile::remove(program.databasePath());
            if (!QFile::copy(kept, program.databasePath()))
                return 1;
        }
        const double filled = reuse ? 0 : bench::fillLarge(program, TestProgram::password(), kills);
        if (!kept.isEmpty() && !reuse) {
            QDir().mkpath(keep);
            QFile::copy(program.databasePath(), kept);
        }
        program.execSql(QStringLiteral("DELETE FROM tblOwner; INSERT INTO tblOwner (Hunter, FName, LName, City, State,"
                                       " Zip, OneUse) VALUES ('Ann Lee', 'Ann', 'Lee', 'Bozeman', 'MT', '59715', 1);"));
        const QString folder = shell::Backups::folder();
        std::printf("\n== %d kills (file %.1f MB, filled in %.0f s)\n", kills,
                    QFileInfo(program.databasePath()).size() / 1048576.0, filled / 1000);
        std::fflush(stdout);

        // Today's backup, kept aside so that "not due" starts find it.
        DataStore::configure(program.databasePath(), TestProgram::password());
        store::backup::write(today(folder));
        const QString aside = program.file(QStringLiteral("/kept.mdb"));
        QFile::rename(today(folder), aside);

        // Start-up, due and not due in turns (today's backup moved aside and back).
        const bench::Paired p = bench::pairs(
            [&] {
                if (QFileInfo::exists(today(folder)))
                    QFile::rename(today(folder), aside);
                startOnce();
                clearBackups(folder);
            },
            [&] {
                if (QFileInfo::exists(aside))
                    QFile::rename(aside, today(folder));
                startOnce();
            },
            9);
        bench::printRatio("backup_due_startup_" + std::to_string(kills), p, 1.1, "start-up to input, daily backup due",
                          "start-up to input, backup made already");

        // Saves while the backup runs, and the backup's own time.
        clearBackups(folder);
        QFile::remove(aside);
        DataStore::closeShared();
        DataStore::configure(program.databasePath(), TestProgram::password());
        DataStore::open();
        QObject owner;
        std::vector<double> saves;
        int n = 0;
        const double backup = bench::msOf([&] {
            shell::Backups::StartDaily(&owner);
            QCoreApplication::processEvents();
            while (shell::Backups::DailyRunning()) {
                KillText text;
                KillInts numbers{};
                text[KillPos::KillID] = QStringLiteral("K-%1").arg(90000000 + ++n);
                text[KillPos::Hunter] = QStringLiteral("Ann Lee");
                text[KillPos::Animal] = QStringLiteral("Elk");
                numbers[KillNum::Qty] = 1;
                QDate day(2026, 6, 1);
                DataStore store;
                saves.push_back(bench::msOf([&] {
                    if (!store.AddKill(text, numbers, day))
                        std::printf("save failed: %s\n", qPrintable(store.lastError().description));
                }));
                QThread::msleep(100);
                QCoreApplication::processEvents();
            }
        });
        shell::Backups::WaitForDaily();
        const bool made = QFileInfo::exists(today(folder));
        std::printf("  %-44s %8.0f ms (%s)\n", "daily backup with its check, on its thread", backup,
                    made ? "written and checked" : "NOT written");
        const bench::Stats s = bench::statsOf(saves);
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms (%zu saves)\n", "a kill saved while the backup runs", s.min,
                    s.median, s.max, saves.size());
        bench::printValue("save_during_backup_" + std::to_string(kills), bench::Stats{s.max, s.max, s.max}, 100,
                          "ms(max)");
        bench::printValue("save_during_backup_median_" + std::to_string(kills), s, 100, "ms");
        std::fflush(stdout);

        // Leaving the program while the backup checks its copy, and while the
        // whole-file check runs: how long the window's thread waits.
        std::vector<double> leaveBackup, leaveCheck;
        for (int i = 0; i < 3; ++i) {
            clearBackups(folder);
            auto *main = new QObject;
            shell::Backups::StartDaily(main);
            QCoreApplication::processEvents();
            while (shell::Backups::DailyRunning() && !QDir(folder).entryList(QDir::Hidden | QDir::Files).size())
                QThread::msleep(5);
            QThread::msleep(300);
            leaveBackup.push_back(bench::msOf([&] { delete main; }));
            auto *window = new QObject;
            shell::FileCheck::start(window);
            QThread::msleep(300);
            leaveCheck.push_back(bench::msOf([&] { delete window; }));
        }
        const bench::Stats lb = bench::statsOf(leaveBackup), lc = bench::statsOf(leaveCheck);
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms\n", "leaving during the daily backup", lb.min, lb.median, lb.max);
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms\n", "leaving during the whole-file check", lc.min, lc.median,
                    lc.max);
        bench::printValue("leave_during_backup_" + std::to_string(kills), lb, 100, "ms");
        bench::printValue("leave_during_file_check_" + std::to_string(kills), lc, 100, "ms");
        std::fflush(stdout);
        DataStore::closeShared();
    }
    shell::resetStartupWindows();
    return 0;
}
