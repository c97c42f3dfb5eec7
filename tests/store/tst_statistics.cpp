// Season statistics summed by SQL: groups, months in season order, the
// heaviest animal and longest shot per species in the stored unit.

#include "TestProgram.h"
#include "store/Statistics.h"

#include <QTest>

using namespace store::statistics;

namespace {

QString joined(const std::vector<Count> &counts) {
    QStringList out;
    for (const Count &c : counts)
        out << QStringLiteral("%1:%2:%3").arg(c.name).arg(c.records).arg(c.qty);
    return out.join(QLatin1Char(' '));
}

QString joined(const std::vector<Best> &best) {
    QStringList out;
    for (const Best &b : best)
        out << QStringLiteral("%1:%2 %3:%4").arg(b.animal).arg(b.amount).arg(b.unit, b.hunter);
    return out.join(QLatin1Char(' '));
}

} // namespace

class StatisticsTest : public QObject {
    Q_OBJECT

private slots:
    void sums_data() {
        QTest::addColumn<int>("startMonth");
        QTest::addColumn<int>("season"); // -1: all seasons
        QTest::addColumn<QString>("animals");
        QTest::addColumn<QString>("hunters");
        QTest::addColumn<QString>("weapons");
        QTest::addColumn<QString>("months");
        QTest::addColumn<QString>("heaviest");
        QTest::addColumn<QString>("longest");
        QTest::addColumn<QString>("totals");
        QTest::newRow("July season across the new year") << 7 << 2025 << "Elk:2:3"
                                                         << "Anna:1:2 Bo:1:1"
                                                         << "Rifle:1:2 Bow:1:1"
                                                         << "10:1:2 1:1:1"
                                                         << "Elk:320 Kilos:Bo"
                                                         << "Elk:300 Yards:Anna"
                                                         << "2 3";
        QTest::newRow("all seasons, months from July") << 7 << -1 << "Deer:2:4 Elk:2:3"
                                                       << "Bo:2:4 Anna:2:3"
                                                       << "Rifle:2:3 Shotgun:1:3 Bow:1:1"
                                                       << "8:1:1 10:1:2 1:1:1 6:1:3"
                                                       << "Deer:150 Pounds:Anna Elk:320 Kilos:Bo"
                                                       << "Deer:100 Yards:Bo Elk:300 Yards:Anna"
                                                       << "4 7";
        QTest::newRow("calendar-year season") << 1 << 2026 << "Deer:1:1 Elk:1:1"
                                              << "Anna:1:1 Bo:1:1"
                                              << "Bow:1:1 Rifle:1:1"
                                              << "1:1:1 8:1:1"
                                              << "Deer:150 Pounds:Anna Elk:320 Kilos:Bo"
                                              << "Elk:250 Meters:Bo"
                                              << "2 2";
        QTest::newRow("season without kills") << 7 << 2019 << ""
                                              << ""
                                              << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "0 0";
    }

    void sums() {
        QFETCH(int, startMonth);
        QFETCH(int, season);
        TestProgram program;
        // Kilos outweigh pounds here (320 kg is about 705 lb); 250 m is shorter than 300 yd.
        QVERIFY(program.execSql(
            "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Weapon, Weight, WType, Distance, DType, Qty) "
            "VALUES ('K-1', 'Anna', 'Elk', '2025-10-18', 'Rifle', 650, 'Pounds', 300, 'Yards', 2),"
            " ('K-2', 'Bo', 'Elk', '2026-01-05', 'Bow', 320, 'Kilos', 250, 'Meters', 1),"
            " ('K-3', 'Anna', 'Deer', '2026-08-01', 'Rifle', 150, 'Pounds', 0, '', 1),"
            " ('K-4', 'Bo', 'Deer', '2025-06-30', 'Shotgun', 0, '', 100, 'Yards', 3)"));
        store::Connection db(program.databasePath(), TestProgram::password(), store::Connection::Access::QueryOnly);
        const Summary s = compute(db, startMonth, season < 0 ? std::nullopt : std::optional<int>(season));
        QTEST(joined(s.byAnimal), "animals");
        QTEST(joined(s.byHunter), "hunters");
        QTEST(joined(s.byWeapon), "weapons");
        QTEST(joined(s.byMonth), "months");
        QTEST(joined(s.heaviest), "heaviest");
        QTEST(joined(s.longest), "longest");
        QTEST(QStringLiteral("%1 %2").arg(s.records).arg(s.qty), "totals");
        if (startMonth == 7)
            QCOMPARE(seasons(db, 7), (std::vector<int>{2026, 2025, 2024}));
    }

