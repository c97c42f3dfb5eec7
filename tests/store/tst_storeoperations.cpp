#include "TestProgram.h"
#include "store/DataStore.h"

#include <QtTest>

namespace {

HunterFields hunter(const QString &id, const QString &first, const QString &last)
{
    HunterFields f;
    f[HunterPos::HunterID] = id;
    f[HunterPos::FName] = first;
    f[HunterPos::LName] = last;
    f[HunterPos::Hunter] = first + QLatin1Char(' ') + last;
    f[HunterPos::State] = QStringLiteral("MS");
    f[HunterPos::Email] = QStringLiteral("ann@example.org");
    f[HunterPos::Notes] = QStringLiteral("Left-handed.");
    return f;
}

KillText killText(const QString &id, const QString &hunterName)
{
    KillText t;
    t[KillPos::KillID] = id;
    t[KillPos::Hunter] = hunterName;
    t[KillPos::Animal] = QStringLiteral("Whitetail Deer");
    t[KillPos::Weapon] = QStringLiteral("Rifle");
    t[KillPos::WType] = QStringLiteral("Pounds");
    return t;
}

} // namespace

class tst_StoreOperations : public QObject {
    Q_OBJECT

private slots:
    void hunterRoundTrip()
    {
        TestProgram program;
        DataStore store;
        HunterFields f = hunter(QStringLiteral("H-1"), QStringLiteral("ann"), QStringLiteral("lee"));
        QVERIFY2(store.AddHunter(f), qPrintable(store.lastError().description));
        RowSetPtr rows = store.GetHunters();
        QCOMPARE(rows->recordCount(), 1);
        rows->moveFirst();
        QCOMPARE(rows->text(QStringLiteral("HunterID")), QStringLiteral("H-1"));
        QCOMPARE(rows->text(QStringLiteral("Hunter")), QStringLiteral("ann lee"));
        QCOMPARE(rows->value(QStringLiteral("Kills")).toInt(), 0);
        QVERIFY(rows->isNull(QStringLiteral("Phone3")));
    }

    void killsKeptOnHunter()
    {
        TestProgram program;
        DataStore store;
        HunterFields f = hunter(QStringLiteral("H-1"), QStringLiteral("ann"), QStringLiteral("lee"));
        QVERIFY(store.AddHunter(f));
        KillText t = killText(QStringLiteral("K-1"), QStringLiteral("ann lee"));
        KillInts n{120, 8, 150, 2, 0};
        QDate day(2025, 11, 3);
        QVERIFY2(store.AddKill(t, n, day), qPrintable(store.lastError().description));
        RowSetPtr rows = store.GetHunters();
        rows->moveFirst();
        QCOMPARE(rows->value(QStringLiteral("Kills")).toInt(), 2);
        RowSetPtr kills = store.GetKills();
        kills->moveFirst();
        QCOMPARE(kills->value(QStringLiteral("KillDate")).toDate(), day);
        QCOMPARE(kills->value(QStringLiteral("Weight")).toInt(), 120);
        RowSetPtr counter = store.GetNewKillID();
        counter->moveFirst();
        QCOMPARE(counter->value(QStringLiteral("NewKillID")).toInt(), 1);
    }
};

QTEST_MAIN(tst_StoreOperations)
#include "tst_storeoperations.moc"
