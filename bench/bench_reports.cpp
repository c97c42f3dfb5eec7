// Reports and grids on logbook-like data (see BenchKit.h):
//  - Reports, Kills Report through the menu until the grid is filled, against
//    a raw SQLCipher read of the same rows and every field;
//  - the memory the kills grid adds, and what stays after it closes;
//  - sorting a grid column;
//  - the hunter datasheet of 1,000 hunters written to PDF through the report
//    engine, against painting the same texts and lines straight.
// Run headless: bench_reports [rows ...] (default 1000 10000 100000 kills).

#include "BenchKit.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "app/Globals.h"
#include "platform/Clock.h"
#include "reports/DataReport.h"
#include "reports/FlexGrids.h"
#include "reports/ReportSheets.h"
#include "reports/ReportTableModel.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QTableView>
#include <QTemporaryDir>
#include <malloc.h>

namespace {

// The datasheet's texts and lines painted straight, without the engine.
void paintStraight(const QString &path, const report::Table &rows) {
    QPdfWriter w(path);
    w.setResolution(1200);
    w.setPageLayout(report::pageLayoutFor(reports::rptHunters().settings));
    QPainter p(&w);
    const double s = 1200 / 1440.0;
    auto font = [](double size, bool bold) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(size);
        f.setBold(bold);
        return f;
    };
    const QFont title = font(15.75, true), heading = font(14.25, true), date = font(9, true), base = font(9.75, true),
                small = font(6.75, false), smallBold = font(6.75, true);
    const QString longDate = QLocale().toString(Clock::today(), QLocale::LongFormat);
    const QString shortDate = QLocale().toString(Clock::today(), QLocale::ShortFormat);
    const double body =
        report::pageLayoutFor(reports::rptHunters().settings).paintRect(QPageLayout::Point).height() * 20;
    auto text = [&](const QFont &f, double l, double t, double wd, double ht, int align, const QString &str) {
        p.setFont(f);
        p.drawText(QRectF(l * s, t * s, wd * s, ht * s), align | Qt::AlignTop | Qt::TextSingleLine, str);
    };
    auto line = [&](double l, double t, double len) {
        p.drawLine(QPointF(l * s, t * s), QPointF((l + len) * s, t * s));
    };
    const char *labels[] = {"FIRST NAME",   "LAST NAME",   "ADDRESS",    "ADDRESS", "CITY",
                            "STATE / PROV", "POSTAL CODE", "HOME PHONE", "CELLUAR", "EMAIL"};
    const char *fields[] = {"FName", "LName", "Add1", "Add2", "City", "State", "Zip", "Phone1", "Phone2", "Email"};
    int columns[10];
    for (int i = 0; i < 10; ++i)
        columns[i] = rows.column(QLatin1String(fields[i]));
    const int kills = rows.column(QStringLiteral("Kills")), notes = rows.column(QStringLiteral("Notes"));
    QPen pen(Qt::black);
    pen.setWidthF(15 * s);
    p.setPen(pen);
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        if (r > 0)
            w.newPage();
        const auto &row = rows.rows[r];
        text(title, 270, 0, 10080, 435, Qt::AlignHCenter, app::OwnerName);
        text(heading, 270, 576, 10080, 435, Qt::AlignHCenter, QStringLiteral("HUNTER  DATASHEET"));
        text(date, 5760, 1152, 4680, 285, Qt::AlignRight, longDate);
        line(144, 1440, 10224);
        const double top = 1440;
        line(144, top, 10215);
        for (int i = 0; i < 10; ++i) {
            text(base, 144, top + 144 + 432 * i, 1584, 288, Qt::AlignLeft, QLatin1String(labels[i]));
            text(base, 1728, top + 144 + 432 * i, 4032, 288, Qt::AlignLeft, row[std::size_t(columns[i])].toString());
        }
        text(base, 7056, top + 144, 1584, 288, Qt::AlignLeft, QStringLiteral("KILLS TO DATE:"));
        text(base, 8640, top + 144, 1296, 288, Qt::AlignLeft, QLocale().toString(row[std::size_t(kills)].toInt()));
        line(144, top + 4320, 10224);
        text(base, 144, top + 4464, 10224, 288, Qt::AlignHCenter, QStringLiteral("NOTES"));
        line(144, top + 4752, 10224);
        p.setFont(base);
        p.drawText(QRectF(144 * s, (top + 4896) * s, 10224 * s, 1000 * s), Qt::TextWordWrap,
                   row[std::size_t(notes)].toString());
        line(144, top + 6048, 10224);
        for (int t = 6480; t <= 9504; t += 432)
            line(144, top + t, 10215);
        line(144, body - 450, 10215);
        text(small, 144, body - 450 + 144, 1800, 285, Qt::AlignLeft, shortDate);
        text(smallBold, 4158, body - 450 + 144, 2304, 300, Qt::AlignHCenter, QStringLiteral("Tallowby v1.0.0"));
    }
}

