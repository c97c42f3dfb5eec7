#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "app/Globals.h"
#include "desktop/AppInfo.h"
#include "desktop/Clock.h"
#include "shell/frmSplash.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace {

// A clock that moves on one second each time it is read, noting what the
// splash showed at that moment.
struct SteppingClock {
    QDateTime t = QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0));
    QList<int> valueAtRead;
    QList<bool> visibleAtRead;
    QList<bool> hourglassAtRead;

    void install(shell::frmSplash &splash) {
        Clock::setSource([this, &splash] {
            valueAtRead << splash.proBar->value();
            visibleAtRead << splash.isVisible();
            hourglassAtRead << (splash.cursor().shape() == Qt::WaitCursor);
            t = t.addSecs(1);
            return t;
        });
    }
};

// Consecutive reads within one pause show the same value: one entry per pause.
QList<int> pauses(const QList<int> &reads) {
    QList<int> list;
    for (int v : reads)
        if (list.isEmpty() || list.last() != v)
            list << v;
    return list;
}

QFont fontOf(const QLabel *l) {
    return l->font();
}

} // namespace

class tst_Splash : public QObject {
    Q_OBJECT

private slots:
    void progressRunsInEvenStepsWithEightPauses() {
        TestProgram program;
        shell::frmSplash splash;
        SteppingClock clock;
        clock.install(splash);
        QList<int> shown;
        connect(splash.proBar, &QProgressBar::valueChanged, [&](int v) { shown << v; });

        splash.Form_Load();

        QCOMPARE(shown, QList<int>({0, 2, 4, 6, 8, 10, 12, 14, 16}));
        QCOMPARE(splash.proBar->minimum(), 0);
        QCOMPARE(splash.proBar->maximum(), 16);
        QCOMPARE(splash.proBar->value(), 16);
        // A pause after every value but the last.
        QCOMPARE(pauses(clock.valueAtRead), QList<int>({0, 2, 4, 6, 8, 10, 12, 14}));
        QVERIFY(!clock.visibleAtRead.contains(false));
        QVERIFY(!clock.hourglassAtRead.contains(false));
        QCOMPARE(splash.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(program.dialogs().shown.isEmpty());
    }

    void showsOwnerProductAndVersion() {
        TestProgram program;
        app::OwnerName = "Ann Lee";
        app::OwnerCityLine = "Millford, VT 05401";
        shell::frmSplash splash;
        SteppingClock clock;
        clock.install(splash);
        splash.Form_Load();
        QCOMPARE(splash.lblLicenseTo->text(), QString("Initalizing: "));
        QCOMPARE(splash.lblCompany->text(), QString("Ann Lee"));
        QCOMPARE(splash.lblCity->text(), QString("Millford, VT 05401"));
        QCOMPARE(splash.lblProductName->text(), QString("Tallowby"));
        QCOMPARE(splash.lblVersion->text(), QString("Version 1.0.37"));
        QCOMPARE(splash.lblWarning->text(), AppInfo::legalNotice());
        QVERIFY(splash.lblWarning->text().contains("Corvale"));
        QVERIFY(!splash.imgLogo->picture().isNull());
        QVERIFY(app::DataStore != nullptr);

        struct Look {
            QLabel *label;
            const char *family;
            qreal points;
        };
        const Look looks[] = {{splash.lblLicenseTo, "Arial Narrow", 8.25},
                              {splash.lblCompany, "Arial", 12},
                              {splash.lblCity, "Arial", 12},
                              {splash.lblProductName, "Arial", 26.25},
                              {splash.lblVersion, "Arial", 11.25},
                              {splash.lblWarning, "Arial Narrow", 8.25}};
        for (const Look &l : looks) {
            QCOMPARE(fontOf(l.label).family(), QString(l.family));
            QCOMPARE(fontOf(l.label).pointSizeF(), l.points);
            QVERIFY(fontOf(l.label).bold());
        }
        QVERIFY(splash.lblVersion->alignment() & Qt::AlignRight);
        QVERIFY(splash.lblProductName->alignment() & Qt::AlignHCenter);
        // Every control stands in the one frame.
        for (QWidget *c : {static_cast<QWidget *>(splash.lblLicenseTo), static_cast<QWidget *>(splash.proBar),
                           static_cast<QWidget *>(splash.imgLogo), static_cast<QWidget *>(splash.lblWarning)})
            QCOMPARE(c->parentWidget(), splash.Frame1);
    }

    void emptyOwnerLeavesEmptyLines() {
        TestProgram program;
        shell::frmSplash splash;
        SteppingClock clock;
        clock.install(splash);
        splash.Form_Load();
        QCOMPARE(splash.lblCompany->text(), QString());
        QCOMPARE(splash.lblCity->text(), QString());
    }

    void missingPictureStillRuns() {
        TestProgram program;
        QVERIFY(QFile::remove(program.file("/images/hunter-1.wmf")));
        shell::frmSplash splash;
        SteppingClock clock;
        clock.install(splash);
        splash.Form_Load();
        QVERIFY(splash.imgLogo->picture().isNull());
        QCOMPARE(splash.proBar->value(), 16);
        QVERIFY(program.dialogs().shown.isEmpty());
    }

    void userCannotCloseIt() {
        TestProgram program;
        shell::frmSplash splash;
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.windowType(), Qt::SplashScreen);
        SteppingClock clock;
        clock.install(splash);
        splash.Form_Load();
        QVERIFY(!splash.close());
        QTest::keyClick(&splash, Qt::Key_Escape);
        QTest::keyClick(&splash, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(splash.isVisible());
        splash.unload();
        QVERIFY(!splash.isVisible());
    }

    void runShowsAndClosesIt() {
        TestProgram program;
        int reads = 0;
        Clock::setSource([&] {
            ++reads;
            return QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)).addSecs(reads);
        });
        shell::frmSplash::run();
        QVERIFY(reads > 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<shell::frmSplash *>(w));
    }
};

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"