    // A season runs from the first of its start month to the last day
    // before that month a year later: kills on both of those days are its own.
    void seasonBounds_data() {
        QTest::addColumn<int>("startMonth");
        QTest::addColumn<QString>("killDate");
        QTest::addColumn<int>("season");
        QTest::newRow("first day of the start month") << 7 << "2025-07-01" << 2025;
        QTest::newRow("later in the start month") << 7 << "2025-07-20" << 2025;
        QTest::newRow("the season's last day") << 7 << "2026-06-30" << 2025;
        QTest::newRow("the day before the season") << 7 << "2025-06-30" << 2024;
        QTest::newRow("the last day of December, a November season") << 11 << "2025-12-31" << 2025;
        QTest::newRow("the first of the start month, a September season") << 9 << "2025-09-01" << 2025;
        QTest::newRow("the season's last day, a September season") << 9 << "2026-08-31" << 2025;
        QTest::newRow("first day of a calendar year") << 1 << "2026-01-01" << 2026;
        QTest::newRow("last day of a calendar year") << 1 << "2025-12-31" << 2025;
    }
    void seasonBounds() {
        QFETCH(int, startMonth);
        QFETCH(QString, killDate);
        QFETCH(int, season);
        TestProgram program;
        QVERIFY(program.execSql(QStringLiteral("INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Weapon, Qty) "
                                               "VALUES ('K-1', 'Anna', 'Elk', '%1', 'Rifle', 2)")
                                    .arg(killDate)));
        store::Connection db(program.databasePath(), TestProgram::password(), store::Connection::Access::QueryOnly);
        QCOMPARE(seasons(db, startMonth), std::vector<int>{season});
        const Summary in = compute(db, startMonth, season);
        QCOMPARE(QStringLiteral("%1 %2").arg(in.records).arg(in.qty), QStringLiteral("1 2"));
        QCOMPARE(joined(in.byAnimal), QStringLiteral("Elk:1:2"));
        QCOMPARE(joined(in.byMonth), QStringLiteral("%1:1:2").arg(QDate::fromString(killDate, Qt::ISODate).month()));
        for (const int other : {season - 1, season + 1})
            QCOMPARE(compute(db, startMonth, other).records, std::int64_t(0));
    }

    // The seasons read in two halves are the seasons, wherever the kills
    // are split: dates kept as day numbers, with a time, or as text that is
    // no date, and kills without a date, included.
    void seasonsInTwoHalvesAreTheSeasons_data() {
        QTest::addColumn<QString>("split");
        QTest::newRow("before every date") << "0000-01-01";
        QTest::newRow("after every date") << "9999-12-31";
        QTest::newRow("between two seasons") << "2025-03-01";
        QTest::newRow("on the date of a season's only kill") << "2023-08-01";
        QTest::newRow("inside a season, kills on both sides") << "2025-12-01";
        QTest::newRow("between two kills of one day") << "2025-10-18 04:00";
        QTest::newRow("halfway, as found") << QString();
    }

    void seasonsInTwoHalvesAreTheSeasons() {
        QFETCH(QString, split);
        TestProgram program;
        QVERIFY(program.execSql(
            QStringLiteral("INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Weapon, Qty) VALUES"
                           " ('K-1', 'Anna', 'Elk', '2023-08-01', 'Rifle', 1), ('K-2', 'Anna', 'Elk', '2024-06-30',"
                           " 'Rifle', 1), ('K-3', 'Bo', 'Elk', '2025-10-18', 'Rifle', 1), ('K-4', 'Bo', 'Elk',"
                           " '2025-10-18 08:30', 'Rifle', 1), ('K-5', 'Bo', 'Elk', '2026-01-05', 'Rifle', 1),"
                           " ('K-6', 'Cy', 'Elk', '2026-08-01', 'Rifle', 1), ('K-7', 'Cy', 'Elk', %1, 'Rifle', 1),"
                           " ('K-8', 'Cy', 'Elk', 'unknown', 'Rifle', 1), ('K-9', 'Cy', 'Elk', NULL, 'Rifle', 1)")
                .arg(double(QDate(2027, 9, 15).toJulianDay()) - 0.5, 0, 'f', 1)));
        store::Connection db(program.databasePath(), TestProgram::password(), store::Connection::Access::QueryOnly);
        if (split.isEmpty()) {
            const std::optional<QString> found = seasonsSplit(db);
            QVERIFY(found);
            QCOMPARE(*found,
                     QDate(2023, 8, 1).addDays(QDate(2023, 8, 1).daysTo(QDate(2026, 8, 1)) / 2).toString(Qt::ISODate));
            split = *found;
        }
        const std::pair<int, std::vector<int>> expected[] = {
            {1, {2027, 2026, 2025, 2024, 2023}}, {7, {2027, 2026, 2025, 2023}}, {11, {2026, 2025, 2024, 2023, 2022}}};
        for (const auto &[startMonth, wanted] : expected) {
            QCOMPARE(seasons(db, startMonth), wanted);
            QCOMPARE(mergedSeasons(seasonsBefore(db, startMonth, split), seasonsFrom(db, startMonth, split)), wanted);
        }
    }

