// CSV export of the listing grids, read back with Python's csv module and
// compared with the database rows.

#include "ReportFixtures.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "reports/CsvExport.h"
#include "reports/FlexGrids.h"
#include "reports/ReportTableModel.h"
#include "store/Connection.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace fixtures;

namespace {

// The file as a spreadsheet program reads it: Python's csv module, after
// checking the byte-order mark.
QJsonArray readCsv(const QString &path) {
    const char *script = "import csv, json, sys\n"
                         "raw = open(sys.argv[1], 'rb').read()\n"
                         "assert raw.startswith(b'\\xef\\xbb\\xbf'), 'no byte-order mark'\n"
                         "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                         "    print(json.dumps(list(csv.reader(f, strict=True))))\n";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        QTest::qFail(qPrintable(QString::fromUtf8(p.readAllStandardError())), __FILE__, __LINE__);
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

std::unique_ptr<reports::FlexGridWindow> open(const QString &kind) {
    if (kind == QLatin1String("hunters"))
        return std::make_unique<frmFlexHunter>();
    if (kind == QLatin1String("kills"))
        return std::make_unique<frmFlexKills>();
    if (kind == QLatin1String("weapons"))
        return std::make_unique<frmFlexWeapons>();
    return std::make_unique<frmFlexClubs>();
}

const char *tableOf(const QString &kind) {
    if (kind == QLatin1String("hunters"))
        return "tblHunters";
    if (kind == QLatin1String("kills"))
        return "tblKills";
    if (kind == QLatin1String("weapons"))
        return "tblWeapons";
    return "tblClubs";
}

} // namespace

class CsvExportTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> program;

    void addRows() {
        const QString yuri = addHunter(
            1, {QStringLiteral("Юрий"), QStringLiteral("Гагарин"), QStringLiteral("He said \"go\", then left")});
        const QString taro = addHunter(2, {QStringLiteral("山田"), QStringLiteral("太郎"), QString()});
        const QString ase = addHunter(3, {QStringLiteral("Åse"), QStringLiteral("O'Brien-Müller"), QString()});
        addKill(1, {yuri, QStringLiteral("Elk"), 3, 650,
                    QStringLiteral("Shot at \"Dead Man's\" ridge, 2 pm\nSecond line, with a comma\r\nthird")});
        addKill(2, {taro, QStringLiteral("Ours brun, « grand »"), 1, 410, QStringLiteral("鹿")});
        addKill(3, {ase, QStringLiteral("Moose"), 1, 1200, QString()});
        addWeapon(1, QStringLiteral("Sauer & Sohn, \"Classic\""), QStringLiteral(".270"), 899.5f);
        addWeapon(2, QStringLiteral("Browning"), QStringLiteral("12 ga"), 1450.0f);
        addWeapon(3, QStringLiteral("Zbrojovka Brno"), QStringLiteral("7×57"), 1234.25f);
        addClub(1, QStringLiteral("Élan \"Nord\", Québec"), 125.5f);
        addClub(2, QStringLiteral("Pine Ridge Club"), std::nullopt);
    }

private slots:
    void init() {
        program = std::make_unique<TestProgram>();
        ensureSettings(*program);
    }

    void cleanup() {
        program->dialogs().verifyDone();
        reports::dataReport().close();
        program.reset();
    }

