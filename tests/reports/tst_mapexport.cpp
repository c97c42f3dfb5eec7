// Kill locations for map programs: the coordinate reader's table, GPX checked
// against its published schema, KML well-formed with one placemark a kill.

#include "ReportFixtures.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "reports/Coordinates.h"
#include "reports/FlexGrids.h"

#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QXmlStreamReader>

using namespace fixtures;

class MapExportTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> program;

    // Kills with the given GPS texts, K-1, K-2, ...
    void addKills(const QStringList &gps) {
        const QString hunter = addHunter(1, {QStringLiteral("Anna"), QStringLiteral("Lindqvist"), QString()});
        for (int i = 0; i < gps.size(); ++i) {
            addKill(i + 1, {hunter, QStringLiteral("Elk"), 1, 650, QStringLiteral("Notes <&> \"%1\"").arg(i)});
            program->execSql(QStringLiteral("UPDATE tblKills SET GPS = '%1' WHERE KillID = 'K-%2'")
                                 .arg(QString(gps.at(i)).replace(QLatin1Char('\''), QStringLiteral("''")))
                                 .arg(i + 1));
        }
    }

    QString exportTo(const QString &name) {
        frmFlexKills w;
        const QString path = program->file(QLatin1Char('/') + name);
        program->dialogs().answerFileName(path);
        auto *button = w.findChild<QPushButton *>(QStringLiteral("cmdExportMap"));
        if (!button)
            return QString();
        button->click();
        return path;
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

    void coordinates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("decimal with sign") << "46.8721, -113.9940" << true << 46.8721 << -113.9940;
        QTest::newRow("decimal, letters after") << "46.8721 N 113.9940 W" << true << 46.8721 << -113.9940;
        QTest::newRow("decimal, letters before") << "S33.8568 E151.2153" << true << -33.8568 << 151.2153;
        QTest::newRow("letters joined") << "45.5N 111.0W" << true << 45.5 << -111.0;
        QTest::newRow("longitude first by letters") << "113.9940 W, 46.8721 N" << true << 46.8721 << -113.9940;
        QTest::newRow("one letter, other plain") << "46.8721 N, -113.9940" << true << 46.8721 << -113.9940;
        QTest::newRow("degrees, decimal minutes") << "N 46 52.326 W 113 59.640" << true << 46.8721 << -113.994;
        QTest::newRow("degree marks, minutes") << "46°52.326'N 113°59.640'W" << true << 46.8721 << -113.994;
        QTest::newRow("degrees, minutes, seconds") << "46°52'19.56\"N 113°59'38.4\"W" << true << 46.8721 << -113.994;
        QTest::newRow("dms, spaces, no letters") << "46 52 19.56 -113 59 38.4" << true << 46.8721 << -113.994;
        QTest::newRow("pole and antimeridian") << "90, 180" << true << 90.0 << 180.0;
        QTest::newRow("latitude beyond 90") << "91.2, 10" << false << 0.0 << 0.0;
        QTest::newRow("longitude beyond 180") << "45, -180.5" << false << 0.0 << 0.0;
        QTest::newRow("60 minutes") << "46 60 N 113 10 W" << false << 0.0 << 0.0;
        QTest::newRow("60 seconds") << "46 10 60 N 113 10 5 W" << false << 0.0 << 0.0;
        QTest::newRow("fraction before the last number") << "46.5 10 N 113 10 W" << false << 0.0 << 0.0;
        QTest::newRow("sign and letter") << "-46.8 S 113 W" << false << 0.0 << 0.0;
        QTest::newRow("two latitudes") << "46 N 47 N" << false << 0.0 << 0.0;
        QTest::newRow("one number") << "46.8721" << false << 0.0 << 0.0;
        QTest::newRow("three numbers") << "46 52 113" << false << 0.0 << 0.0;
        QTest::newRow("words") << "near the old barn" << false << 0.0 << 0.0;
        QTest::newRow("empty") << "" << false << 0.0 << 0.0;
        QTest::newRow("decimal comma") << "46,8721 -113,9940" << false << 0.0 << 0.0;
    }

    void coordinates() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const auto at = reports::parseCoordinate(text);
        QCOMPARE(bool(at), accepted);
        if (at) {
            QVERIFY2(qAbs(at->latitude - latitude) < 1e-4, qPrintable(QString::number(at->latitude, 'f', 6)));
            QVERIFY2(qAbs(at->longitude - longitude) < 1e-4, qPrintable(QString::number(at->longitude, 'f', 6)));
        }
    }

    // Waypoints valid by the GPX 1.1 schema; the kill without coordinates is
    // named with its KillID afterwards.
    void gpxValidAndSkippedListed() {
        addKills({QStringLiteral("46.8721, -113.9940"), QStringLiteral("by the creek"),
                  QStringLiteral("46°52'19.56\"N 113°59'38.4\"W"), QStringLiteral("90 N 180 E")});
        program->dialogs().answer(Dialogs::Ok);
        const QString path = exportTo(QStringLiteral("kills.gpx"));
        QCOMPARE(program->dialogs().fileDialogs.size(), 1);
        QVERIFY(program->dialogs().fileDialogs.first().suggested.endsWith(QStringLiteral("/kills-2026-06-15.gpx")));
        QCOMPARE(program->dialogs().shown.size(), 1);
        const ShownBox &box = program->dialogs().shown.first();
        QCOMPARE(box.text, QStringLiteral("3 kill(s) written. These kills were left out because their GPS text "
                                          "holds no coordinates:\n\nK-2  (by the creek)"));
        QCOMPARE(int(box.icon), int(Dialogs::Information));

        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--schema"),
                       TestProgram::sourceDir() + QStringLiteral("/tests/reports/data/gpx.xsd"), path});
        QVERIFY(xmllint.waitForFinished(30000));
        QVERIFY2(xmllint.exitCode() == 0, xmllint.readAllStandardError().constData());

        // The first waypoint's place, name, time and description.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        int points = 0;
        QMap<QString, QString> first;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("wpt")) {
                if (++points == 1) {
                    first[QStringLiteral("lat")] = xml.attributes().value(QStringLiteral("lat")).toString();
                    first[QStringLiteral("lon")] = xml.attributes().value(QStringLiteral("lon")).toString();
                }
            } else if (points == 1 && xml.name() != QLatin1String("gpx")) {
                const QString name = xml.name().toString();
                first[name] = xml.readElementText();
            }
        }
        QVERIFY(!xml.hasError());
        QCOMPARE(points, 3);
        QCOMPARE(first.value(QStringLiteral("lat")), QStringLiteral("46.872100"));
        QCOMPARE(first.value(QStringLiteral("lon")), QStringLiteral("-113.994000"));
        QCOMPARE(first.value(QStringLiteral("name")), QStringLiteral("Elk, Anna Lindqvist"));
        QCOMPARE(first.value(QStringLiteral("time")), QStringLiteral("2025-10-18T00:00:00Z"));
        const QString desc = first.value(QStringLiteral("desc"));
        QVERIFY2(desc.contains(QStringLiteral("Kill ID: K-1")) &&
                     desc.contains(QStringLiteral("Notes: Notes <&> \"0\"")),
                 qPrintable(desc));
    }

    void kmlWellFormedWithEveryPlacemark() {
        addKills({QStringLiteral("45.5N 111.0W"), QStringLiteral("S33.8568 E151.2153")});
        const QString path = exportTo(QStringLiteral("kills.kml"));
        QVERIFY(program->dialogs().shown.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        int placemarks = 0;
        QStringList coordinates;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Placemark"))
                ++placemarks;
            if (xml.isStartElement() && xml.name() == QLatin1String("coordinates"))
                coordinates << xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(placemarks, 2);
        QCOMPARE(coordinates, (QStringList{"-111.000000,45.500000", "151.215300,-33.856800"}));
    }
};

QTEST_MAIN(MapExportTest)
#include "tst_mapexport.moc"
