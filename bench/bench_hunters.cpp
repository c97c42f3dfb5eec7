// How long the Update Hunter window takes to list 5,000 hunters, against a
// plain read of the same rows through the store, and how long a click on a
// row takes until the boxes hold that hunter.
//
// Run headless: QT_QPA_PLATFORM=offscreen ./bench_hunters [rows]

#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "app/Globals.h"
#include "hunters/frmUpdateHunter.h"
#include "platform/KeyedListView.h"
#include "store/Connection.h"
#include "store/DataStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void fillStore(const TestProgram &program, int count)
{
    DataStore::closeShared();
    store::Connection c(program.databasePath(), TestProgram::password());
    store::Transaction t(c);
    store::Statement insert = c.prepare(
        "INSERT INTO tblHunters (HunterID, Hunter, FName, LName, Add1, Add2, City, State, Zip, Phone1, Phone2, Email,"
        " Notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13);");
    for (int i = 1; i <= count; ++i) {
        const QString first = QStringLiteral("First%1").arg(i), last = QStringLiteral("Last%1").arg(i);
        insert.bind(1, QStringLiteral("H-%1").arg(i))
            .bind(2, first + QLatin1Char(' ') + last)
            .bind(3, first)
            .bind(4, last)
            .bind(5, QStringLiteral("%1 Long Meadow Road").arg(i))
            .bind(6, QStringLiteral("Apartment %1").arg(i % 40))
            .bind(7, QStringLiteral("Springfield"))
            .bind(8, QStringLiteral("MS"))
            .bind(9, QStringLiteral("39%1").arg(i % 1000, 3, 10, QLatin1Char('0')))
            .bind(10, QStringLiteral("601-555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')))
            .bind(11, QStringLiteral("662-555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')))
            .bind(12, QStringLiteral("first%1@example.com").arg(i))
            .bind(13, QStringLiteral("Hunts the river bottoms in the early season; prefers the north blind."));
        insert.run();
        insert.reset();
    }
    t.commit();
}

// The same rows and fields the list shows, read as text and nothing more.
qint64 plainRead()
{
    static const char *const fields[] = {"HunterID", "FName", "LName", "Add1",   "Add2",  "City",
                                         "State",    "Zip",   "Phone1", "Phone2", "Email", "Notes"};
    QElapsedTimer timer;
    timer.start();
    DataStore ds;
    RowSetPtr rows = ds.GetHunters();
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

double ms(qint64 ns) { return double(ns) / 1e6; }

double median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return ms(v[v.size() / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    TestProgram program;
    fillStore(program, count);

    auto *window = new frmUpdateHunter;
    window->show();
    QCoreApplication::processEvents();
    if (window->lvHunters->rowCount() != count) {
        std::printf("listed %d rows, expected %d\n", window->lvHunters->rowCount(), count);
        return 1;
    }

    const int rounds = 15;
    std::vector<qint64> load, plain;
    plainRead(); // warm the connection and the page cache alike
    for (int r = 0; r < rounds; ++r) {
        plain.push_back(plainRead());
        QElapsedTimer timer;
        timer.start();
        window->LoadHunters();
        load.push_back(timer.nsecsElapsed());
    }
    const double loadMs = median(load), plainMs = median(plain);
    std::printf("hunters listed:           %d\n", count);
    std::printf("plain read (median):      %8.2f ms\n", plainMs);
    std::printf("LoadHunters (median):     %8.2f ms   ratio %.2fx (goal <= 2x)\n", loadMs, loadMs / plainMs);

    // A click on a row until the boxes hold it.
    KeyedListView *list = window->lvHunters;
    std::vector<qint64> clicks;
    for (int r = 0; r < 60; ++r) {
        QTreeWidgetItem *item = list->topLevelItem((r * 977) % count);
        list->scrollToItem(item);
        QCoreApplication::processEvents();
        const QPoint at(10, list->visualItemRect(item).center().y());
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        const qint64 ns = timer.nsecsElapsed();
        if (window->lblID->text() != item->text(0) || window->txtBox[0]->text() != item->text(1)) {
            std::printf("row click did not fill the boxes (%s)\n", qPrintable(item->text(0)));
            return 1;
        }
        clicks.push_back(ns);
    }
    std::sort(clicks.begin(), clicks.end());
    std::printf("row click to boxes filled: median %.3f ms, worst %.3f ms (goal < 10 ms)\n", median(clicks),
                ms(clicks.back()));

    delete window;
    return 0;
}
