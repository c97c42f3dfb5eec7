#pragma once

#include "records/RecordKind.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

// The Owner Information window: the owner's name, address and contact
// details, kept by the store as its single owner row. A top-level window:
// modal at first start, modeless from the Owner menu.
class frmConfig : public QDialog {
    Q_OBJECT
public:
    explicit frmConfig(QWidget *parent = nullptr);

    // First start: shows the window modally and returns when it closes.
    static void showModal();
    // The Owner menu: shows the one window (not modal), or brings it to the front.
    static frmConfig *showModeless();
    // The open modeless window, or nullptr.
    static frmConfig *openInstance();

    void LoadOwnerFields();
    bool ValidateOwner();
    // The boxes as the store takes them (case rules applied), by field name.
    records::Values values() const;

    void cmdSave_Click();
    void cmdReload_Click();
    void cmdClear_Click();
    void cmdExit_Click();

    QLabel *lblHeader = nullptr;
    std::array<QLabel *, 9> lblField{};
    std::array<QLineEdit *, 9> txtBox{};
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdReload = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdExit = nullptr;

private:
    void buildControls();
    void Form_Load();
};
