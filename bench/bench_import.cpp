// Reading and parsing a kills CSV file as the import will: every record read
// by the streaming reader, every cell through its value step (guarded text,
// ISO dates, numbers, units); and the memory the reading takes, which must not
// grow with the file.
//
// Run: ./bench_import [rows ...]   (default: 10000 100000)

#include "BenchKit.h"
#include "imports/CsvReader.h"
#include "imports/ImportValues.h"
#include "reports/CsvExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The kills grid's export columns, in its order.
const QStringList Headers{"Hunter",   "Animal", "KillDate", "Location", "Weather", "Weapon",
                          "CalGauge", "Bullet", "Weight",   "WType",    "Rack",    "BCPoints",
                          "Distance", "DType",  "Qty",      "GPS",      "Notes"};
enum Column {
    Hunter,
    Animal,
    KillDate,
    Location,
    Weather,
    Weapon,
    CalGauge,
    Bullet,
    Weight,
    WType,
    Rack,
    BCPoints,
    Distance,
    DType,
    Qty,
    GPS,
    Notes
};

std::vector<QVariantList> makeKills(int count) {
    bench::Generator g;
    std::vector<QVariantList> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QString notes = g.notes();
        if (g.chance(10))
            notes += QStringLiteral("\r\nSecond line, \"quoted\"; and more.");
        if (g.chance(2))
            notes.prepend(QLatin1Char('='));
        rows.push_back({g.firstName() + QLatin1Char(' ') + g.lastName(), g.pick(bench::Generator::Animals), g.day(),
                        g.place(), g.weather(), g.pick(bench::Generator::Weapons), g.calibre(),
                        QStringLiteral("%1 gr").arg(g.number(40, 300)), g.number(8, 900),
                        g.chance(85) ? QStringLiteral("Pounds") : QStringLiteral("Kilograms"), g.number(0, 14),
                        QString::number(g.number(80, 390)), g.number(5, 600),
                        g.chance(85) ? QStringLiteral("Yards") : QStringLiteral("Meters"),
                        g.chance(90) ? 1 : g.number(2, 6),
                        QStringLiteral("%1.%2 N %3.%4 W")
                            .arg(g.number(30, 60))
                            .arg(g.number(0, 9999), 4, 10, QLatin1Char('0'))
                            .arg(g.number(70, 125))
                            .arg(g.number(0, 9999), 4, 10, QLatin1Char('0')),
                        notes});
    }
    return rows;
}

struct Totals {
    qint64 records = 0, refused = 0, chars = 0;
};

// Every record read and every cell given its value, as the import's preview
// and its check of every row will.
Totals readAndParse(const QString &path, const std::function<void(qint64)> &everyThousand = {}) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    imports::CsvReader reader(file);
    imports::CsvRecord record;
    const imports::ReadRules rules{QLocale(), true};
    Totals t;
    reader.next(record); // headings
    while (reader.next(record)) {
        ++t.records;
        for (const int c : {Hunter, Animal, Location, Weather, Weapon, CalGauge, Bullet, BCPoints, GPS, Notes})
            t.chars += imports::cellText(record.fields.at(c)).size();
        t.refused += imports::parseDate(record.fields.at(KillDate), rules).refused();
        for (const int c : {Weight, Rack, Distance, Qty})
            t.refused += imports::parseNumber(record.fields.at(c), rules).refused();
        t.refused += imports::parseUnit(record.fields.at(WType), imports::UnitKind::Weight).refused();
        t.refused += imports::parseUnit(record.fields.at(DType), imports::UnitKind::Distance).refused();
        if (everyThousand && t.records % 1000 == 0)
            everyThousand(t.records);
    }
    if (reader.failed())
        std::printf("  reading failed: %s\n", qPrintable(reader.error()));
    return t;
}

QString writeFile(const QTemporaryDir &dir, const std::vector<QVariantList> &rows) {
    const QString path = dir.filePath(QStringLiteral("kills-%1.csv").arg(rows.size()));
    reports::csv::write(path, Headers, int(rows.size()),
                        [&](int row, int column) { return rows[std::size_t(row)].at(column); });
    return path;
}

// The resident size's rise while the file is read, after the first thousand
// records have set the reader up.
double memoryRise(const QString &path) {
    double base = 0, peak = 0;
    readAndParse(path, [&](qint64 records) {
        const double now = bench::residentMb();
        if (records == 1000)
            base = peak = now;
        peak = std::max(peak, now);
    });
    return peak - base;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<int> sizes = argc > 1 ? bench::scales(argc, argv) : std::vector<int>{10000, 100000};
    QTemporaryDir dir;
    std::printf("Reading and parsing a kills CSV file (timer: %s)\n", bench::TimerName);

    std::vector<double> rises;
    for (const int size : sizes) {
        const std::vector<QVariantList> rows = makeKills(size);
        const QString path = writeFile(dir, rows);
        const double mb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
        std::printf("\n%d kills, %.1f MB file\n", size, mb);

        Totals totals;
        std::vector<double> runs;
        readAndParse(path); // the first run pays for a cold page cache
        for (int i = 0; i < 5; ++i)
            runs.push_back(bench::msOf([&] { totals = readAndParse(path); }));
        const bench::Stats s = bench::statsOf(runs);
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms  (%lld records, %lld refused, %.0f MB/s)\n",
                    "read and parse (min / median / max)", s.min, s.median, s.max, totals.records, totals.refused,
                    mb / (s.median / 1000.0));
        // A third of the whole import's goal (three times the plain insert).
        bench::printValue("import_read_parse_" + std::to_string(size), s, double(size) / 100000.0 * 1000.0, "ms");

        // The encoding is decided by one pass over the file's bytes first.
        std::vector<double> checks;
        for (int i = 0; i < 5; ++i)
            checks.push_back(bench::msOf([&] {
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                imports::CsvReader reader(file);
                reader.begin();
            }));
        const bench::Stats c = bench::statsOf(checks);
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms\n", "of which the whole-file encoding check", c.min, c.median,
                    c.max);

        const double rise = memoryRise(path);
        rises.push_back(rise);
        std::printf("  %-44s %8.2f MB\n", "resident size rise while reading", rise);
        bench::printValue("import_read_memory_rise_" + std::to_string(size), bench::Stats{rise, rise, rise}, 2.0, "MB");
    }
    if (rises.size() > 1) {
        const double grows = rises.back() - rises.front();
        std::printf("\n  %-44s %8.2f MB (%d kills against %d)\n", "memory grows with the file by", grows, sizes.back(),
                    sizes.front());
        bench::printValue("import_read_memory_growth", bench::Stats{grows, grows, grows}, 1.0, "MB");
    }
    return 0;
}
