#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace shell {

// Help, About: the product, its version, the maker and who it is licensed to.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Shows a fresh About window modally; returns when it is closed.
    static void showModal(QWidget *parent = nullptr);
    // The notice the text box holds until About.rtf is read, and when it cannot be.
    static QString builtInNotice();

    void cmdOK_Click();

    QLabel *lblHeader = nullptr;
    QTextEdit *rtBox = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblCity = nullptr;

private:
    void buildControls();
    void Form_Load();
};

} // namespace shell

// The names callers used before the shell had a namespace of its own.
using shell::frmAbout;
