#pragma once

#include "desktop/Dialogs.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>

// Records every message box and answers from a queue. A box nobody scripted
// fails the test (through QTest's failure) and so does an answer left unused
// when the fixture ends (check with verifyDone()).
struct ShownBox {
    QString text;
    Dialogs::Buttons buttons;
    Dialogs::Icon icon;
    QString title;
    Dialogs::Button defaultButton;
};

// A file or print dialog that was asked for.
struct ShownFileDialog {
    QString caption;
    QString suggested;
    QString filter;
};

class ScriptedDialogs : public Dialogs {
public:
    // Installs a fresh scripted implementation and returns it.
    static ScriptedDialogs &install();
    static void uninstall();

    // Queue the answer for the next box; an optional check runs on the box
    // before it is answered (e.g. to look at the window state at that moment).
    void answer(Dialogs::Button button, std::function<void(const ShownBox &)> check = {});
    QList<ShownBox> shown;

    // Answers the next save-file dialog with a path (an empty one cancels)
    // and, when given, the filter the user chose.
    void answerFileName(const QString &path, const QString &filter = QString());
    QList<ShownFileDialog> fileDialogs;

    // Answers the next print dialog: `setup` may change the printer as the
    // user would (e.g. print to a PDF file, choose pages); false cancels.
    void answerPrinter(bool accept, std::function<void(QPrinter &)> setup = {});
    // The page count each print dialog was offered.
    QList<int> printDialogs;

    std::size_t pending() const { return m_answers.size() + m_fileNames.size() + m_printers.size(); }
    // True when every queued answer was used; otherwise records a failure.
    bool verifyDone() const;
    void clear();
    // Unexpected boxes seen (each also recorded in `shown`).
    int unexpected = 0;

protected:
    Button ask(const QString &text, Buttons buttons, Icon icon, const QString &title, Button defaultButton) override;
    QString askSaveFileName(const QString &caption, const QString &suggested, const QString &filter, QWidget *parent,
                            QString *selectedFilter) override;
    bool askPrinter(QPrinter &printer, int pages, QWidget *parent) override;
    // Answered from the same queue as the save dialogs (answerFileName).
    QString askOpenFileName(const QString &caption, const QString &folder, const QString &filter,
                            QWidget *parent) override;

private:
    struct Answer {
        Dialogs::Button button;
        std::function<void(const ShownBox &)> check;
    };
    std::deque<Answer> m_answers;
    std::deque<std::pair<QString, QString>> m_fileNames;
    struct PrinterAnswer {
        bool accept;
        std::function<void(QPrinter &)> setup;
    };
    std::deque<PrinterAnswer> m_printers;
};
