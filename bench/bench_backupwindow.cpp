// The window's thread while a backup of a large logbook is made (see
// BenchKit.h for the logbook):
// - Back Up Now from the main window's menu: the longest the window's thread
//   went without handling an event, from the click until the outcome box,
//   against the same backup written on the window's thread (as it once was);
// - the Import window's import of a one-row file, whose first step is a
//   verified backup: the same longest wait, from the click until the box.
// Goal for both: under 100 ms. Run headless:
//   bench_backupwindow [kills ...] (default 300000)
// With TALLOWBY_BENCH_KEEP=<folder>, each scale's filled database is kept
// there and reused by the next run.

#include "BenchKit.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "app/Globals.h"
#include "desktop/Clock.h"
#include "shell/Backups.h"
#include "shell/frmImport.h"
#include "shell/frmMain.h"
#include "store/Backup.h"
#include "store/DataStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// The longest gap between two runs of a 10 ms timer on the window's thread
// while `running` holds: how long a click or a repaint would have waited.
double longestWait(const std::function<bool()> &running) {
    QElapsedTimer since;
    since.start();
    double longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
        since.restart();
    });
    tick.start();
    while (running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
    longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
    return longest;
}

void clearBackups(const QString &folder) {
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        dir.remove(name);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    std::printf("timer: %s; figures are min / median / max\n", bench::TimerName);
    std::vector<int> scales = bench::scales(argc, argv);
    if (argc < 2)
        scales = {300000};
    for (const int kills : scales) {
        TestProgram program;
        DataStore::closeShared();
        if (!bench::logbook(program, TestProgram::password(), kills))
            return 1;
        DataStore::configure(program.databasePath(), TestProgram::password());
        DataStore::open();
        const QString folder = shell::Backups::folder();
        const std::string scale = std::to_string(kills);
        QDir().mkpath(folder);

        // As Back Up Now once ran: on the window's thread, which waited for it whole.
        std::vector<double> before;
        for (int i = 0; i < 3; ++i) {
            clearBackups(folder);
            before.push_back(bench::msOf([&] {
                store::backup::write(folder + QLatin1Char('/') +
                                     store::backup::freeName(folder, store::backup::manualName(Clock::now())));
            }));
        }

        shell::frmMain main;
        main.show();
        QAction *item = main.findChild<QAction *>(QStringLiteral("mnuUtilsBackUpNow"));
        std::vector<double> waits, totals;
        int boxes = 0;
        for (int i = 0; i < 3; ++i) {
            clearBackups(folder);
            bool answered = false;
            program.dialogs().answer(Dialogs::Ok, [&](const ShownBox &box) {
                answered = true;
                boxes += box.text.startsWith(QStringLiteral("The backup was written and checked:")) ? 1 : 0;
            });
            QElapsedTimer took;
            took.start();
            item->trigger();
            waits.push_back(longestWait([&] { return !answered; }));
            totals.push_back(double(took.elapsed()));
        }
        const bench::Stats b = bench::statsOf(before), w = bench::statsOf(waits), t = bench::statsOf(totals);
        std::printf("  %-50s %8.0f / %8.0f / %8.0f ms\n", "Back Up Now on the window's thread (before)", b.min,
                    b.median, b.max);
        std::printf("  %-50s %8.0f / %8.0f / %8.0f ms (%d of 3 written)\n", "Back Up Now on its thread: until its box",
                    t.min, t.median, t.max, boxes);
        std::printf("  %-50s %8.1f / %8.1f / %8.1f ms\n", "  the window's longest wait meanwhile", w.min, w.median,
                    w.max);
        bench::printValue("backupnow_window_wait_" + scale, bench::Stats{w.max, w.max, w.max}, 100, "ms(max)");
        std::fflush(stdout);

        // The import's verified backup: a one-row file, so that the backup is
        // nearly the whole of the import's time.
        clearBackups(folder);
        const QString csv = program.file(QStringLiteral("/one-hunter.csv"));
        {
            QFile f(csv);
            f.open(QIODevice::WriteOnly);
            f.write("First Name,Last Name,Address,City,State\r\nZed,Quill,1 Road,Town,MT\r\n");
        }
        // Opened from the main window, as Utilities, Import... opens it.
        QPointer<frmImport> window = frmImport::showFor(&main);
        window->setKind(QStringLiteral("hunters"));
        window->setFile(csv);
        longestWait([&] { return window->busy(); });
        if (!window->cmdImport->isEnabled()) {
            std::printf("  the import window accepts %lld rows of 1: %s\n", window->preview().accepted,
                        qPrintable(window->preview().failure));
            return 1;
        }
        QString said;
        bool answered = false;
        program.dialogs().answer(Dialogs::Ok, [&](const ShownBox &box) {
            said = box.text;
            answered = true;
        });
        QElapsedTimer took;
        took.start();
        window->cmdImport->click();
        const double importWait = longestWait([&] { return !answered; });
        const double importMs = double(took.elapsed());
        std::printf("  %-50s %8.0f ms (%s)\n", "Import of one row with its backup: until its box", importMs,
                    said.startsWith(QStringLiteral("The import is done: 1 added")) ? "imported"
                                                                                   : qPrintable(said.left(60)));
        std::printf("  %-50s %8.1f ms\n", "  the window's longest wait meanwhile", importWait);
        bench::printValue("import_backup_window_wait_" + scale, bench::Stats{importWait, importWait, importWait}, 100,
                          "ms(max)");
        std::fflush(stdout);
        delete window.data();
        DataStore::closeShared();
    }
    return 0;
}
