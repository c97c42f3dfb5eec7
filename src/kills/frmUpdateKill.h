#pragma once

#include "kills/KillKind.h"
#include "records/RecordWindow.h"

// Lists the kills; a row chosen in the list is copied into the controls and
// its identifier into lblID, on which Save and Delete act.
class frmUpdateKill : public records::UpdateRecordWindow {
    Q_OBJECT
public:
    explicit frmUpdateKill(QWidget *parent = nullptr) : UpdateRecordWindow(killKind(), parent) {}

    // The three drop-downs by index, as cboBox(0) to cboBox(2) name them.
    const QList<QComboBox *> &cboBox = lists;
    bool ValidateKill() { return validate(); }

    // Empties the list and fills it from the store, in the store's order.
    void LoadKills() { LoadRecords(); }
    KeyedListView *const lvKills = list;
    QPushButton *const cmdUpdate = cmdSave;
};