// Opens the kills grid as the menu does; returns its rows.
int openKillsGrid(frmMain &main) {
    main.findChild<QAction *>(QStringLiteral("mnuReportsKill"))->trigger();
    QCoreApplication::processEvents();
    auto *grid = main.findChild<frmFlexKills *>();
    return grid ? grid->model()->rowCount() : -1;
}

void closeGrids(frmMain &main) {
    main.findChild<QMdiArea *>()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication appl(argc, argv);
    std::printf("timer: %s; figures are min / median / max\n", bench::TimerName);
    for (const int kills : bench::scales(argc, argv)) {
        TestProgram program;
        DataStore::closeShared();
        bench::fill(program.databasePath(), TestProgram::password(), std::max(50, kills / 20), kills, 100);
        std::printf("\n== %d kills\n", kills);
        frmMain main;
        main.show();
        QCoreApplication::processEvents();

        // Memory first, on a fresh heap: what the grid adds and what it leaves.
        const double before = bench::residentMb(), sqliteBefore = bench::sqliteMb();
        int rows = openKillsGrid(main);
        const double during = bench::residentMb(), sqliteDuring = bench::sqliteMb();
        if (rows != kills) {
            std::printf("the grid shows %d rows, expected %d\n", rows, kills);
            return 1;
        }
        auto *grid = main.findChild<frmFlexKills *>();
        // A column's first sort makes its order; sorting it the other way
        // round reuses it. Both are shown, and the slowest column.
        std::vector<double> firsts, reversed;
        std::string slowest;
        double slowestMs = 0;
        for (const char *field : {"Hunter", "KillDate", "Location", "Notes", "Weight"}) {
            const int column = grid->model()->column(QString::fromLatin1(field));
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const double ms = bench::msOf([&] {
                    grid->grid()->sortByColumn(column, order);
                    QCoreApplication::processEvents();
                });
                (order == Qt::AscendingOrder ? firsts : reversed).push_back(ms);
                if (order == Qt::AscendingOrder && ms > slowestMs) {
                    slowestMs = ms;
                    slowest = field;
                }
            }
        }
        const bench::Stats first = bench::statsOf(firsts), again = bench::statsOf(reversed);
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms (goal < 200 ms; 5 columns; slowest: %s)\n",
                    "sorting a grid column, first time", first.min, first.median, first.max, slowest.c_str());
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms\n", "the same column the other way round", again.min,
                    again.median, again.max);
        bench::printValue("grid_sort_first_" + std::to_string(kills), first, 200, "ms");
        bench::printValue("grid_sort_reversed_" + std::to_string(kills), again, 200, "ms");
        closeGrids(main);
        const double after = bench::residentMb(), sqliteAfter = bench::sqliteMb();
        std::printf("  resident size before / kills grid open / closed: %.1f / %.1f / %.1f MB\n", before, during,
                    after);
        std::printf("  of which SQLite's caches and statements:       %.1f / %.1f / %.1f MB\n", sqliteBefore,
                    sqliteDuring, sqliteAfter);
        bench::printValue("kills_grid_memory_" + std::to_string(kills),
                          bench::Stats{during - before, during - before, during - before}, 40, "MB");
        bench::printValue("kills_grid_memory_kept_" + std::to_string(kills),
                          bench::Stats{after - before, after - before, after - before}, 0, "MB");

        bench::RawReader raw(program.databasePath(), TestProgram::password());
        const bench::Paired report = bench::pairs(
            [&] {
                rows = openKillsGrid(main);
                closeGrids(main);
            },
            [&] { raw.readAll("SELECT * FROM tblKills;"); }, 5);
        bench::printRatio("kills_report_menu_" + std::to_string(kills), report, 1.5,
                          "Kills Report from the menu (open and close)", "raw SQLCipher read, every field");
        DataStore::closeShared();
        malloc_trim(0);
    }

    // The datasheet of 1,000 hunters.
    {
        TestProgram program;
        app::OwnerName = QStringLiteral("Margaret Holloway");
        DataStore::closeShared();
        bench::fill(program.databasePath(), TestProgram::password(), 1000, 0, 0);
        QTemporaryDir out;
        const report::TablePtr hunters = reports::dataReport().run(reports::Command::cmdHunter);
        const bench::Paired sheet = bench::pairs(
            [&] {
                report::Report r(reports::rptHunters(), hunters);
                r.writePdf(out.filePath(QStringLiteral("engine.pdf")));
            },
            [&] { paintStraight(out.filePath(QStringLiteral("straight.pdf")), *hunters); }, 5);
        std::printf("\n== hunter datasheet, 1000 hunters, %d pages\n",
                    report::Report(reports::rptHunters(), hunters).pageCount());
        bench::printRatio("datasheet_engine", sheet, 1.5, "report engine to PDF", "straight painting to PDF");
        const double before = bench::residentMb();
        malloc_trim(0);
        std::printf("  resident size after printing: %.1f MB (%.1f MB after handing free memory back)\n", before,
                    bench::residentMb());
    }
    return 0;
}
