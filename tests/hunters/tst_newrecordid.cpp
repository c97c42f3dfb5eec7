#include "HunterTestKit.h"

#include "app/Globals.h"
#include "app/NewRecordID.h"

using namespace kit;

class TestNewRecordID : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> program;

private slots:
    void init()
    {
        program = std::make_unique<TestProgram>();
        app::NewDataStore();
    }
    void cleanup() { program.reset(); }

    void firstIdentifierIsOne()
    {
        QCOMPARE(app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID), QStringLiteral("H-1"));
        QCOMPARE(app::NewRecordID(QStringLiteral("W-"), &::DataStore::GetNewWeaponID), QStringLiteral("W-1"));
        QVERIFY(!app::SharedRowSet);
    }

    void nextAfterNineIsTen()
    {
        for (int i = 1; i <= 9; ++i)
            storeHunter(QStringLiteral("H-%1").arg(i), QStringLiteral("f%1").arg(i), QStringLiteral("l"));
        QCOMPARE(app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID), QStringLiteral("H-10"));
        QVERIFY(!app::SharedRowSet);
    }

    void numbersAreNotReused()
    {
        storeHunter(QStringLiteral("H-1"), QStringLiteral("ann"), QStringLiteral("lee"));
        storeHunter(QStringLiteral("H-2"), QStringLiteral("bob"), QStringLiteral("ray"));
        ::DataStore ds;
        QString id = QStringLiteral("H-2");
        QVERIFY(ds.DeleteHunter(id));
        QCOMPARE(app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID), QStringLiteral("H-3"));
    }

    void unreadableCounterGivesZero_data()
    {
        QTest::addColumn<bool>("withoutStore");
        QTest::newRow("no data component") << true;
        QTest::newRow("database gone") << false;
    }
    void unreadableCounterGivesZero()
    {
        QFETCH(bool, withoutStore);
        if (withoutStore) {
            app::DataStore.reset();
        } else {
            ::DataStore::closeShared();
            ::DataStore::configure(program->file(QStringLiteral("/mdb/missing.mdb")), TestProgram::password());
        }
        QCOMPARE(app::NewRecordID(QStringLiteral("K-"), &::DataStore::GetNewKillID), QStringLiteral("K-0"));
        QVERIFY(!app::SharedRowSet);
    }
};

QTEST_MAIN(TestNewRecordID)
#include "tst_newrecordid.moc"
