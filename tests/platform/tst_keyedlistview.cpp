#include "platform/KeyedListView.h"
#include "store/AppError.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

class TestKeyedListView : public QObject {
    Q_OBJECT

private:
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
        QCOMPARE(list.headerItem()->text(2), QStringLiteral("NOTES"));
    }

    void rightAlignedColumnAlignsHeadingAndCells() {
        KeyedListView list;
        list.setColumns(threeColumns());
        QTreeWidgetItem *row = list.addRow(QStringLiteral("W-1"), QStringLiteral("W-1"),
                                           {QStringLiteral("Rifle"), QStringLiteral("$1,250.00")});
        QVERIFY(Qt::Alignment(list.headerItem()->textAlignment(2)) & Qt::AlignRight);
        QVERIFY(Qt::Alignment(row->textAlignment(2)) & Qt::AlignRight);
        QVERIFY(!(Qt::Alignment(row->textAlignment(1)) & Qt::AlignRight));
    }

    void rowsKeepTheirCellsAndKeys() {
        KeyedListView list;
        QAbstractItemModelTester tester(list.model());
        list.setColumns(threeColumns());
        list.addRow(QStringLiteral("H-1"), QStringLiteral("H-1"), {QStringLiteral("ann"), QStringLiteral("1")});
        list.addRow(QStringLiteral("H-2"), QStringLiteral("H-2"), {QStringLiteral("bob")});
        QCOMPARE(list.rowCount(), 2);
        QVERIFY(list.containsKey(QStringLiteral("H-2")));
        QCOMPARE(KeyedListView::keyOf(list.rowByKey(QStringLiteral("H-2"))), QStringLiteral("H-2"));
        QCOMPARE(list.rowByKey(QStringLiteral("H-2"))->text(2), QString());
        list.clearRows();
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(!list.containsKey(QStringLiteral("H-1")));
        // A cleared list takes the same keys again.
        list.addRow(QStringLiteral("H-1"), QStringLiteral("H-1"));
        QCOMPARE(list.rowCount(), 1);
    }

    void duplicateKeyIsRefused_data() {
        QTest::addColumn<bool>("batched");
        QTest::newRow("one row at a time") << false;
        QTest::newRow("in a batch") << true;
    }
    void duplicateKeyIsRefused() {
        QFETCH(bool, batched);
        KeyedListView list;
        list.setColumns(threeColumns());
        int number = 0;
        QString description;
        try {
            std::optional<KeyedListView::Batch> batch;
            if (batched)
                batch.emplace(list);
            list.addRow(QStringLiteral("H-1"), QStringLiteral("H-1"), {QStringLiteral("ann")});
            list.addRow(QStringLiteral("H-2"), QStringLiteral("H-2"), {QStringLiteral("bob")});
            list.addRow(QStringLiteral("H-1"), QStringLiteral("H-1"), {QStringLiteral("cal")});
            list.addRow(QStringLiteral("H-3"), QStringLiteral("H-3"), {QStringLiteral("dee")});
        } catch (const AppError &e) {
            number = e.number;
            description = e.description;
        }
        QCOMPARE(number, 35602);
        QVERIFY2(description.contains(QStringLiteral("not unique")), qPrintable(description));
        QVERIFY2(description.contains(QStringLiteral("\"H-1\"")), qPrintable(description));
        // The rows before the duplicate stay listed, in order.
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("ann"));
        QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("bob"));
    }

    void keysFollowRowsRemovedAnyWay() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.addRow(QStringLiteral("H-1"), QStringLiteral("H-1"));
        list.addRow(QStringLiteral("H-2"), QStringLiteral("H-2"));
        delete list.rowByKey(QStringLiteral("H-1"));
        QVERIFY(!list.containsKey(QStringLiteral("H-1")));
        QVERIFY(list.containsKey(QStringLiteral("H-2")));
        list.clear();
        QVERIFY(!list.containsKey(QStringLiteral("H-2")));
        list.addRow(QStringLiteral("H-2"), QStringLiteral("H-2"));
        QCOMPARE(list.rowCount(), 1);
    }

    void rowsWithoutKeyMayRepeat() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.addRow(QString(), QStringLiteral("x"));
        list.addRow(QString(), QStringLiteral("x"));
        QCOMPARE(list.rowCount(), 2);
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
        list.addRow(QStringLiteral("H-1"), QStringLiteral("H-1"), {QStringLiteral("ann"), QStringLiteral("1")});
        list.addRow(QStringLiteral("H-2"), QStringLiteral("H-2"), {QStringLiteral("bob"), QStringLiteral("2")});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy clicked(&list, &KeyedListView::rowClicked);

        const QRect second = list.visualItemRect(list.topLevelItem(1));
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
        QVERIFY(list.selectedItems().isEmpty());
    }

    void sortingIsAChoice() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.addRow(QStringLiteral("H-2"), QStringLiteral("H-2"), {QStringLiteral("zed")});
        list.addRow(QStringLiteral("H-1"), QStringLiteral("H-1"), {QStringLiteral("amy")});
        QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("H-2"));
        list.setSorted(true, 1);
        QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("amy"));
        list.addRow(QStringLiteral("H-3"), QStringLiteral("H-3"), {QStringLiteral("bea")});
        QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("bea"));
    }

    void selectKeyChoosesTheRow() {
        KeyedListView list;
        list.setColumns(threeColumns());
        list.addRow(QStringLiteral("H-1"), QStringLiteral("H-1"));
        list.addRow(QStringLiteral("H-2"), QStringLiteral("H-2"));
        QVERIFY(list.selectKey(QStringLiteral("H-2")));
        QCOMPARE(list.selectedKey(), QStringLiteral("H-2"));
        QVERIFY(!list.selectKey(QStringLiteral("H-9")));
    }
};

QTEST_MAIN(TestKeyedListView)
#include "tst_keyedlistview.moc"
