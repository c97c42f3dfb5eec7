// Start-up until the main window is shown, the splash left out, on
// logbook-like data (see BenchKit.h): the real start-up (settings, database
// check, run lock, opening and proving the file, owner details, the main
// window). The whole-file check runs after the window shows and is waited
// for outside the timing. Run headless:
//   bench_startup [kills ...] (default 1000 10000 100000)

#include "BenchKit.h"
#include "TestProgram.h"
#include "app/Globals.h"
#include "shell/FileCheck.h"
#include "shell/Startup.h"
#include "shell/frmMain.h"
#include "store/RunLock.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    std::printf("timer: %s; figures are min / median / max\n", bench::TimerName);
    for (const int kills : bench::scales(argc, argv)) {
        TestProgram program;
        DataStore::closeShared();
        bench::fill(program.databasePath(), TestProgram::password(), std::max(50, kills / 20), kills, 100);
        program.execSql(QStringLiteral("DELETE FROM tblOwner; INSERT INTO tblOwner (Hunter, FName, LName, City, State,"
                                       " Zip, OneUse) VALUES ('Ann Lee', 'Ann', 'Lee', 'Bozeman', 'MT', '59715', 1);"));
        std::printf("\n== %d kills (file %.1f MB)\n", kills, QFileInfo(program.databasePath()).size() / 1048576.0);
        std::vector<double> runs;
        for (int i = 0; i < 6; ++i) {
            DataStore::closeShared();
            shell::resetStartupWindows();
            shell::loadMainWindow = [] { return new shell::frmMain; };
            bool shown = false;
            const double ms = bench::msOf([&] {
                shown = shell::Main();
                QCoreApplication::processEvents();
            });
            if (!shown) {
                std::printf("start-up failed\n");
                return 1;
            }
            if (i > 0) // the first start pays for the file's first reading from disk
                runs.push_back(ms);
            if (auto *check = shell::mainWindow()->findChild<shell::FileCheck *>())
                check->finish();
            delete shell::mainWindow();
            app::CloseSharedRowSet();
            app::DataStore.reset();
            store::RunLock::release();
        }
        const bench::Stats s = bench::statsOf(runs);
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms (goal < 400 ms, flat in the file's size)\n",
                    "start-up to the main window shown", s.min, s.median, s.max);
        bench::printValue("startup_" + std::to_string(kills), s, 400, "ms");
        DataStore::closeShared();
    }
    shell::resetStartupWindows();
    return 0;
}
