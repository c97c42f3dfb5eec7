#include "owner/frmChangePassword.h"

#include "app/DatabasePassword.h"
#include "platform/AppInfo.h"
#include "platform/ConfFile.h"
#include "platform/Dialogs.h"
#include "platform/Pointer.h"
#include "platform/ProgramFolder.h"
#include "store/AppError.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString crlf = QStringLiteral("\r\n");

QPointer<frmChangePassword> &openOne() {
    static QPointer<frmChangePassword> w;
    return w;
}

QLineEdit *hiddenBox(QWidget *parent, const char *name) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    return box;
}

} // namespace

frmChangePassword::frmChangePassword(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Database Password"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *intro = new QLabel(QStringLiteral("The database is encrypted with this password. Backups made before the "
                                            "change keep the password they were made with."),
                             this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    txtCurrent = hiddenBox(this, "txtCurrent");
    txtNew = hiddenBox(this, "txtNew");
    txtConfirm = hiddenBox(this, "txtConfirm");
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Current password:"), txtCurrent);
    form->addRow(QStringLiteral("&New password:"), txtNew);
    form->addRow(QStringLiteral("Con&firm new password:"), txtConfirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setTabOrder(txtCurrent, txtNew);
    setTabOrder(txtNew, txtConfirm);
    setTabOrder(txtConfirm, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, &frmChangePassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, sizeHint().height());
}

frmChangePassword *frmChangePassword::showFor(QWidget *parent) {
    if (!openOne()) {
        openOne() = new frmChangePassword(parent);
        openOne()->setWindowModality(Qt::WindowModal);
    }
    openOne()->show();
    openOne()->raise();
    openOne()->activateWindow();
    return openOne();
}

bool frmChangePassword::ValidatePasswords() {
    const auto retype = [](QLineEdit *box, const QString &message) {
        Pointer::arrow();
        Dialogs::show(message, Dialogs::Ok, Dialogs::Warning, AppInfo::title());
        box->selectAll();
        box->setFocus();
        return false;
    };
    if (txtCurrent->text() != ProgramFolder::databasePassword())
        return retype(txtCurrent, QStringLiteral("The current password is not right. "));
    if (txtNew->text().isEmpty())
        return retype(txtNew, QStringLiteral("Type the new password. "));
    if (!ConfFile::fitsOnOneLine(txtNew->text()))
        return retype(txtNew, QStringLiteral("The new password must fit on one line. "));
    if (txtNew->text() == txtCurrent->text())
        return retype(txtNew, QStringLiteral("The new password is the same as the current one. "));
    if (txtConfirm->text() != txtNew->text()) {
        txtConfirm->clear();
        return retype(txtConfirm, QStringLiteral("The new password and its confirmation differ. Type the new "
                                                 "password again. "));
    }
    return true;
}

void frmChangePassword::cmdOK_Click() {
    if (!ValidatePasswords())
        return;
    try {
        Pointer::hourglass();
        app::ChangeDatabasePassword(txtCurrent->text(), txtNew->text());
        Pointer::arrow();
        Dialogs::show(QStringLiteral("The database password was changed.") + crlf + crlf +
                          QStringLiteral("Backups made before now keep the password they were made with."),
                      Dialogs::Ok, Dialogs::Information, AppInfo::title());
        close();
    } catch (const std::exception &failure) {
        Pointer::arrow();
        const AppError e = asAppError(failure);
        Dialogs::show(QStringLiteral("The database password could not be changed.") + crlf + crlf + e.description,
                      Dialogs::Ok, Dialogs::Critical, AppInfo::title());
    }
}
