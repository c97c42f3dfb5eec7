// The statistics window: the season chooser with its start month kept in
// tallowby.conf beside the password line, the tables and charts, and the
// printed statistics read back from the PDF.

#include "ReportFixtures.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "platform/ConfFile.h"
#include "platform/ReportPreview.h"
#include "reports/frmStatistics.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace fixtures;

class StatisticsWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> program;

    void addKills() {
        QVERIFY(program->execSql(
            "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Weapon, Weight, WType, Distance, DType, Qty) "
            "VALUES ('K-1', 'Anna', 'Elk', '2025-10-18', 'Rifle', 650, 'Pounds', 300, 'Yards', 2),"
            " ('K-2', 'Bo', 'Elk', '2026-01-05', 'Bow', 320, 'Kilos', 250, 'Meters', 1),"
            " ('K-3', 'Anna', 'Deer', '2026-08-01', 'Rifle', 150, 'Pounds', 0, '', 1)"));
    }

private slots:
    void init() {
        program = std::make_unique<TestProgram>();
        ensureSettings(*program);
        addKills();
    }

    void cleanup() {
        program->dialogs().verifyDone();
        program.reset();
    }

    void settingsKeepThePasswordLine() {
        const QString conf = program->file(QStringLiteral("/tallowby.conf"));
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; settings\n[Database]\nPassword= a;b\"c% \n\n[Other]\nX=1\n");
        f.close();
        ConfFile::setValue(conf, QStringLiteral("Statistics"), QStringLiteral("SeasonStartMonth"), QStringLiteral("9"));
        ConfFile::setValue(conf, QStringLiteral("Other"), QStringLiteral("Y"), QStringLiteral("2"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("; settings\n[Database]\nPassword= a;b\"c% \n\n[Other]\nX=1\nY=2\n"
                                         "[Statistics]\nSeasonStartMonth=9\n"));
        f.close();
        ConfFile::setValue(conf, QStringLiteral("Statistics"), QStringLiteral("SeasonStartMonth"), QStringLiteral("7"));
        QCOMPARE(ConfFile::value(conf, QStringLiteral("Statistics"), QStringLiteral("SeasonStartMonth")),
                 QStringLiteral("7"));
        QCOMPARE(ConfFile::value(conf, QStringLiteral("Database"), QStringLiteral("Password")),
                 QStringLiteral("a;b\"c%"));
    }

    void seasonsTablesAndCharts() {
        frmStatistics w;
        auto *month = w.findChild<QComboBox *>(QStringLiteral("cboStartMonth"));
        auto *season = w.findChild<QComboBox *>(QStringLiteral("cboSeason"));
        QVERIFY(month && season);
        QCOMPARE(month->currentData().toInt(), 7); // July unless the settings say otherwise
        QCOMPARE(season->currentText(), QStringLiteral("2026/27"));
        season->setCurrentIndex(season->findText(QStringLiteral("2025/26")));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblTotals"))->text(), QStringLiteral("Kills: 2     Qty: 3"));
        auto *animals = w.findChild<QTableWidget *>(QStringLiteral("tblGroup(0)"));
        QCOMPARE(animals->rowCount(), 1);
        QCOMPARE(animals->item(0, 0)->text(), QStringLiteral("Elk"));
        QCOMPARE(animals->item(0, 2)->text(), QStringLiteral("3"));
        auto *months = w.findChild<QTableWidget *>(QStringLiteral("tblGroup(3)"));
        QCOMPARE(months->item(0, 0)->text(), QStringLiteral("October"));
        QCOMPARE(months->item(1, 0)->text(), QStringLiteral("January"));
        auto *chart = w.findChild<QChartView *>(QStringLiteral("chtGroup(1)"))->chart();
        auto *bars = qobject_cast<QBarSeries *>(chart->series().first());
        QCOMPARE(bars->barSets().first()->count(), 2);
        auto *records = w.findChild<QTableWidget *>(QStringLiteral("tblRecords"));
        QCOMPARE(records->item(0, 1)->text(), QStringLiteral("320 Kilos, Bo, 1/5/26"));

        // A January start: calendar years (the chosen year stays), remembered in the settings.
        month->setCurrentIndex(0);
        QCOMPARE(season->currentText(), QStringLiteral("2025"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblTotals"))->text(), QStringLiteral("Kills: 1     Qty: 2"));
        QCOMPARE(frmStatistics::savedStartMonth(), 1);
        QCOMPARE(ConfFile::value(program->file(QStringLiteral("/tallowby.conf")), QStringLiteral("Database"),
                                 QStringLiteral("Password")),
                 TestProgram::password());
        frmStatistics again;
        QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("cboStartMonth"))->currentData().toInt(), 1);
    }

    void printedStatistics() {
        frmStatistics w;
        auto *season = w.findChild<QComboBox *>(QStringLiteral("cboSeason"));
        season->setCurrentIndex(0); // all seasons
        ReportPreview *preview = w.showPrintPreview();
        const QString pdf = program->file(QStringLiteral("/statistics.pdf"));
        preview->saveAsPdf(pdf);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("KILL STATISTICS")));
        QVERIFY(text.contains(QStringLiteral("Season: All seasons")));
        QVERIFY(text.contains(QStringLiteral("Kills by game animal")));
        QVERIFY(text.contains(QStringLiteral("Elk: 2 kills, Qty 3")));
        QVERIFY(text.contains(QStringLiteral("Page 1 of ")));
        delete preview;
    }
};

QTEST_MAIN(StatisticsWindowTest)
#include "tst_statisticswindow.moc"
