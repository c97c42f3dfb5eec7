// What a screen reader hears: every control that Tab can reach, in every
// window the program shows, has a name in the accessibility tree.

#include "OneOfEach.h"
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
        kit::oneOfEach();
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
