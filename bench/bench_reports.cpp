// Report and grid speed.
//  1. The hunter datasheet of 1,000 hunters written to PDF through the report
//     engine, against painting the same texts and lines straight onto a PDF
//     writer (goal: the engine at most 1.5 times the straight painting).
//  2. Opening the kills grid over 20,000 kills, against a plain read of the
//     same rows (goal: at most 2 times the plain read).
// Each figure is the best of several runs.

#include "TestProgram.h"
#include "app/Globals.h"
#include "platform/Clock.h"
#include "reports/DataReport.h"
#include "reports/FlexGrids.h"
#include "reports/ReportSheets.h"
#include "reports/ReportTableModel.h"
#include "store/Connection.h"
#include "store/DataStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int Hunters = 1000;
constexpr int Kills = 20000;
constexpr int Runs = 3;

// Milliseconds of processor time of this thread: other work on the machine
// disturbs it less than the wall clock.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double best(const std::function<void()> &work, int runs = Runs) {
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuMs();
        work();
        fastest = std::min(fastest, cpuMs() - start);
    }
    return fastest;
}

// Two pieces of work measured in turns, so that both meet the same conditions.
std::pair<double, double> bestOfTurns(const std::function<void()> &a, const std::function<void()> &b, int runs) {
    double fa = 1e300, fb = 1e300;
    for (int i = 0; i < runs; ++i) {
        // Alternate which goes first, so that neither always pays for the other's leftovers.
        if (i % 2) {
            fa = std::min(fa, best(a, 1));
            fb = std::min(fb, best(b, 1));
        } else {
            fb = std::min(fb, best(b, 1));
            fa = std::min(fa, best(a, 1));
        }
    }
    return {fa, fb};
}

void fill(const QString &db) {
    store::Connection c(db, TestProgram::password(), store::Connection::Access::ReadWrite);
    store::Transaction tx(c);
    store::Statement h = c.prepare(
        "INSERT INTO tblHunters (HunterID, Hunter, FName, LName, Add1, Add2, City, State, Zip, Phone1, Phone2, Email,"
        " Notes, AddDate, ModDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?14);");
    for (int i = 1; i <= Hunters; ++i) {
        const QString first = QStringLiteral("First%1").arg(i), last = QStringLiteral("Last%1").arg(i);
        h.bind(1, QStringLiteral("H-%1").arg(i))
            .bind(2, first + QLatin1Char(' ') + last)
            .bind(3, first)
            .bind(4, last)
            .bind(5, QStringLiteral("%1 Ridge Road").arg(i))
            .bind(6, QStringLiteral("Box %1").arg(i))
            .bind(7, QStringLiteral("Bozeman"))
            .bind(8, QStringLiteral("MT"))
            .bind(9, QStringLiteral("59715"))
            .bind(10, QStringLiteral("406-555-0100"))
            .bind(11, QStringLiteral("406-555-0200"))
            .bind(12, QStringLiteral("first%1@example.org").arg(i))
            .bind(13, QStringLiteral("Hunts the north slope every October; prefers a long walk in before light."))
            .bind(14, QDate(2026, 6, 15));
        h.run();
        h.reset();
    }
    store::Statement k = c.prepare(
        "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Location, Weather, Weapon, CalGauge, Bullet, Weight,"
        " WType, Rack, BCPoints, Distance, DType, Qty, GPS, Notes, AddDate, ModDate)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?19);");
    for (int i = 1; i <= Kills; ++i) {
        const int hunter = 1 + i % Hunters;
        k.bind(1, QStringLiteral("K-%1").arg(i))
            .bind(2, QStringLiteral("First%1 Last%1").arg(hunter))
            .bind(3, i % 3 ? QStringLiteral("Elk") : QStringLiteral("Mule Deer"))
            .bind(4, QDate(2020, 1, 1).addDays(i % 2000))
            .bind(5, QStringLiteral("Gallatin Range"))
            .bind(6, QStringLiteral("Clear, cold"))
            .bind(7, QStringLiteral("Rifle"))
            .bind(8, QStringLiteral(".30-06"))
            .bind(9, QStringLiteral("180 gr"))
            .bind(10, 100 + i % 900)
            .bind(11, QStringLiteral("Pounds"))
            .bind(12, i % 12)
            .bind(13, QStringLiteral("310"))
            .bind(14, 50 + i % 400)
            .bind(15, QStringLiteral("Yards"))
            .bind(16, 1)
            .bind(17, QStringLiteral("45.5N 111.0W"))
            .bind(18, QStringLiteral("Packed out in two trips."))
            .bind(19, QDate(2026, 6, 15));
        k.run();
        k.reset();
    }
    tx.commit();
}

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

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication appl(argc, argv);
    TestProgram program;
    app::OwnerName = QStringLiteral("Margaret Holloway");
    std::printf("filling %d hunters and %d kills...\n", Hunters, Kills);
    std::fflush(stdout);
    DataStore::closeShared();
    fill(program.databasePath());
    QTemporaryDir out;

    // 1. The datasheet.
    const report::TablePtr hunters = reports::dataReport().run(reports::Command::cmdHunter);
    int pages = 0;
    const auto [engine, straight] = bestOfTurns(
        [&] {
            report::Report sheet(reports::rptHunters(), hunters);
            sheet.writePdf(out.filePath(QStringLiteral("engine.pdf")));
        },
        [&] { paintStraight(out.filePath(QStringLiteral("straight.pdf")), *hunters); }, 5);
    pages = report::Report(reports::rptHunters(), hunters).pageCount();
    const double layoutOnly = best([&] { report::Report(reports::rptHunters(), hunters).pageCount(); });
    std::printf("hunter datasheet, %d hunters: %d pages in %.0f ms of processor time = %.0f pages/s (PDF %lld KB)\n",
                Hunters, pages, engine, pages / (engine / 1000.0),
                QFile(out.filePath(QStringLiteral("engine.pdf"))).size() / 1024);
    std::printf("  of which laying out the pages: %.0f ms\n", layoutOnly);
    std::printf("  straight painting: %.0f ms (PDF %lld KB); engine / straight = %.2fx (goal <= 1.5x)\n", straight,
                QFile(out.filePath(QStringLiteral("straight.pdf"))).size() / 1024, engine / straight);
    if (qEnvironmentVariableIsSet("BENCH_KEEP"))
        for (const char *f : {"engine.pdf", "straight.pdf"})
            QFile::copy(out.filePath(QLatin1String(f)), QStringLiteral("/tmp/") + QLatin1String(f));

    // 2. The kills grid.
    int rows = 0;
    // Both read over a connection already open, as the report data source keeps its own.
    store::Connection plainConnection(program.databasePath(), TestProgram::password(),
                                      store::Connection::Access::QueryOnly);
    reports::dataReport().run(reports::Command::cmdKills);
    const auto [grid, plain] = bestOfTurns(
        [&] {
            frmFlexKills w;
            w.show();
            QCoreApplication::processEvents();
            rows = w.model()->rowCount();
        },
        [&] {
            RowSetPtr set = plainConnection.readAll("SELECT * FROM tblKills");
            rows = std::max(rows, set->recordCount());
        },
        5);
    const double command = best([&] { reports::dataReport().run(reports::Command::cmdKills); });
    std::printf("kills grid, %d kills: opened in %.0f ms; plain read %.0f ms (report command alone %.0f ms);"
                " grid / plain = %.2fx (goal <= 2x)\n",
                rows, grid, plain, command, grid / plain);
    return 0;
}
