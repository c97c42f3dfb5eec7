#pragma once

#include "store/Backup.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace shell {

// Utilities, Restore From Backup...: the backups with their date and how many
// hunters, weapons, kills, licences and tags each holds. A damaged backup is listed but
// cannot be chosen; one made before a password change asks for the password
// it was made with.
class frmRestore : public QDialog {
    Q_OBJECT
public:
    explicit frmRestore(QWidget *parent = nullptr);

    // Shows the one window (window-modal over `parent`), or brings it to the front.
    static frmRestore *showFor(QWidget *parent);

    void cmdRestore_Click();

    QLabel *lblIntro = nullptr;
    QTreeWidget *lvwBackups = nullptr;
    QLabel *lblBackupPassword = nullptr;
    QLineEdit *txtBackupPassword = nullptr;
    QPushButton *cmdRestore = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    struct Row {
        store::backup::Entry entry;
        store::backup::Checked checked;
    };
    void LoadBackups();
    void selectionChanged();
    const Row *chosen() const;

    QList<Row> m_rows;
};

} // namespace shell

// The names callers used before the shell had a namespace of its own.
using shell::frmRestore;
