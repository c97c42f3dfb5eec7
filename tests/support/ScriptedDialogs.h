#pragma once

#include "platform/Dialogs.h"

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

class ScriptedDialogs : public Dialogs {
public:
    // Installs a fresh scripted implementation and returns it.
    static ScriptedDialogs &install();
    static void uninstall();

    // Queue the answer for the next box; an optional check runs on the box
    // before it is answered (e.g. to look at the window state at that moment).
    void answer(Dialogs::Button button, std::function<void(const ShownBox &)> check = {});
    QList<ShownBox> shown;
    std::size_t pending() const { return m_answers.size(); }
    // True when every queued answer was used; otherwise records a failure.
    bool verifyDone() const;
    void clear();
    // Unexpected boxes seen (each also recorded in `shown`).
    int unexpected = 0;

protected:
    Button ask(const QString &text, Buttons buttons, Icon icon, const QString &title,
               Button defaultButton) override;

private:
    struct Answer {
        Dialogs::Button button;
        std::function<void(const ShownBox &)> check;
    };
    std::deque<Answer> m_answers;
};
