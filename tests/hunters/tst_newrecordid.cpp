#include "HunterTestKit.h"

#include "app/Globals.h"
#include "records/NewRecordID.h"

using namespace kit;

class TestNewRecordID : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> program;

private slots:
    void init() {
        program = std::make_unique<TestProgram>();
        app::NewDataStore();
    }
    void cleanup() { program.reset(); }

    void firstIdentifierIsOne() {
        QCOMPARE(app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID), QStringLiteral("H-1"));
        QCOMPARE(app::NewRecordID(QStringLiteral("W-"), &::DataStore::GetNewWeaponID), QStringLiteral("W-1"));
        QVERIFY(!app::SharedRowSet);
    }

    void nextAfterNineIsTen() {
        for (int i = 1; i <= 9; ++i)
            QVERIFY(storeHunter(QStringLiteral("H-%1").arg(i), QStringLiteral("f%1").arg(i), QStringLiteral("l")));
        QCOMPARE(app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID), QStringLiteral("H-10"));
        QVERIFY(!app::SharedRowSet);
    }

    void numbersAreNotReused() {
        QVERIFY(storeHunter(QStringLiteral("H-1"), QStringLiteral("ann"), QStringLiteral("lee")));
        QVERIFY(storeHunter(QStringLiteral("H-2"), QStringLiteral("bob"), QStringLiteral("ray")));
        ::DataStore ds;
        QString id = QStringLiteral("H-2");
        QVERIFY(ds.DeleteHunter(id));
        QCOMPARE(app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID), QStringLiteral("H-3"));
    }

    // Never "-0": the add takes the real number inside its own transaction.
    void unreadableCounterGivesOne_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("no data component") << 0;
        QTest::newRow("database gone") << 1;
        QTest::newRow("counter used up") << 2;
    }
    void unreadableCounterGivesOne() {
        QFETCH(int, how);
        if (how == 0) {
            app::DataStore.reset();
        } else if (how == 1) {
            ::DataStore::closeShared();
            ::DataStore::configure(program->file(QStringLiteral("/mdb/missing.mdb")), TestProgram::password());
        } else {
            QVERIFY(program->execSql(QStringLiteral("UPDATE tblCounters SET Value = 2147483647 WHERE Name = 'Kill';")));
        }
        QCOMPARE(app::NewRecordID(QStringLiteral("K-"), &::DataStore::GetNewKillID), QStringLiteral("K-1"));
        QVERIFY(!app::SharedRowSet);
    }

    // Another copy took the number meanwhile: the add stores the next one and
    // hands it back in the field array.
    void numberTakenMeanwhileMovesOn() {
        HunterFields mine{};
        mine[HunterPos::HunterID] = app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID);
        mine[HunterPos::FName] = QStringLiteral("ann");
        QVERIFY(storeHunter(QStringLiteral("H-1"), QStringLiteral("bob"), QStringLiteral("ray")));
        ::DataStore ds;
        QVERIFY(ds.AddHunter(mine));
        QCOMPARE(mine[HunterPos::HunterID], QStringLiteral("H-2"));
        QCOMPARE(app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID), QStringLiteral("H-3"));
    }
};

QTEST_MAIN(TestNewRecordID)
#include "tst_newrecordid.moc"
