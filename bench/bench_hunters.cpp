// The Update Hunter window on logbook-like data (see BenchKit.h): listing
// every hunter (LoadHunters) against a raw SQLCipher read of the same rows,
// the window opened until its first rows are listed (goal 300 ms),
// the memory the list adds and gives back, and a click on a row until the
// boxes hold that hunter. Run headless:
//   QT_QPA_PLATFORM=offscreen bench_hunters [rows ...] (default 1000 10000 100000)

#include "BenchKit.h"
#include "TestProgram.h"
#include "app/ChildWindows.h"
#include "hunters/frmUpdateHunter.h"
#include "widgets/KeyedListView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <malloc.h>

int main(int argc, char **argv) {
    bench::headless();
    QApplication application(argc, argv);
    std::printf("timer: %s; figures are min / median / max\n", bench::TimerName);
    for (const int count : bench::scales(argc, argv)) {
        TestProgram program;
        DataStore::closeShared();
        bench::fill(program.databasePath(), TestProgram::password(), count, 0, 0);
        std::printf("\n== %d hunters\n", count);
        DataStore().GetAnimals(); // the store open, as in the running program

        // The baseline just before the window opens, on a trimmed heap:
        // filling the logbook freed memory the heap would otherwise keep.
        const double sqliteBefore = bench::sqliteMb();
        const bench::MemoryStep step;
        const double before = step.before();
        // Opened as the menu opens it, so closing it runs the program's own clean-up.
        frmUpdateHunter *window = nullptr;
        const double firstRows = bench::msOf([&] {
            window = app::openChild<frmUpdateHunter>();
            QCoreApplication::processEvents();
        });
        const double allRows = firstRows + bench::msOf([&] { window->lvHunters->waitForAllRows(); });
        const double during = bench::residentMb(), sqliteDuring = bench::sqliteMb();
        std::printf("  %-44s %8.2f ms (goal < 300 ms); every row in: %.2f ms\n",
                    "Update Hunter opened, first rows listed", firstRows, allRows);
        bench::printValue("update_hunter_first_rows_" + std::to_string(count),
                          bench::Stats{firstRows, firstRows, firstRows}, 300, "ms");
        if (window->lvHunters->rowCount() != count) {
            std::printf("listed %d rows, expected %d\n", window->lvHunters->rowCount(), count);
            return 1;
        }

        // The floor's own connection and cache are closed before the memory
        // kept is measured: they are the benchmark's, not the program's.
        auto raw = std::make_unique<bench::RawReader>(program.databasePath(), TestProgram::password());
        const bench::Paired load = bench::pairs(
            [&] {
                window->LoadHunters();
                window->lvHunters->waitForAllRows();
            },
            [&] { raw->readAll("SELECT * FROM tblHunters;"); }, 5);
        raw.reset();
        bench::printRatio("loadhunters_" + std::to_string(count), load, 2.0, "LoadHunters",
                          "raw SQLCipher read, every field");

        // A click on a row until the boxes hold it.
        KeyedListView *list = window->lvHunters;
        std::vector<double> clicks;
        for (int r = 0; r < 30; ++r) {
            const int row = (r * 977) % count;
            list->scrollToRow(row);
            QCoreApplication::processEvents();
            const QPoint at(10, list->rowRect(row).center().y());
            clicks.push_back(bench::msOf([&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); }));
            if (window->lblID->text() != list->keyAt(row)) {
                std::printf("row click did not fill the boxes (%s)\n", qPrintable(list->keyAt(row)));
                return 1;
            }
        }
        const bench::Stats click = bench::statsOf(clicks);
        std::printf("  %-44s %8.3f / %8.3f / %8.3f ms (goal < 10 ms)\n", "row click to boxes filled", click.min,
                    click.median, click.max);
        bench::printValue("row_click_" + std::to_string(count), click, 10, "ms");

        delete window;
        QCoreApplication::processEvents();
        const double after = bench::residentMb(), sqliteAfter = bench::sqliteMb();
        std::printf("  resident size before / list shown / window closed: %.1f / %.1f / %.1f MB\n", before, during,
                    after);
        std::printf("  of which SQLite's caches and statements:           %.1f / %.1f / %.1f MB\n", sqliteBefore,
                    sqliteDuring, sqliteAfter);
        bench::printMemory("update_hunter_list_memory_" + std::to_string(count), during - before, 60);
        bench::printMemory("update_hunter_list_memory_kept_" + std::to_string(count), after - before, 0);
        DataStore::closeShared();
        malloc_trim(0); // the next scale starts from a clean heap
    }
    return 0;
}
