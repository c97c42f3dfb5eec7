#include "store/AppError.h"
#include "widgets/KeyedListView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

class TestKeyedListView : public QObject {
    Q_OBJECT

private:
    // Rows of ID, NAME and COST (missing cells are Null).
    static RowSetPtr rowsOf(std::vector<std::vector<QVariant>> rows) {
        for (auto &row : rows)
            row.resize(3);
        return std::make_shared<RowSet>(QStringList{"ID", "Name", "Cost"}, std::move(rows));
    }

    static std::vector<KeyedListView::Column> threeColumns() {
        return {{QStringLiteral("ID"), 800},
                {QStringLiteral("NAME"), 2000},
                {QStringLiteral("COST"), 1200, Qt::AlignRight}};
    }

private slots:
    void twipsToPixels_data() {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("one inch") << 1440 << 96;
        QTest::newRow("identifier column") << 800 << 53;
        QTest::newRow("wide column") << 2500 << 167;
        QTest::newRow("practically hidden column") << 15 << 1;
        QTest::newRow("nothing") << 0 << 0;
    }
    void twipsToPixels() {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(KeyedListView::twipsToPixels(twips), pixels);
    }

    void columnWidthsFollowTheScreen() {
        KeyedListView list;
        list.setColumns({{QStringLiteral("ID"), 800}, {QStringLiteral("GPS"), 15}, {QStringLiteral("NOTES"), 2500}});
        const int dpi = list.logicalDpiX();
        QCOMPARE(list.columnCount(), 3);
        QCOMPARE(list.columnWidth(0), qRound(800.0 * dpi / 1440));
        QCOMPARE(list.columnWidth(1), qRound(15.0 * dpi / 1440));
        QCOMPARE(list.columnWidth(2), qRound(2500.0 * dpi / 1440));
        QCOMPARE(list.columnWidthTwips(2), 2500);
        QCOMPARE(list.heading(2), QStringLiteral("NOTES"));
    }

    void rightAlignedColumnAlignsHeadingAndCells() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.setRows(rowsOf({{"W-1", "Rifle", "$1,250.00"}}), {0, 1, 2});
        const auto alignment = [&](int column) {
            return Qt::Alignment(list.model()->index(0, column).data(Qt::TextAlignmentRole).toInt());
        };
        QVERIFY(Qt::Alignment(list.model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                Qt::AlignRight);
        QVERIFY(alignment(2) & Qt::AlignRight);
        QVERIFY(!(alignment(1) & Qt::AlignRight));
    }

    void rowsKeepTheirCellsAndKeys() {
        KeyedListView list;
        QAbstractItemModelTester tester(list.model());
        list.setColumns(threeColumns());
        list.setRows(rowsOf({{"H-1", "ann", "1"}, {"H-2", "bob", QVariant()}}), {0, 1, 2});
        QCOMPARE(list.rowCount(), 2);
        QVERIFY(list.containsKey(QStringLiteral("H-2")));
        QCOMPARE(list.rowOfKey(QStringLiteral("H-2")), 1);
        QCOMPARE(list.keyAt(1), QStringLiteral("H-2"));
        QCOMPARE(list.cellText(1, 2), QString()); // Null: an empty cell
        QCOMPARE(list.rowOfKey(QStringLiteral("H-9")), -1);
        QCOMPARE(list.rowOfKey(QString()), -1);
        list.clearRows();
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(!list.containsKey(QStringLiteral("H-1")));
        // A cleared list takes the same keys again.
        list.setRows(rowsOf({{"H-1", "ann", "1"}}), {0, 1, 2});
        QCOMPARE(list.rowCount(), 1);
        // New rows replace the listed ones.
        list.setRows(rowsOf({{"H-3", "cal", "3"}}), {0, 1, 2});
        QCOMPARE(list.rowCount(), 1);
        QVERIFY(!list.containsKey(QStringLiteral("H-1")));
        QCOMPARE(list.rowOfKey(QStringLiteral("H-3")), 0);
    }

    // Columns may show the set's fields in any order, and a key is found
    // among many rows.
    void columnsChooseTheirFieldsAndManyKeysAreFound() {
        KeyedListView list;
        list.setColumns(threeColumns());
        std::vector<std::vector<QVariant>> rows;
        for (int i = 1; i <= 5000; ++i)
            rows.push_back({QStringLiteral("name %1").arg(i), i * 10, QStringLiteral("K-%1").arg(i)});
        list.setRows(std::make_shared<RowSet>(QStringList{"Name", "Cost", "ID"}, std::move(rows)), {2, 0, 1});
        QCOMPARE(list.rowCount(), 5000);
        for (const int i : {1, 2, 77, 4096, 5000}) {
            QCOMPARE(list.rowOfKey(QStringLiteral("K-%1").arg(i)), i - 1);
            QCOMPARE(list.rowCells(i - 1), (QStringList{QStringLiteral("K-%1").arg(i), QStringLiteral("name %1").arg(i),
                                                        QString::number(i * 10)}));
        }
        QCOMPARE(list.rowOfKey(QStringLiteral("K-5001")), -1);
    }

