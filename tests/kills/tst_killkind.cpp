// The kill kind without a window: its refusals are ValidateKill's, in its
// order and with its texts, and the store takes its measures as the kill
// windows give them.

#include "TestProgram.h"
#include "kills/KillKind.h"
#include "store/AppError.h"

#include <QTest>

using records::Values;

// QTest's data tables store each cell as a variant, so Values needs a metatype before addColumn
// and QFETCH can carry it. The macro specialises a Qt template and so has to stand at global
// scope, outside the namespace below.
Q_DECLARE_METATYPE(records::Values)

namespace {
// These texts are compared character for character, so the trailing space in each one and the
// double space in "this  kill" are part of what is tested. Tidying them here makes the rows fail.
const QString hunter = QStringLiteral("Please select the Hunter's name for this kill. ");
const QString animal = QStringLiteral("Please select the animal killed. ");
const QString tomorrow = QStringLiteral("Kill Date can't be later than the current date. ");
const QString location = QStringLiteral("Please enter the location of this kill. ");
const QString weather = QStringLiteral("Please enter the weather conditions for this kill. ");
const QString weapon = QStringLiteral("Please select the weapon used for this  kill. ");
const QString weightUnit = QStringLiteral("Please select Pounds or Kilograms for weight of this  kill. ");
const QString distanceUnit = QStringLiteral("Please select Yards or Meters for distance of this  kill. ");

// Every field a save needs; the test day is 15 June 2026.
Values complete() {
    // Weight, Distance, their units, Rack and Qty are left out, which shows that a kill is
    // accepted without them. Rows that need one add it through with().
    return {{"Hunter", "Ann Lee"}, {"Animal", "Deer"},         {"KillDate", "2026-06-15"},
            {"Location", "Ridge"}, {"Weather", "Clear, cold"}, {"Weapon", "Rifle"}};
}

// Starts from a kill that passes and changes only the named fields, so a refusal in a row comes
// from that change. An empty value blanks the field but keeps its key, whereas Values() has no
// keys at all.
Values with(std::initializer_list<std::pair<const char *, const char *>> changes) {
    Values v = complete();
    for (auto [field, value] : changes)
        v.insert(QString::fromLatin1(field), QString::fromLatin1(value));
    return v;
}
} // namespace

// QTest runs each private slot as a test and pairs it by name with the slot ending in _data, whose
// rows it runs one by one. Renaming one of a pair without the other leaves the test without its
// rows.
class TestKillKind : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> program;

