#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

// Every message box of the program goes through this one seam, so tests can
// script the answers and read back what was shown.
class Dialogs {
public:
    enum Icon { NoIcon, Information, Question, Warning, Critical };
    enum Button { NoButton = 0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
    using Buttons = int;

    virtual ~Dialogs() = default;

    // The text, buttons, icon and title of one box; returns the button chosen.
    static Button show(const QString &text, Buttons buttons = Ok, Icon icon = NoIcon, const QString &title = QString(),
                       Button defaultButton = NoButton);

    // Installs another implementation (tests); nullptr restores the real one.
    static void install(std::unique_ptr<Dialogs> impl);
    static Dialogs &current();

protected:
    virtual Button ask(const QString &text, Buttons buttons, Icon icon, const QString &title,
                       Button defaultButton) = 0;
};

// The real implementation, with QMessageBox.
class MessageBoxDialogs : public Dialogs {
protected:
    Button ask(const QString &text, Buttons buttons, Icon icon, const QString &title, Button defaultButton) override;
};
