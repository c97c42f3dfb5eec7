// Update windows' lists of more rows than one piece of a read: the first rows
// show at once and the rest come in while the window answers; the row count,
// the key index, End and the errors of a list see every row all the same.

#include "TestProgram.h"
#include "WindowKit.h"
#include "hunters/frmUpdateHunter.h"
#include "store/Background.h"
#include "store/Backup.h"
#include "store/Connection.h"
#include "store/PackedRows.h"
#include "widgets/KeyedListView.h"

#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
constexpr int Hunters = 20000; // more than two pieces of a read
} // namespace

class LargeListsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> program;
    QPointer<frmUpdateHunter> window;

    KeyedListView *list() { return kit::found<KeyedListView>(window, "lvHunters"); }

    // Hunter i is "H-i", first name "First" and i in five digits.
    void addHunters(const char *after = "") {
        ::DataStore::closeShared();
        store::Connection c(program->databasePath(), TestProgram::password());
        c.exec(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO tblHunters (HunterID, Hunter, FName, LName) "
                   "SELECT 'H-' || i, printf('Name%05d', i), printf('First%05d', i), printf('Last%05d', i) FROM n")
                   .arg(Hunters)
                   .toUtf8()
                   .constData());
        if (*after)
            c.exec(after);
    }

    void open() {
        window = new frmUpdateHunter;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }

    // The read holds after its first piece until it is told to stop, or
    // `release` is set.
    static void holdAfterTheFirstPiece(std::atomic<int> &pieces, std::atomic<bool> *release = nullptr) {
        store::backup::setStepHook([&pieces, release](const char *step) {
            if (std::strcmp(step, "rows-piece-read") != 0 || ++pieces != 1)
                return;
            while (!store::Job::current()->stopRequested() && !(release && *release))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }

private slots:
    void init() { program = std::make_unique<TestProgram>(); }

    void cleanup() {
        store::backup::setStepHook({});
        program->dialogs().verifyDone();
        delete window.data();
        program.reset();
    }

    // Every row comes, in the order read; a key of the last piece is found
    // and its row, clicked, fills the window.
    void everyRowComesAndIsFoundByItsKey() {
        addHunters();
        open();
        QVERIFY(list()->rowCount() > 0);
        QCOMPARE(list()->keyAt(0), QStringLiteral("H-1"));
        QTRY_VERIFY_WITH_TIMEOUT(list()->isComplete(), 60000);
        QCOMPARE(list()->rowCount(), Hunters);
        QCOMPARE(list()->keyAt(Hunters - 1), QStringLiteral("H-%1").arg(Hunters));
        QCOMPARE(list()->rowOfKey(QStringLiteral("H-19999")), 19998);
        QCOMPARE(list()->rowOfKey(QStringLiteral("H-513")), 512);
        QVERIFY(!list()->containsKey(QStringLiteral("H-%1").arg(Hunters + 1)));
        QVERIFY(kit::clickListRow(list(), Hunters - 2));
        QCOMPARE(kit::found<QLabel>(window, "lblID")->text(), QStringLiteral("H-19999"));
        QCOMPARE(list()->cellText(Hunters - 2, 1), QStringLiteral("First19999"));
    }

    // A list whose pieces are packed once read shows the same cells in the
    // same rows, finds every key, sorts to the same order and fills the
    // window from a row, also with a budget of unpacked blocks of nothing.
    void aPackedListShowsFindsAndSortsAsRead() {
        addHunters("UPDATE tblHunters SET LName = NULL WHERE HunterID = 'H-7';"
                   " UPDATE tblHunters SET LName = 'Åberg' WHERE HunterID = 'H-19000'");
        const auto rowsOf = [this] {
            QList<QStringList> rows;
            for (int r = 0; r < list()->rowCount(); ++r)
                rows << list()->rowCells(r);
            return rows;
        };
        open();
        list()->waitForAllRows();
        const QList<QStringList> asRead = rowsOf();
        list()->setSorted(true, 3, Qt::DescendingOrder);
        const QList<QStringList> sortedAsRead = rowsOf();
        delete window.data();

        const int packingBefore = KeyedListView::packingFrom();
        const auto restore = qScopeGuard([packingBefore] {
            KeyedListView::setPackingFrom(packingBefore);
            store::UnpackedBlocks::setBudget(store::UnpackedBlocks::DefaultBudget);
        });
        KeyedListView::setPackingFrom(0);
        open();
        list()->waitForAllRows();
        QTRY_VERIFY_WITH_TIMEOUT(list()->isPacked(), 60000);
        QCOMPARE(list()->rowCount(), Hunters);
        QCOMPARE(rowsOf(), asRead);
        for (int i = 1; i <= Hunters; i += 97)
            QCOMPARE(list()->rowOfKey(QStringLiteral("H-%1").arg(i)), i - 1);
        QVERIFY(!list()->containsKey(QStringLiteral("H-%1").arg(Hunters + 1)));
        store::UnpackedBlocks::setBudget(0);
        list()->setSorted(true, 3, Qt::DescendingOrder);
        QCOMPARE(rowsOf(), sortedAsRead);
        const int row = list()->rowOfKey(QStringLiteral("H-19000"));
        QCOMPARE(list()->keyAt(row), QStringLiteral("H-19000"));
        QVERIFY(kit::clickListRow(list(), row));
        QCOMPARE(kit::found<QLabel>(window, "lblID")->text(), QStringLiteral("H-19000"));
    }

    // A list sorted while its rows come stays sorted as each piece comes,
    // and its keys find their rows in that order.
    void aSortedListStaysSortedAsRowsCome() {
        addHunters();
        std::atomic<int> pieces{0};
        std::atomic<bool> release{false};
        holdAfterTheFirstPiece(pieces, &release);
        open();
        QVERIFY(!list()->isComplete());
        list()->setSorted(true, 1, Qt::DescendingOrder);
        QCOMPARE(list()->cellText(0, 1), QStringLiteral("First00512"));
        release = true;
        list()->waitForAllRows();
        QCOMPARE(list()->rowCount(), Hunters);
        QCOMPARE(list()->cellText(0, 1), QStringLiteral("First20000"));
        QCOMPARE(list()->cellText(Hunters - 1, 1), QStringLiteral("First00001"));
        QCOMPARE(list()->rowOfKey(QStringLiteral("H-19990")), 10);
        QCOMPARE(list()->keyAt(10), QStringLiteral("H-19990"));
    }

    // End goes to the table's last row, not the last read so far.
    void endGoesToTheLastRowOfTheTable() {
        addHunters();
        open();
        list()->setFocus();
        list()->setCurrentIndex(list()->model()->index(0, 0));
        QTest::keyClick(list(), Qt::Key_End);
        QCOMPARE(list()->rowCount(), Hunters);
        QCOMPARE(list()->currentIndex().row(), Hunters - 1);
        QCOMPARE(kit::found<QLabel>(window, "lblID")->text(), QStringLiteral("H-%1").arg(Hunters));
    }

    // A key repeated in a later piece (a damaged file) is told as one in the
    // first would be, the rows before it listed.
    void aKeyRepeatedInALaterPieceIsTold() {
        addHunters("CREATE TABLE tmp AS SELECT * FROM tblHunters; DROP TABLE tblHunters;"
                   " ALTER TABLE tmp RENAME TO tblHunters;"
                   " INSERT INTO tblHunters SELECT * FROM tblHunters WHERE HunterID = 'H-7';"
                   " INSERT INTO tblHunters SELECT * FROM tblHunters WHERE HunterID = 'H-8';");
        program->dialogs().answer(Dialogs::Ok, [](const ShownBox &box) {
            QVERIFY2(box.text.startsWith(QStringLiteral("LoadHunters Load Error 35602  -  ")), qPrintable(box.text));
            QVERIFY2(box.text.contains(QStringLiteral("\"H-7\"")), qPrintable(box.text));
            QCOMPARE(int(box.icon), int(Dialogs::Critical));
        });
        open();
        QTRY_VERIFY_WITH_TIMEOUT(list()->isComplete(), 60000);
        QTRY_COMPARE(program->dialogs().shown.size(), 1);
        QCOMPARE(list()->rowCount(), Hunters);
    }

    // A re-key stops every read of the file: the list reads its table again
    // afterwards, so that it never lists part of the table as the whole.
    void reKeyWhileRowsComeReadsTheListAgain() {
        addHunters();
        std::atomic<int> pieces{0};
        holdAfterTheFirstPiece(pieces);
        open();
        QVERIFY(!list()->isComplete());
        store::backup::changePassword(TestProgram::password(), QStringLiteral("another one"));
        store::backup::setStepHook({});
        QTRY_VERIFY_WITH_TIMEOUT(list()->isComplete() && list()->rowCount() == Hunters, 60000);
        QCOMPARE(list()->keyAt(0), QStringLiteral("H-1"));
        QCOMPARE(store::backgroundJobs(), 0);
    }

    // Closing the window stops the read: no job is left on the file.
    void closingWhileRowsComeStopsTheRead() {
        addHunters();
        std::atomic<int> pieces{0};
        holdAfterTheFirstPiece(pieces);
        open();
        QVERIFY(!list()->isComplete());
        delete window.data();
        QCOMPARE(store::backgroundJobs(), 0);
    }
};

QTEST_MAIN(LargeListsTest)
#include "tst_largelists.moc"
