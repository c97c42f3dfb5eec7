#include "text/LanguageOrder.h"

#include <QLocale>
#include <QTest>

// The order of the lists a user picks from: the user's language, not the
// characters' codes.
class TestLanguageOrder : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void sortsInTheUsersLanguage_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");
        const QStringList names{"Zeke", "élodie", "Örjan", "adam", "Åsa", "Ärla", "Eve", "Ola"};
        QTest::newRow("English (US): accents among their letters")
            << QLocale(QLocale::English, QLocale::UnitedStates) << names
            << QStringList{"adam", "Ärla", "Åsa", "élodie", "Eve", "Ola", "Örjan", "Zeke"};
        QTest::newRow("Swedish: å ä ö after z, é with e")
            << QLocale(QLocale::Swedish, QLocale::Sweden) << names
            << QStringList{"adam", "élodie", "Eve", "Ola", "Zeke", "Åsa", "Ärla", "Örjan"};
        QTest::newRow("German: ä with a, ö with o")
            << QLocale(QLocale::German, QLocale::Germany) << names
            << QStringList{"adam", "Ärla", "Åsa", "élodie", "Eve", "Ola", "Örjan", "Zeke"};
        QTest::newRow("French: accents weigh only between equal letters")
            << QLocale(QLocale::French, QLocale::France) << QStringList{"pêche", "péché", "peche", "pécher", "Pêcheur"}
            << QStringList{"peche", "péché", "pêche", "pécher", "Pêcheur"};
        QTest::newRow("English (US): case only between equal letters")
            << QLocale(QLocale::English, QLocale::UnitedStates) << QStringList{"Dove", "deer", "DEER", "dove", "Deer"}
            << QStringList{"deer", "Deer", "DEER", "dove", "Dove"};
        QTest::newRow("C: letters regardless of case, then case")
            << QLocale::c() << QStringList{"Dove", "deer", "Zeke", "dove", "adam", "Bo"}
            << QStringList{"adam", "Bo", "deer", "Dove", "dove", "Zeke"};
        QTest::newRow("empty and blank texts first")
            << QLocale(QLocale::English, QLocale::UnitedStates) << QStringList{"b", "", " a", "a"}
            << QStringList{"", " a", "a", "b"};
    }
    void sortsInTheUsersLanguage() {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        QLocale::setDefault(locale);
        LanguageOrder::sort(texts);
        QCOMPARE(texts, expected);
        for (qsizetype i = 1; i < expected.size(); ++i)
            QVERIFY2(!LanguageOrder::less(expected[i], expected[i - 1]), qPrintable(expected[i]));
    }

    // A collator is kept between calls; a change of locale must not reuse it.
    void followsAChangeOfLocale() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(LanguageOrder::less(QStringLiteral("Åsa"), QStringLiteral("Zeke")));
        QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
        QVERIFY(LanguageOrder::less(QStringLiteral("Zeke"), QStringLiteral("Åsa")));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(LanguageOrder::less(QStringLiteral("Åsa"), QStringLiteral("Zeke")));
    }
};

QTEST_MAIN(TestLanguageOrder)
#include "tst_languageorder.moc"