private slots:
    // QTest calls init and cleanup around every data row, not just once per test, so no row sees a
    // program that an earlier one used.
    void init() { program = std::make_unique<TestProgram>(); }
    void cleanup() { program.reset(); }

    void refusals_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("complete") << complete() << QStringList();
        QTest::newRow("killed today") << with({{"KillDate", "2026-06-15"}}) << QStringList();
        // KillDate is missing here too, yet no date text is expected: the date rule speaks up only
        // for a date that is too late.
        QTest::newRow("nothing: the required fields in order")
            << Values() << QStringList{hunter, animal, location, weather, weapon};
        QTest::newRow("no hunter") << with({{"Hunter", ""}}) << QStringList{hunter};
        QTest::newRow("no animal") << with({{"Animal", ""}}) << QStringList{animal};
        // One day past the test day is the nearest date refused; the 15th itself passes in the row
        // "killed today".
        QTest::newRow("killed tomorrow") << with({{"KillDate", "2026-06-16"}}) << QStringList{tomorrow};
        QTest::newRow("no location") << with({{"Location", ""}}) << QStringList{location};
        QTest::newRow("no weather") << with({{"Weather", ""}}) << QStringList{weather};
        QTest::newRow("no weapon") << with({{"Weapon", ""}}) << QStringList{weapon};
        QTest::newRow("weight without a unit") << with({{"Weight", "250"}}) << QStringList{weightUnit};
        QTest::newRow("weight in kilos") << with({{"Weight", "250"}, {"WType", "Kilos"}}) << QStringList();
        // The comma is read as a thousands separator, so this is the number 1200 and needs a unit
        // just as 250 does.
        QTest::newRow("grouped weight without a unit") << with({{"Weight", "1,200"}}) << QStringList{weightUnit};
        QTest::newRow("weight in words needs no unit") << with({{"Weight", "heavy"}}) << QStringList();
        // The C locale groups by commas: "22,5" is no number.
        QTest::newRow("decimal comma needs no unit") << with({{"Weight", "22,5"}}) << QStringList();
        // The rule runs one way: a number asks for a unit, but a unit alone asks for no number.
        QTest::newRow("a unit without a weight") << with({{"WType", "Pounds"}}) << QStringList();
        QTest::newRow("distance without a unit") << with({{"Distance", "120"}}) << QStringList{distanceUnit};
        QTest::newRow("distance in yards") << with({{"Distance", "120"}, {"DType", "Yards"}}) << QStringList();
        QTest::newRow("rack and number need no unit") << with({{"Rack", "8"}, {"Qty", "2"}}) << QStringList();
        // Built without complete(), so the required fields are absent while the other three rules
        // are broken as well. The date text must come between animal and location, and the unit
        // texts last.
        QTest::newRow("every rule, in order")
            << Values{{"KillDate", "2026-06-16"}, {"Weight", "250"}, {"Distance", "120"}}
            << QStringList{hunter, animal, tomorrow, location, weather, weapon, weightUnit, distanceUnit};
    }
    void refusals() {
        QFETCH(Values, values);
        QFETCH(QStringList, expected);
        QStringList texts;
        for (const records::Refusal &r : records::refusals(killKind(), values))
            texts << r.text;
        // Comparing whole lists catches a missing, an extra or a misplaced refusal alike.
        QCOMPARE(texts, expected);
    }

    // The refusal names the control the window sends the focus to.
    void refusalsNameTheirFields_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("field");
        QTest::newRow("hunter") << with({{"Hunter", ""}}) << "Hunter";
        QTest::newRow("date") << with({{"KillDate", "2026-07-01"}}) << "KillDate";
        // The field named is the unit's, WType, not Weight, because the unit is what the user
        // still has to choose.
        QTest::newRow("weight unit") << with({{"Weight", "9"}}) << "WType";
        QTest::newRow("distance unit") << with({{"Distance", "9"}}) << "DType";
    }
    void refusalsNameTheirFields() {
        QFETCH(Values, values);
        QFETCH(QString, field);
        const QList<records::Refusal> refused = records::refusals(killKind(), values);
        // A failed QCOMPARE leaves the test, so the index below is never used on an empty list.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused[0].field, field);
    }

    // Weight, rack, distance and number as the store takes them.
    void wholeNumbers_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("weight") << "Weight"
                                << "250" << 250;
        QTest::newRow("weight in words") << "Weight"
                                         << "heavy" << 0;
        QTest::newRow("no weight") << "Weight"
                                   << "" << 0;
        // A half goes to the even neighbour: 12.5 becomes 12, while 13.5 becomes 14. Rounding
        // halves up would give 13 in this row.
        QTest::newRow("half to even down") << "Weight"
                                           << "12.5" << 12;
        QTest::newRow("half to even up") << "Weight"
                                         << "13.5" << 14;
        QTest::newRow("largest") << "Rack"
                                 << "32767" << 32767;
        // Qty differs from the other measures: left empty it counts as 1, where an empty Weight
        // gives 0. A typed 0 stays 0, as the next row shows.
        QTest::newRow("no number killed is one") << "Qty"
                                                 << "" << 1;
        QTest::newRow("number killed zero") << "Qty"
                                            << "0" << 0;
        QTest::newRow("no distance") << "Distance"
                                     << "far" << 0;
    }
    void wholeNumbers() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QCOMPARE(int(records::wholeNumber(killKind(), Values{{field, typed}}, field)), stored);
    }

    // The first two rows lie just outside the signed 16-bit range of -32768 to 32767; the largest
    // value that fits is tested in wholeNumbers.
    void beyondSixteenBitsIsOverflow_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("32768") << "32768";
        QTest::newRow("-32769") << "-32769";
        QTest::newRow("99999") << "99999";
    }
    void beyondSixteenBitsIsOverflow() {
        QFETCH(QString, typed);
        try {
            records::wholeNumber(killKind(), Values{{"Rack", typed}}, QStringLiteral("Rack"));
            // Reached only when wholeNumber returns normally, so a value that is silently wrapped
            // or clipped fails the test.
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.number, 6);
        }
    }

    // A unit goes to the store only with a number it measures.
    void unitWords_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("wtype");
        QTest::addColumn<QString>("dtype");
        QTest::newRow("both") << Values{{"Weight", "95"}, {"WType", "Kilos"}, {"Distance", "150"}, {"DType", "Meters"}}
                              << "Kilos"
                              << "Meters";
        // "heavy" is no number, so the Pounds chosen beside it is dropped and an empty text is
        // stored.
        QTest::newRow("weight in words") << Values{{"Weight", "heavy"}, {"WType", "Pounds"}} << ""
                                         << "";
        QTest::newRow("no distance") << Values{{"Weight", "9"}, {"WType", "Pounds"}, {"DType", "Yards"}} << "Pounds"
                                     << "";
    }
    void unitWords() {
        QFETCH(Values, values);
        // QTEST compares the result with the named column of the current row. Both units are asked
        // of the same values, so a row can show one kept and the other dropped.
        QTEST(records::unitWord(killKind(), values, QStringLiteral("WType")), "wtype");
        QTEST(records::unitWord(killKind(), values, QStringLiteral("DType")), "dtype");
    }
};

// Supplies main() and runs the slots. The moc include has to follow because a Q_OBJECT class
// defined in a .cpp file needs its generated code compiled in the same file.
QTEST_MAIN(TestKillKind)
#include "tst_killkind.moc"