    void cellTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("date as ISO") << QVariant(QDate(2025, 3, 2)) << "2025-03-02";
        QTest::newRow("whole number") << QVariant(1234567) << "1234567";
        QTest::newRow("single-precision money") << QVariant(899.95f) << "899.95";
        QTest::newRow("a million, no exponent") << QVariant(1.0e6) << "1000000";
        QTest::newRow("negative fraction") << QVariant(-0.25) << "-0.25";
        QTest::newRow("text as is") << QVariant(QStringLiteral("Ærø")) << "Ærø";
    }

    void cellTexts() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // no comma decimals in the file
        QCOMPARE(reports::csv::cellText(value), text);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void quoting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "Elk"
                               << "Elk";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("quote doubled") << "say \"hi\""
                                       << "\"say \"\"hi\"\"\"";
        QTest::newRow("line break") << "a\nb"
                                    << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
    }

    void quoting() {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(reports::csv::quoted(text), quoted);
    }

    // Each grid's file, read by a real CSV reader, holds the grid's captions
    // and every stored row's shown fields.
    void exportMatchesDatabase_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"hunters", "kills", "weapons", "clubs"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void exportMatchesDatabase() {
        QFETCH(QString, kind);
        addRows();
        auto w = open(kind);
        const QString path = program->file(QStringLiteral("/out.csv"));
        program->dialogs().answerFileName(path);
        QPushButton *button = w->findChild<QPushButton *>(QStringLiteral("cmdExport"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("&Export..."));
        button->click();
        QCOMPARE(program->dialogs().fileDialogs.size(), 1);
        QVERIFY(program->dialogs().fileDialogs.first().suggested.endsWith(QLatin1Char('/') + kind +
                                                                          QStringLiteral("-2026-06-15.csv")));
        QVERIFY(program->dialogs().shown.isEmpty());

        const QJsonArray rows = readCsv(path);
        const QStringList captions = w->visibleColumns();
        QCOMPARE(rows.size(), w->model()->rowCount() + 1);
        QCOMPARE(rows.at(0).toVariant().toStringList(), captions);

        // The database's own rows, field by field.
        store::Connection db(program->databasePath(), TestProgram::password(), store::Connection::Access::QueryOnly);
        const QByteArray sql =
            "SELECT " + captions.join(QLatin1Char(',')).toLatin1() + " FROM " + tableOf(kind) + " ORDER BY ID";
        store::Statement s = db.prepare(sql.constData());
        int r = 1;
        while (s.step()) {
            const QStringList cells = rows.at(r).toVariant().toStringList();
            QCOMPARE(cells.size(), captions.size());
            for (int c = 0; c < captions.size(); ++c) {
                const QString at = QStringLiteral("row %1, %2").arg(r).arg(captions.at(c));
                const QVariant stored = s.value(c);
                if (!stored.isValid()) {
                    QVERIFY2(cells.at(c).isEmpty(), qPrintable(at));
                } else if (stored.typeId() == QMetaType::QDate) {
                    QCOMPARE(cells.at(c), stored.toDate().toString(Qt::ISODate));
                } else if (stored.typeId() == QMetaType::QString) {
                    QCOMPARE(cells.at(c), stored.toString());
                } else {
                    bool ok = false;
                    QCOMPARE(cells.at(c).toDouble(&ok), stored.toDouble());
                    QVERIFY2(ok && !cells.at(c).contains(QLatin1Char(',')), qPrintable(at));
                }
            }
            ++r;
        }
        QCOMPARE(r, int(rows.size()));
    }

    // The rows go out as the grid shows them, sorted by the user's click.
    void exportFollowsSortOrder() {
        addRows();
        frmFlexKills w;
        const int animal = w.model()->column(QStringLiteral("Animal"));
        w.grid()->sortByColumn(animal, Qt::AscendingOrder);
        const QString path = program->file(QStringLiteral("/sorted.csv"));
        program->dialogs().answerFileName(path);
        auto *key = w.findChild<QAction *>(QStringLiteral("actExport"));
        QVERIFY(key);
        QCOMPARE(key->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        key->trigger();
        const QJsonArray rows = readCsv(path);
        const int column = int(w.visibleColumns().indexOf(QStringLiteral("Animal")));
        QStringList animals;
        for (int r = 1; r < rows.size(); ++r)
            animals << rows.at(r).toArray().at(column).toString();
        QCOMPARE(animals, (QStringList{"Elk", "Moose", "Ours brun, « grand »"}));
    }

    void cancelWritesNothing() {
        addRows();
        frmFlexClubs w;
        program->dialogs().answerFileName(QString());
        w.exportClicked();
        QVERIFY(program->dialogs().shown.isEmpty());
    }

    // A folder that cannot be written: a clear message, and no file or
    // temporary file left in it.
    void unwritableFolderLeavesNothing() {
        addRows();
        QTemporaryDir scratch;
        const QString folder = scratch.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool root = geteuid() == 0;
        if (root)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
        const auto unlock = qScopeGuard([&] {
            if (root)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        {
            QFile probe(folder + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("this account can write into any folder");
            }
        }
        frmFlexWeapons w;
        const QString path = folder + QStringLiteral("/weapons.csv");
        program->dialogs().answerFileName(path);
        program->dialogs().answer(Dialogs::Ok);
        w.exportClicked();
        QCOMPARE(program->dialogs().shown.size(), 1);
        const ShownBox &box = program->dialogs().shown.first();
        QVERIFY2(box.text.startsWith(QStringLiteral("The file ") + path + QStringLiteral(" could not be written: ")),
                 qPrintable(box.text));
        QCOMPARE(int(box.icon), int(Dialogs::Critical));
        QCOMPARE(box.buttons, Dialogs::Buttons(Dialogs::Ok));
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(CsvExportTest)
#include "tst_csvexport.moc"
