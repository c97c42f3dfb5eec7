// What a screen reader hears: every control that Tab can reach, in every
// window the program shows, has a name in the accessibility tree.

#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "WindowKit.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "store/DataStore.h"

#include <QAccessible>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTabWidget>
#include <QTest>

namespace {

// One record in every table, so that every window opens with rows to show.
void oneOfEach() {
    ::DataStore ds;
    HunterFields h{};
    h[HunterPos::HunterID] = "H-1";
    h[HunterPos::FName] = "Ann";
    h[HunterPos::LName] = "Lee";
    h[HunterPos::Hunter] = "Ann Lee";
    QVERIFY2(ds.AddHunter(h), qPrintable(ds.lastError().description));
    AnimalFields a{};
    a[AnimalPos::AnimalID] = "A-1";
    a[AnimalPos::Animal] = "Deer";
    QVERIFY2(ds.AddAnimal(a), qPrintable(ds.lastError().description));
    WeaponText w{};
    w[WeaponPos::WeaponID] = "W-1";
    w[WeaponPos::WeaponType] = "Rifle";
    w[WeaponPos::Manufacturer] = "Acme";
    QDate acquired(2020, 5, 1);
    WeaponNumbers n{};
    QVERIFY2(ds.AddWeapon(w, acquired, n), qPrintable(ds.lastError().description));
    KillText k{};
    k[KillPos::KillID] = "K-1";
    k[KillPos::Hunter] = "Ann Lee";
    k[KillPos::Animal] = "Deer";
    k[KillPos::Weapon] = "Rifle";
    KillInts q{};
    q[KillNum::Qty] = 1;
    QDate killed(2025, 11, 2);
    QVERIFY2(ds.AddKill(k, q, killed), qPrintable(ds.lastError().description));
    ClubText c{};
    c[ClubPos::ClubID] = "C-1";
    c[ClubPos::ClubName] = "Ridge Club";
    ClubDates d{};
    d[0] = QDate(2025, 10, 1);
    d[1] = QDate(2025, 12, 31);
    Dues dues;
    QVERIFY2(ds.AddClub(c, d, dues), qPrintable(ds.lastError().description));
    LicenceText l{};
    l[LicencePos::LicenceID] = "L-1";
    l[LicencePos::Hunter] = "Ann Lee";
    LicenceDates valid{};
    valid[LicenceDatePos::ValidFrom] = QDate(2025, 9, 1);
    valid[LicenceDatePos::ValidTo] = QDate(2025, 12, 31);
    LicenceInts ln{};
    ln[LicenceNum::Season] = 2025;
    ln[LicenceNum::Tags] = 2;
    LicenceCost cost;
    QVERIFY2(ds.AddLicence(l, valid, ln, cost), qPrintable(ds.lastError().description));
}

// Controls Tab can reach in `window` (its pages of tabs each shown in turn)
// whose accessible name is empty, as "objectName (class)".
QStringList unnamedFocusable(QWidget *window) {
    QStringList out;
    QSet<QWidget *> seen;
    const auto walk = [&] {
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *w : std::as_const(widgets)) {
            if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isVisibleTo(window) ||
                (w->isWindow() && w != window))
                continue;
            if (seen.contains(w))
                continue;
            seen.insert(w);
            // A date picker's inner editor hands its focus to the picker, a
            // tab widget its own to its tab bar: the one that keeps the focus
            // is the one announced.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            const QString name = a ? a->text(QAccessible::Name).trimmed() : QString();
            if (name.isEmpty())
                out << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                                     QString::fromLatin1(w->metaObject()->className()));
        }
    };
    walk();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            walk();
        }
    }
    return out;
}

// The windows that are new since `before`: top-level windows and child
// windows of the main window's client area (their frames included).
QList<QWidget *> newWindows(const QSet<QWidget *> &before, QMdiArea *area) {
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !before.contains(w))
            out << w;
    for (QMdiSubWindow *sub : area->subWindowList())
        if (sub->isVisible() && !before.contains(sub))
            out << sub;
    return out;
}

QSet<QWidget *> openWindows(QMdiArea *area) {
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.insert(w);
    for (QMdiSubWindow *sub : area->subWindowList())
        out.insert(sub);
    return out;
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT

private slots:
    void everyFocusableControlIsNamed_data() {
        QTest::addColumn<QByteArray>("command");
        for (const char *command :
             {"mnuFileAddKill",         "mnuFileAddHunter",     "mnuFileAddWeapon",      "mnuFileAddAnimal",
              "mnuFileAddHuntClub",     "mnuUtilsUpdateKill",   "mnuUtilsUpdateHunter",  "mnuUtilsUpdateWeapon",
              "mnuUtilsUpdateHuntClub", "mnuReportsHunters",    "mnuReportsKill",        "mnuReportsWeapons",
              "mnuReportsClubs",        "mnuReportsStatistics", "mnuReportsInsurance",   "mnuOwnerInfo",
              "mnuOwnerPassword",       "mnuFileAddLicence",    "mnuUtilsUpdateLicence", "mnuReportsLicences"})
            QTest::newRow(command) << QByteArray(command);
    }
    void everyFocusableControlIsNamed() {
        QFETCH(QByteArray, command);
        TestProgram program;
        oneOfEach();
        auto main = std::make_unique<shell::frmMain>();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        const QSet<QWidget *> before = openWindows(main->mdiArea());
        kit::trigger(main.get(), command.constData());
        const QList<QWidget *> opened = newWindows(before, main->mdiArea());
        QVERIFY2(!opened.isEmpty(), command.constData());
        for (QWidget *window : opened) {
            const QStringList unnamed = unnamedFocusable(window);
            QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        }
        QVERIFY(program.dialogs().shown.isEmpty());
        for (QWidget *window : opened)
            if (window->isWindow())
                delete window;
    }

    void mainAndAboutWindows() {
        TestProgram program;
        shell::frmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY2(unnamedFocusable(&main).isEmpty(), qPrintable(unnamedFocusable(&main).join(QStringLiteral(", "))));
        shell::frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY2(unnamedFocusable(&about).isEmpty(), qPrintable(unnamedFocusable(&about).join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
