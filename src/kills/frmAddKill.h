#pragma once

#include "kills/KillKind.h"
#include "records/RecordWindow.h"

// Records one kill: checks the entry, gives it the next "K-" identifier,
// then offers another kill and the review of the kills.
class frmAddKill : public records::AddRecordWindow {
    Q_OBJECT
public:
    explicit frmAddKill(QWidget *parent = nullptr) : AddRecordWindow(killKind(), parent) {}

    // The three drop-downs by index, as cboBox(0) to cboBox(2) name them.
    const QList<QComboBox *> &cboBox = lists;
    bool ValidateKill() { return validate(); }
};
