#pragma once

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

// Every message box, file dialog and print dialog of the program goes through
// this one seam, so tests can script the answers and read back what was shown.
class Dialogs {
public:
    enum Icon { NoIcon, Information, Question, Warning, Critical };
    enum Button { NoButton = 0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
    using Buttons = int;

    virtual ~Dialogs() = default;

    // The text, buttons, icon and title of one box; returns the button chosen.
    static Button show(const QString &text, Buttons buttons = Ok, Icon icon = NoIcon, const QString &title = QString(),
                       Button defaultButton = NoButton);

    // Asks where to save a file, offering `suggested` (a path); returns the
    // chosen path, or an empty text when the user cancels. `selectedFilter`,
    // when given, gets the filter the user chose (empty when not known). The
    // chosen folder is where the next save dialog of this run starts.
    static QString saveFileName(const QString &caption, const QString &suggested, const QString &filter,
                                QWidget *parent = nullptr, QString *selectedFilter = nullptr);

    // Asks for a file to open; returns its path, or an empty text when the
    // user cancels. Starts where save dialogs start.
    static QString openFileName(const QString &caption, const QString &filter, QWidget *parent = nullptr);

    // Where a save dialog starts: the folder last saved to in this run, else
    // the user's documents folder when there is one, else the home folder;
    // never the program folder (the uninstaller may remove it).
    static QString startFolder();
    // `fileName` in the start folder.
    static QString suggestedPath(const QString &fileName);
    // Tests: forgets the folder last saved to.
    static void forgetLastFolder();

    // Lets the user choose the printer and its settings for a document of
    // `pages` pages; returns false when the user cancels.
    static bool choosePrinter(QPrinter &printer, int pages, QWidget *parent = nullptr);

    // Installs another implementation (tests); nullptr restores the real one.
    static void install(std::unique_ptr<Dialogs> impl);
    static Dialogs &current();

protected:
    virtual Button ask(const QString &text, Buttons buttons, Icon icon, const QString &title, Button defaultButton) = 0;
    virtual QString askSaveFileName(const QString &caption, const QString &suggested, const QString &filter,
                                    QWidget *parent, QString *selectedFilter) = 0;
    virtual bool askPrinter(QPrinter &printer, int pages, QWidget *parent) = 0;
    virtual QString askOpenFileName(const QString &caption, const QString &folder, const QString &filter,
                                    QWidget *parent) = 0;
};

// The real implementation, with Qt's standard dialogs.
class MessageBoxDialogs : public Dialogs {
protected:
    Button ask(const QString &text, Buttons buttons, Icon icon, const QString &title, Button defaultButton) override;
    QString askSaveFileName(const QString &caption, const QString &suggested, const QString &filter, QWidget *parent,
                            QString *selectedFilter) override;
    bool askPrinter(QPrinter &printer, int pages, QWidget *parent) override;
    QString askOpenFileName(const QString &caption, const QString &folder, const QString &filter,
                            QWidget *parent) override;
};
