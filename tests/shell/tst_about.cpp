#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "app/Globals.h"
#include "shell/frmAbout.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

class tst_About : public QObject {
    Q_OBJECT

private slots:
    void showsProductTextAndOwner() {
        TestProgram program;
        app::OwnerName = "Ann Lee";
        app::OwnerCityLine = "Millford, VT 05401";
        shell::frmAbout w;
        QCOMPARE(w.windowTitle(), QString("About Tallowby  1.0.37"));
        QVERIFY(!w.windowIcon().isNull());
        QVERIFY(w.isModal());
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(w.lblHeader->text(), QString("Tallowby  1.0.37"));
        QCOMPARE(w.lblHeader->font().family(), QString("Arial Black"));
        QCOMPARE(w.lblHeader->font().pointSizeF(), 14.25);
        QCOMPARE(w.lblHeader->palette().color(QPalette::WindowText), QColor(0, 0, 192));
        QVERIFY(w.lblHeader->frameShape() != QFrame::NoFrame);

        const QString text = w.rtBox->toPlainText();
        QVERIFY2(text.contains("Records keeper for hunters"), qPrintable(text));
        QVERIFY(text.contains(QString::fromUtf8("Copyright \u00A9 2026 Corvale")));
        QVERIFY(!text.contains("\\rtf"));
        QVERIFY(w.rtBox->isReadOnly());

        QCOMPARE(w.Label2->text(), QString("Corvale"));
        QCOMPARE(w.Label2->font().family(), QString("Lucida Handwriting"));
        QVERIFY(!w.Label3->text().isEmpty());
        QCOMPARE(w.cmdOK->text(), QString("&OK"));
        QCOMPARE(w.lblCompany->text(), QString("Licensed to Ann Lee"));
        QCOMPARE(w.lblCity->text(), QString("Millford, VT 05401"));
        QCOMPARE(w.lblCompany->palette().color(QPalette::WindowText), QColor(0, 0, 192));
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(program.dialogs().shown.isEmpty());
    }

    void emptyOwnerShowsLicensedToAlone() {
        TestProgram program;
        shell::frmAbout w;
        QCOMPARE(w.lblCompany->text(), QString("Licensed to "));
        QCOMPARE(w.lblCity->text(), QString());
    }

    void missingTextKeepsTheBuiltInNotice() {
        TestProgram program;
        QVERIFY(QFile::remove(program.file("/text/About.rtf")));
        shell::frmAbout w;
        QCOMPARE(w.rtBox->toPlainText(), shell::frmAbout::builtInNotice());
        QVERIFY(shell::frmAbout::builtInNotice().contains("All rights reserved"));
        QVERIFY(shell::frmAbout::builtInNotice().contains("without warranty"));
        QVERIFY(program.dialogs().shown.isEmpty());
    }

    void damagedTextShowsWhatCanBeRead() {
        TestProgram program;
        QFile f(program.file("/text/About.rtf"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\\rtf1 Half a {\\b file");
        f.close();
        shell::frmAbout w;
        QVERIFY(w.rtBox->toPlainText().contains("Half a"));
        QVERIFY(program.dialogs().shown.isEmpty());
    }

    void missingIconIsPassedOver() {
        TestProgram program;
        QVERIFY(QFile::remove(program.file("/images/corvale.ico")));
        shell::frmAbout w;
        QVERIFY(w.windowIcon().isNull() || w.windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
        QCOMPARE(w.windowTitle(), QString("About Tallowby  1.0.37"));
        QVERIFY(program.dialogs().shown.isEmpty());
    }

    void okCloses() {
        TestProgram program;
        shell::frmAbout w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.cmdOK->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(tst_About)
#include "tst_about.moc"
