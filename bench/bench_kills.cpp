// How long the Update Kill window takes to list 20,000 kills, against a plain
// read of the same rows through the store.
//
// Run headless: QT_QPA_PLATFORM=offscreen ./bench_kills [rows]

#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "kills/frmUpdateKill.h"
#include "store/Connection.h"
#include "store/DataStore.h"
#include "widgets/KeyedListView.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void fillStore(const TestProgram &program, int count) {
    DataStore::closeShared();
    store::Connection c(program.databasePath(), TestProgram::password());
    store::Transaction t(c);
    store::Statement insert = c.prepare(
        "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Location, Weather, Weapon, CalGauge, Bullet, Weight,"
        " WType, Rack, BCPoints, Distance, DType, Qty, GPS, Notes)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18);");
    const QDate first(2000, 1, 1);
    for (int i = 1; i <= count; ++i) {
        insert.bind(1, QStringLiteral("K-%1").arg(i))
            .bind(2, QStringLiteral("Hunter %1").arg(i % 40))
            .bind(3, QStringLiteral("White-tailed Deer"))
            .bind(4, first.addDays(i % 9000))
            .bind(5, QStringLiteral("Pontotoc Ridge lease, stand %1").arg(i % 25))
            .bind(6, QStringLiteral("Clear, light north wind"))
            .bind(7, QStringLiteral("Rifle"))
            .bind(8, QStringLiteral(".270 Win"))
            .bind(9, QStringLiteral("130 gr SST"))
            .bind(10, int(100 + i % 150))
            .bind(11, QStringLiteral("Pounds"))
            .bind(12, int(i % 12))
            .bind(13, QStringLiteral("131 4/8"))
            .bind(14, int(40 + i % 200))
            .bind(15, QStringLiteral("Yards"))
            .bind(16, int(1))
            .bind(17, QStringLiteral("34.25,-88.99"))
            .bind(18, QStringLiteral("Came in from the creek bottom at first light; quartering away."));
        insert.run();
        insert.reset();
    }
    t.commit();
}

// The same rows and fields the list shows, read as text and nothing more.
qint64 plainRead() {
    static const char *const fields[] = {"KillID",   "Hunter",   "Animal", "KillDate", "Location", "Weather",
                                         "Weapon",   "CalGauge", "Bullet", "Weight",   "WType",    "Rack",
                                         "BCPoints", "Distance", "DType",  "Qty",      "GPS",      "Notes"};
    QElapsedTimer timer;
    timer.start();
    DataStore ds;
    RowSetPtr rows = ds.GetKills();
    qsizetype sum = 0;
    rows->moveFirst();
    while (!rows->eof()) {
        for (const char *f : fields)
            sum += rows->text(QString::fromLatin1(f)).size();
        rows->moveNext();
    }
    rows->close();
    const qint64 ns = timer.nsecsElapsed();
    if (sum == 0)
        std::puts("(no text read)");
    return ns;
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

double median(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return ms(v[v.size() / 2]);
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    TestProgram program;
    fillStore(program, count);

    auto *window = new frmUpdateKill;
    window->show();
    QCoreApplication::processEvents();
    // The list shows its first rows at once; the rest come in pieces.
    window->lvKills->waitForAllRows();
    if (window->lvKills->rowCount() != count) {
        std::printf("listed %d rows, expected %d\n", window->lvKills->rowCount(), count);
        return 1;
    }

    const int rounds = 9;
    std::vector<qint64> load, plain;
    plainRead(); // warm the connection and the page cache alike
    for (int r = 0; r < rounds; ++r) {
        plain.push_back(plainRead());
        QElapsedTimer timer;
        timer.start();
        window->LoadKills();
        window->lvKills->waitForAllRows();
        load.push_back(timer.nsecsElapsed());
    }
    const double loadMs = median(load), plainMs = median(plain);
    std::printf("kills listed:             %d\n", count);
    std::printf("plain read (median):      %8.2f ms\n", plainMs);
    std::printf("LoadKills (median):       %8.2f ms   ratio %.2fx (goal <= 2x)\n", loadMs, loadMs / plainMs);

    delete window;
    return 0;
}
