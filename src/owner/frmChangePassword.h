#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Owner, Change Database Password...: the current password and the new one
// twice, all hidden as typed. The password is never shown or written
// anywhere but into the database's key and tallowby.conf.
class frmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit frmChangePassword(QWidget *parent = nullptr);

    // Shows the one window (window-modal over `parent`), or brings it to the front.
    static frmChangePassword *showFor(QWidget *parent);

    void cmdOK_Click();

    QLineEdit *txtCurrent = nullptr;
    QLineEdit *txtNew = nullptr;
    QLineEdit *txtConfirm = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    bool ValidatePasswords();
};
