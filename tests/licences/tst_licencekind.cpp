// The licence kind's own rules, tested without a window; its windows, tags
// and the note of licences running out are tested with the real widgets.

#include "WindowKit.h"

#include "licences/LicenceKind.h"
#include "records/RecordKind.h"

using namespace kit;
using records::Values;

Q_DECLARE_METATYPE(records::Values)

namespace {

const Values complete{{"Hunter", "Ann Lee"},     {"State", "MT"},    {"LicenceName", "Deer A"},
                      {"LicenceNo", "MT-0042"},  {"Season", "2026"}, {"ValidFrom", "2026-04-01"},
                      {"ValidTo", "2026-06-30"}, {"Animal", ""},     {"Tags", "2"},
                      {"Cost", "31.50"},         {"Notes", ""}};

Values with(std::initializer_list<std::pair<const char *, const char *>> changes) {
    Values v = complete;
    for (const auto &[field, value] : changes)
        v.insert(QString::fromLatin1(field), QString::fromLatin1(value));
    return v;
}

} // namespace

class tst_LicenceKind : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> program;

private slots:
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() {
        program->dialogs().verifyDone();
        program.reset();
    }

    void rules_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QStringList>("expected");
        const QString hunter = "Please select the Hunter who holds this licence. ";
        const QString season = "The Season Year must be a year such as 2026. ";
        const QString order = "The licence can't be valid to a date before the date it is valid from. ";
        const QString tags = "The Number of Tags must be a whole number from 0 to 999. ";
        const QString cost = "The Cost must be an amount, or empty when unknown. ";
        QTest::newRow("complete") << complete << QStringList();
        QTest::newRow("no species, no cost, no tags")
            << with({{"Animal", ""}, {"Cost", ""}, {"Tags", "0"}}) << QStringList();
        QTest::newRow("valid for one day") << with({{"ValidTo", "2026-04-01"}}) << QStringList();
        QTest::newRow("nothing") << Values()
                                 << QStringList{hunter, "Please enter the state or province that issued this licence. ",
                                                "Please enter the name or type of this licence. ", season, tags};
        QTest::newRow("valid to the day before valid from") << with({{"ValidTo", "2026-03-31"}}) << QStringList{order};
        QTest::newRow("season in words") << with({{"Season", "next"}}) << QStringList{season};
        QTest::newRow("season 0") << with({{"Season", "0"}}) << QStringList{season};
        QTest::newRow("tags empty") << with({{"Tags", ""}}) << QStringList{tags};
        QTest::newRow("tags a fraction") << with({{"Tags", "1.5"}}) << QStringList{tags};
        QTest::newRow("tags negative") << with({{"Tags", "-1"}}) << QStringList{tags};
        QTest::newRow("tags 1000") << with({{"Tags", "1000"}}) << QStringList{tags};
        QTest::newRow("tags 999") << with({{"Tags", "999"}}) << QStringList();
        QTest::newRow("cost in words") << with({{"Cost", "free"}}) << QStringList{cost};
        QTest::newRow("cost with grouping") << with({{"Cost", "1,250.00"}}) << QStringList();
        QTest::newRow("no hunter, tags in words")
            << with({{"Hunter", ""}, {"Tags", "two"}}) << QStringList{hunter, tags};
    }

    void rules() {
        QFETCH(Values, values);
        QFETCH(QStringList, expected);
        QStringList texts;
        for (const records::Refusal &r : records::refusals(licenceKind(), values)) {
            QVERIFY2(records::fieldIndex(licenceKind(), r.field) >= 0, qPrintable(r.field));
            texts << r.text;
        }
        QCOMPARE(texts, expected);
    }

    // The values the rules pass are what the store takes, and come back.
    void valuesPassingTheRulesAreStored() {
        // The window puts the next identifier in first.
        Values v = with({{"LicenceID", "L-1"}, {"Cost", "1,250.00"}, {"Animal", "Mule Deer"}});
        QVERIFY(records::refusals(licenceKind(), v).isEmpty());
        DataStore store;
        QVERIFY2(licenceKind().add(store, v), qPrintable(store.lastError().description));
        QCOMPARE(v.value("LicenceID"), QStringLiteral("L-1"));
        RowSetPtr rows = store.GetLicences();
        QCOMPARE(rows->recordCount(), 1);
        QCOMPARE(rows->value(QStringLiteral("Cost")).toDouble(), 1250.0);
        QCOMPARE(rows->value(QStringLiteral("Season")).toInt(), 2026);
        QCOMPARE(rows->value(QStringLiteral("Tags")).toInt(), 2);
        QCOMPARE(rows->value(QStringLiteral("Animal")).toString(), QStringLiteral("Mule Deer"));

        v.insert("Cost", "");
        v.insert("Tags", "3");
        QVERIFY(licenceKind().update(store, v));
        rows = store.GetLicences();
        QVERIFY(rows->isNull(QStringLiteral("Cost")));
        QCOMPARE(rows->value(QStringLiteral("Tags")).toInt(), 3);
    }
};

QTEST_MAIN(tst_LicenceKind)
#include "tst_licencekind.moc"