    void duplicateKeyIsRefused() {
        KeyedListView list;
        list.setColumns(threeColumns());
        int number = 0;
        QString description;
        try {
            list.setRows(rowsOf({{"H-1", "ann"}, {"H-2", "bob"}, {"H-1", "cal"}, {"H-3", "dee"}}), {0, 1, 2});
        } catch (const AppError &e) {
            number = e.number;
            description = e.description;
        }
        QCOMPARE(number, 35602);
        QVERIFY2(description.contains(QStringLiteral("not unique")), qPrintable(description));
        QVERIFY2(description.contains(QStringLiteral("\"H-1\"")), qPrintable(description));
        // The rows before the duplicate stay listed, in order.
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.cellText(0, 1), QStringLiteral("ann"));
        QCOMPARE(list.cellText(1, 1), QStringLiteral("bob"));
        QVERIFY(!list.containsKey(QStringLiteral("H-3")));
    }

    void rowsWithoutKeyMayRepeat() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.setRows(rowsOf({{QVariant(), "x"}, {QVariant(), "x"}, {"", "y"}, {"", "y"}}), {0, 1, 2});
        QCOMPARE(list.rowCount(), 4);
    }

    void selectedCellsWithoutSelectionIsError91() {
        KeyedListView list;
        list.setColumns(threeColumns());
        int number = 0;
        try {
            list.selectedCells();
        } catch (const AppError &e) {
            number = e.number;
        }
        QCOMPARE(number, 91);
    }

    void clickOnRowSelectsItAndSignals() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.resize(600, 300);
        list.setRows(rowsOf({{"H-1", "ann", "1"}, {"H-2", "bob", "2"}}), {0, 1, 2});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy clicked(&list, &KeyedListView::rowClicked);

        const QRect second = list.rowRect(1);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(list.selectedKey(), QStringLiteral("H-2"));
        QCOMPARE(list.selectedCells(),
                 (QStringList{QStringLiteral("H-2"), QStringLiteral("bob"), QStringLiteral("2")}));

        // A click below the rows still signals and keeps the chosen row.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 5));
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(list.selectedKey(), QStringLiteral("H-2"));

        // Up arrow moves to the first row and signals like a click.
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(clicked.count(), 3);
        QCOMPARE(list.selectedKey(), QStringLiteral("H-1"));
    }

    void clickOnEmptyListSignalsWithNoSelection() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.resize(400, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy clicked(&list, &KeyedListView::rowClicked);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(list.selectedRow(), -1);
    }

    void sortingIsAChoice() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.setRows(rowsOf({{"H-2", "zed"}, {"H-1", "amy"}}), {0, 1, 2});
        QCOMPARE(list.cellText(0, 0), QStringLiteral("H-2"));
        list.setSorted(true, 1);
        QCOMPARE(list.cellText(0, 1), QStringLiteral("amy"));
        QCOMPARE(list.rowOfKey(QStringLiteral("H-1")), 0);
        list.setRows(rowsOf({{"H-2", "zed"}, {"H-1", "amy"}, {"H-3", "bea"}}), {0, 1, 2});
        QCOMPARE(list.cellText(1, 1), QStringLiteral("bea"));
        QCOMPARE(list.rowOfKey(QStringLiteral("H-2")), 2);
        list.setSorted(true, 1, Qt::DescendingOrder);
        QCOMPARE(list.cellText(0, 1), QStringLiteral("zed"));
    }

    // Sorted by a column, the rows follow the user's language.
    void sortsInTheUsersLanguage_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates)
                                      << QStringList{"amy", "Åsa", "élodie", "Örjan", "Zeke"};
        QTest::newRow("Swedish: å and ö after z")
            << QLocale(QLocale::Swedish, QLocale::Sweden) << QStringList{"amy", "élodie", "Zeke", "Åsa", "Örjan"};
    }
    void sortsInTheUsersLanguage() {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        const QLocale before;
        QLocale::setDefault(locale);
        KeyedListView list;
        list.setColumns(threeColumns());
        list.setRows(rowsOf({{"H-1", "Zeke"}, {"H-2", "élodie"}, {"H-3", "Örjan"}, {"H-4", "amy"}, {"H-5", "Åsa"}}),
                     {0, 1, 2});
        list.setSorted(true, 1);
        QStringList names;
        for (int r = 0; r < list.rowCount(); ++r)
            names << list.cellText(r, 1);
        QLocale::setDefault(before);
        QCOMPARE(names, expected);
        QCOMPARE(list.keyAt(0), QStringLiteral("H-4"));
    }

    void selectKeyChoosesTheRowAndClearChoiceForgetsIt() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.setRows(rowsOf({{"H-1"}, {"H-2"}}), {0, 1, 2});
        QVERIFY(list.selectKey(QStringLiteral("H-2")));
        QCOMPARE(list.selectedKey(), QStringLiteral("H-2"));
        QCOMPARE(list.currentIndex().row(), 1);
        QVERIFY(!list.selectKey(QStringLiteral("H-9")));
        list.clearChoice();
        QCOMPARE(list.selectedRow(), -1);
        QVERIFY(!list.currentIndex().isValid());
    }
};

QTEST_MAIN(TestKeyedListView)
#include "tst_keyedlistview.moc"
