#include "store/AppError.h"
#include "store/RowSet.h"
#include "widgets/FieldTables.h"
#include "widgets/KeyedListView.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

namespace {
const ListColumn columns[] = {
    {"ID", 800, "WeaponID"},
    {"COST", 1200, "Cost", Qt::AlignRight, CellFormat::Money},
    {"DUES", 1200, "Dues", Qt::AlignRight, CellFormat::Fixed2},
    {"DATE", 1500, "Bought", Qt::AlignLeft, CellFormat::ShortDate},
    {"NOTES", 2500, "Notes"},
};

RowSet rowsOf(std::vector<std::vector<QVariant>> rows) {
    return RowSet({"Notes", "WeaponID", "Bought", "Dues", "Cost"}, std::move(rows));
}
} // namespace

class TestFieldTables : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void cellText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        const int money = int(CellFormat::Money), fixed2 = int(CellFormat::Fixed2), date = int(CellFormat::ShortDate),
                  plain = int(CellFormat::Text);
        QTest::newRow("money, en_US") << "en_US" << QVariant(1250.0f) << money << "$1,250.00";
        QTest::newRow("money, de_DE") << "de_DE" << QVariant(1250.5f) << money << QString::fromUtf8("1.250,50\u00a0€");
        QTest::newRow("dues, en_US") << "en_US" << QVariant(150.0f) << fixed2 << "150.00";
        QTest::newRow("dues, de_DE, no grouping") << "de_DE" << QVariant(1500.25f) << fixed2 << "1500,25";
        QTest::newRow("date, en_US, four-digit year") << "en_US" << QVariant(QDate(2019, 3, 2)) << date << "3/2/2019";
        QTest::newRow("date, de_DE") << "de_DE" << QVariant(QDate(2019, 3, 2)) << date << "02.03.2019";
        QTest::newRow("whole number as stored") << "en_US" << QVariant(32767) << plain << "32767";
        QTest::newRow("Null money is an empty cell") << "en_US" << QVariant() << money << "";
        QTest::newRow("Null date is an empty cell") << "en_US" << QVariant(QMetaType(QMetaType::QDate)) << date << "";
    }
    void cellText() {
        QFETCH(QString, locale);
        QFETCH(QVariant, value);
        QFETCH(int, format);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(cellTextOf(value, CellFormat(format)), text);
    }

    void fillKeysRowsByTheFirstColumnAndLeavesNullCellsEmpty() {
        KeyedListView list;
        FieldTables::setColumns(list, columns);
        QCOMPARE(list.columnCount(), 5);
        QCOMPARE(list.heading(1), QStringLiteral("COST"));
        QCOMPARE(list.columnWidthTwips(4), 2500);

        RowSet rows = rowsOf({{"old rifle", "W-2", QDate(2020, 1, 5), 150.0f, 1250.0f},
                              {QVariant(), "W-1", QVariant(), QVariant(), QVariant()}});
        FieldTables::fill(list, rows, columns);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.rowOfKey(QStringLiteral("W-2")), 0);
        QCOMPARE(list.rowCells(0), (QStringList{"W-2", "$1,250.00", "150.00", "1/5/2020", "old rifle"}));
        QCOMPARE(list.rowOfKey(QStringLiteral("W-1")), 1);
        QCOMPARE(list.rowCells(1), (QStringList{"W-1", "", "", "", ""}));
        // The list took the rows over; the set is closed.
        QVERIFY(!rows.isOpen());
    }

    void fillStopsAtARepeatedKeyKeepingTheRowsBefore() {
        KeyedListView list;
        FieldTables::setColumns(list, columns);
        RowSet rows = rowsOf({{"a", "W-1", QVariant(), QVariant(), QVariant()},
                              {"b", "W-2", QVariant(), QVariant(), QVariant()},
                              {"c", "W-1", QVariant(), QVariant(), QVariant()}});
        try {
            FieldTables::fill(list, rows, columns);
            QFAIL("a repeated key was listed");
        } catch (const AppError &e) {
            QCOMPARE(e.number, ErrorNumber::DuplicateKey);
        }
        QCOMPARE(list.rowCount(), 2);
    }

    void fillOfAnEmptySetFailsWithNoCurrentRow() {
        KeyedListView list;
        FieldTables::setColumns(list, columns);
        RowSet rows = rowsOf({});
        try {
            FieldTables::fill(list, rows, columns);
            QFAIL("an empty set filled the list");
        } catch (const AppError &e) {
            QCOMPARE(e.number, ErrorNumber::NoCurrentRecord);
        }
        QCOMPARE(list.rowCount(), 0);
    }

    // What a row click puts in each box: the cell of the column showing its field.
    void cellOfTakesTheCellOfTheColumnShowingTheField() {
        const QStringList cells{"W-7", "$10.00", "", "", "north ridge"};
        QCOMPARE(FieldTables::cellOf(columns, cells, "Notes"), QStringLiteral("north ridge"));
        QCOMPARE(FieldTables::cellOf(columns, cells, "WeaponID"), QStringLiteral("W-7"));
        QCOMPARE(FieldTables::cellOf(columns, cells, "Cost"), QStringLiteral("$10.00"));
        QCOMPARE(FieldTables::cellOf(columns, cells, "NoSuchField"), QString());
    }
};

QTEST_MAIN(TestFieldTables)
#include "tst_fieldtables.moc"
