#include "widgets/LimitedTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

class TestLimitedTextEdit : public QObject {
    Q_OBJECT

private slots:
    void typing_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("typing stops at the limit")
            << QString() << false << QStringLiteral("abcdefgh") << QStringLiteral("abcde");
        QTest::newRow("full box refuses one more")
            << QStringLiteral("abcde") << false << QStringLiteral("x") << QStringLiteral("abcde");
        QTest::newRow("typing over a selection replaces it")
            << QStringLiteral("abcde") << true << QStringLiteral("xy") << QStringLiteral("xy");
        QTest::newRow("room left is filled")
            << QStringLiteral("abc") << false << QStringLiteral("defg") << QStringLiteral("abcde");
    }
    void typing() {
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        LimitedTextEdit box;
        box.setMaxLength(5);
        box.setPlainText(before);
        box.moveCursor(QTextCursor::End);
        if (selectAll)
            box.selectAll();
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.toPlainText(), after);
    }

    void lineBreakCountsOneAndIsRefusedWhenFull() {
        LimitedTextEdit box;
        box.setMaxLength(5);
        QTest::keyClicks(&box, QStringLiteral("abc"));
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, QStringLiteral("d"));
        QCOMPARE(box.toPlainText(), QStringLiteral("abc\nd"));
        QCOMPARE(box.length(), 5);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.toPlainText(), QStringLiteral("abc\nd"));
        // Deleting still works in a full box.
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.toPlainText(), QStringLiteral("abc\n"));
    }

    void paste_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::newRow("paste cut at the limit")
            << QStringLiteral("ab") << QStringLiteral("123456789") << QStringLiteral("ab123");
        QTest::newRow("paste into a full box adds nothing")
            << QStringLiteral("abcde") << QStringLiteral("1") << QStringLiteral("abcde");
        QTest::newRow("paste that fits") << QStringLiteral("a") << QStringLiteral("12") << QStringLiteral("a12");
        QTest::newRow("windows line ends count one")
            << QString() << QStringLiteral("a\r\nb\r\ncdef") << QStringLiteral("a\nb\nc");
        // Control characters never reach the box; tabs and line breaks do.
        QTest::newRow("NUL and escape dropped") << QString()
                                                << QStringLiteral("a") + QChar(0) +
                                                       QStringLiteral("b\x1B\x01"
                                                                      "c")
                                                << QStringLiteral("abc");
        QTest::newRow("dropped before the limit counts")
            << QStringLiteral("ab") << QString(8, QChar(0)) + QStringLiteral("cdef") << QStringLiteral("abcde");
        QTest::newRow("tab and line break kept") << QString() << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
        QTest::newRow("noncharacter dropped")
            << QString() << QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b") << QStringLiteral("ab");
    }
    void paste() {
        QFETCH(QString, before);
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        LimitedTextEdit box;
        box.setMaxLength(5);
        box.setPlainText(before);
        box.moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText(clipboard);
        box.paste();
        QCOMPARE(box.toPlainText(), after);
    }

    void inputMethodDropsControlCharacters() {
        LimitedTextEdit box;
        box.setMaxLength(5);
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("x\x1B"
                                             "y") +
                              QChar(0) + QStringLiteral("z\tw!"));
        QApplication::sendEvent(&box, &typed);
        QCOMPARE(box.toPlainText(), QStringLiteral("xyz\tw"));
    }

    void richTextPastesAsPlainText() {
        LimitedTextEdit box;
        box.setMaxLength(255);
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>bold</b> <i>words</i>"));
        mime->setText(QStringLiteral("bold words"));
        QGuiApplication::clipboard()->setMimeData(mime);
        box.paste();
        QCOMPARE(box.toPlainText(), QStringLiteral("bold words"));
        QVERIFY(!box.toHtml().contains(QStringLiteral("font-weight:700")));
    }

    void textFromCodeIsPlainAndNotCut() {
        LimitedTextEdit box;
        box.setMaxLength(5);
        box.setText(QStringLiteral("<b>not bold</b>"));
        QCOMPARE(box.text(), QStringLiteral("<b>not bold</b>"));
    }

    void tabMovesToTheNextControl() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new LimitedTextEdit;
        auto *next = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->toPlainText(), QString());
        QCOMPARE(window.focusWidget(), next);
    }
};

QTEST_MAIN(TestLimitedTextEdit)
#include "tst_limitedtextedit.moc"