    // The heaviest animal and the longest shot are picked in one unit:
    // kilos and meters count for more than their numbers say, never less.
    void bestInEitherUnit_data() {
        QTest::addColumn<QString>("first");  // amount and unit of the first kill
        QTest::addColumn<QString>("second"); // and of the second
        QTest::addColumn<QString>("weight"); // the heavier, as stored
        QTest::addColumn<QString>("distance");
        QTest::newRow("290 m is farther than 300 yd") << "300 Pounds 300 Yards"
                                                      << "140 Kilos 290 Meters"
                                                      << "140 Kilos"
                                                      << "290 Meters";
        QTest::newRow("270 m is nearer than 300 yd") << "300 Pounds 300 Yards"
                                                     << "130 Kilos 270 Meters"
                                                     << "300 Pounds"
                                                     << "300 Yards";
        QTest::newRow("meters against meters") << "90 Kilos 120 Meters"
                                               << "95 Kilos 110 Meters"
                                               << "95 Kilos"
                                               << "120 Meters";
        QTest::newRow("320 yd is farther than 290 m") << "40 Pounds 320 Yards"
                                                      << "19 Kilos 290 Meters"
                                                      << "19 Kilos"
                                                      << "320 Yards";
    }
    void bestInEitherUnit() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestProgram program;
        QStringList rows;
        int n = 0;
        for (const QString &kill : {first, second}) {
            const QStringList p = kill.split(QLatin1Char(' '));
            rows << QStringLiteral("('K-%1', 'H%1', 'Elk', '2025-10-1%1', 'Rifle', %2, '%3', %4, '%5', 1)")
                        .arg(++n)
                        .arg(p[0], p[1], p[2], p[3]);
        }
        QVERIFY(program.execSql(
            QStringLiteral("INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Weapon, Weight, WType, Distance,"
                           " DType, Qty) VALUES ") +
            rows.join(QStringLiteral(", "))));
        store::Connection db(program.databasePath(), TestProgram::password(), store::Connection::Access::QueryOnly);
        const Summary s = compute(db, 7, 2025);
        QCOMPARE(s.heaviest.size(), std::size_t(1));
        QCOMPARE(s.longest.size(), std::size_t(1));
        QTEST(QStringLiteral("%1 %2").arg(s.heaviest[0].amount).arg(s.heaviest[0].unit), "weight");
        QTEST(QStringLiteral("%1 %2").arg(s.longest[0].amount).arg(s.longest[0].unit), "distance");
    }

    // Each grouping is ordered by the number killed (Qty), largest first,
    // not by the number of kill records; equal numbers by name.
    void groupsByNumberKilled() {
        TestProgram program;
        QVERIFY(program.execSql(
            "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Weapon, Qty) VALUES"
            " ('K-1', 'Anna', 'Mallard', '2025-10-01', 'Shotgun', 1), ('K-2', 'Anna', 'Mallard', '2025-10-02',"
            " 'Shotgun', 1), ('K-3', 'Anna', 'Mallard', '2025-10-03', 'Shotgun', 1), ('K-4', 'Bo', 'Canada Goose',"
            " '2025-11-04', 'Bow', 6), ('K-5', 'Cy', 'Elk', '2025-12-05', 'Rifle', 1), ('K-6', 'Cy', 'Bison',"
            " '2025-12-06', 'Rifle', 1), ('K-7', 'Di', 'Teal', '2025-12-07', 'Rifle', 2)"));
        store::Connection db(program.databasePath(), TestProgram::password(), store::Connection::Access::QueryOnly);
        const Summary s = compute(db, 7, 2025);
        QCOMPARE(joined(s.byAnimal), QStringLiteral("Canada Goose:1:6 Mallard:3:3 Teal:1:2 Bison:1:1 Elk:1:1"));
        QCOMPARE(joined(s.byHunter), QStringLiteral("Bo:1:6 Anna:3:3 Cy:2:2 Di:1:2"));
        QCOMPARE(joined(s.byWeapon), QStringLiteral("Bow:1:6 Rifle:3:4 Shotgun:3:3"));
    }

    void seasonLabels() {
        QCOMPARE(seasonLabel(2025, 7), QStringLiteral("2025/26"));
        QCOMPARE(seasonLabel(2099, 9), QStringLiteral("2099/00"));
        QCOMPARE(seasonLabel(2026, 1), QStringLiteral("2026"));
    }
};

QTEST_MAIN(StatisticsTest)
#include "tst_statistics.moc"
