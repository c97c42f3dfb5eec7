// Statistics speed: 100,000 kills over 25 seasons, 20 species and 50 hunters.
//  1. The sums of all seasons on an open read-only connection.
//  2. The sums of one season.
//  3. The statistics window opened and filled (connection, seasons, sums,
//     tables and charts): the goal is under 300 ms.
// Each figure is the best of several runs, wall clock.

#include "TestProgram.h"
#include "reports/frmStatistics.h"
#include "store/Statistics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

double best(const std::function<void()> &work, int runs = 5) {
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        fastest = std::min(fastest, t.nsecsElapsed() / 1e6);
    }
    return fastest;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestProgram program;
    const bool filled = program.execSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Weapon, Weight, WType, Distance, DType, Qty) "
        "SELECT 'K-' || i, 'Hunter ' || (i % 50), 'Animal ' || (i % 20), date('2000-07-01', '+' || (i % 9125) || "
        "' days'), 'Rifle ' || (i % 10), 50 + i % 900, CASE i % 3 WHEN 0 THEN 'Kilos' ELSE 'Pounds' END, i % 400, "
        "CASE i % 2 WHEN 0 THEN 'Meters' ELSE 'Yards' END, 1 + i % 3 FROM n"));
    if (!filled) {
        std::fprintf(stderr, "could not fill the database\n");
        return 1;
    }
    store::Connection db(program.databasePath(), TestProgram::password(), store::Connection::Access::QueryOnly);
    store::statistics::Summary s;
    const double all = best([&] { s = store::statistics::compute(db, 7, std::nullopt); });
    const double one = best([&] { s = store::statistics::compute(db, 7, 2012); });
    const double window = best([&] {
        frmStatistics w;
        w.show();
        QApplication::processEvents();
    });
    std::printf("statistics of 100,000 kills: all seasons %.1f ms, one season %.1f ms, "
                "window opened and filled %.1f ms (goal: under 300 ms)\n",
                all, one, window);
    return 0;
}
