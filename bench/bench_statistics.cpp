// Statistics on logbook-like data (see BenchKit.h), at each scale:
//  1. the statistics window opened and filled (connection, seasons, sums,
//     tables and charts) against its own SQL run in the sqlcipher shell
//     (the shell's own timer, the key already derived): goal 1.5x, and
//     under 300 ms at 100,000 kills;
//  2. the memory the window adds while open, and what stays after it closes.
// Run headless: bench_statistics [kills ...] (default 1000 10000 100000).

#include "BenchKit.h"
#include "TestProgram.h"
#include "reports/frmStatistics.h"
#include "store/Statistics.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <malloc.h>

namespace {

// The statements' own time in the sqlcipher shell, in ms (the sum of their
// "Run Time: real" lines), or a negative number when the shell is missing.
// Their texts are the window's own, with its parameters written in.
double shellMs(const QString &path, const QString &password, const std::vector<QString> &statements) {
    QString script = QStringLiteral("PRAGMA key = '%1';\nSELECT count(*) FROM sqlite_master;\n"
                                    "PRAGMA temp_store = MEMORY;\n.output /dev/null\n.timer on\n")
                         .arg(QString(password).replace(QLatin1Char('\''), QStringLiteral("''")));
    // The shell's timer counts whole milliseconds: the statements run a
    // number of times and the time is shared out.
    constexpr int Repeats = 20;
    for (int i = 0; i < Repeats; ++i)
        for (const QString &s : statements)
            script += s + QStringLiteral(";\n");
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {path});
    if (!shell.waitForStarted())
        return -1;
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    double seconds = 0;
    int found = 0;
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = runTime.globalMatch(out); it.hasNext(); ++found)
        seconds += it.next().captured(1).toDouble();
    return found >= Repeats * int(statements.size()) ? seconds * 1000 / Repeats : -1;
}

} // namespace

int main(int argc, char **argv) {
    bench::headless();
    QApplication app(argc, argv);
    std::printf("timer: %s; figures are min / median / max\n", bench::TimerName);
    for (const int kills : bench::scales(argc, argv)) {
        TestProgram program;
        DataStore::closeShared();
        if (!bench::logbook(program, TestProgram::password(), kills))
            return 1;

        // The season the window opens on: the latest, seasons starting in July.
        const int start = frmStatistics::savedStartMonth();
        std::optional<int> season;
        {
            store::Connection db(program.databasePath(), TestProgram::password(), store::Connection::Access::QueryOnly);
            const std::vector<int> all = store::statistics::seasons(db, start);
            if (!all.empty())
                season = all.front();
        }
        const std::vector<QString> statements = store::statistics::statementsFor(start, season);

        // Memory first, on a fresh heap.
        const bench::MemoryStep step;
        const double before = step.before();
        double open = 0, peak = 0;
        {
            frmStatistics w;
            w.show();
            QApplication::processEvents();
            open = bench::residentMb();
            peak = bench::peakMb();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        malloc_trim(0);
        const double after = bench::residentMb();
        std::printf("  resident size before / open / peak / closed: %.1f / %.1f / %.1f / %.1f MB\n", before, open, peak,
                    after);
        bench::printMemory("statistics_memory_" + std::to_string(kills), open - before, 20);
        bench::printMemory("statistics_memory_kept_" + std::to_string(kills), after - before, 0);

        // Window and shell in turns; the first of each warms the caches.
        const auto window = [] {
            frmStatistics w;
            w.show();
            QApplication::processEvents();
        };
        window();
        shellMs(program.databasePath(), TestProgram::password(), statements);
        bench::Paired withShell;
        for (int i = 0; i < 5; ++i) {
            withShell.a.push_back(bench::msOf(window));
            withShell.b.push_back(shellMs(program.databasePath(), TestProgram::password(), statements));
            if (withShell.b.back() <= 0) {
                std::printf("  the sqlcipher shell is not there to compare with\n");
                return 1;
            }
            withShell.ratio.push_back(withShell.a.back() / withShell.b.back());
        }
        bench::printRatio("statistics_window_" + std::to_string(kills), withShell, 1.5,
                          "Statistics window opened and filled", "its SQL in the sqlcipher shell");
        bench::printValue("statistics_window_ms_" + std::to_string(kills), bench::statsOf(withShell.a),
                          kills <= 100000 ? 300 : 0, "ms");
        DataStore::closeShared();
        malloc_trim(0);
    }
    return 0;
}
