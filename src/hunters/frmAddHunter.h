#pragma once

#include "hunters/HunterKind.h"
#include "records/RecordWindow.h"

// Adds a new hunter: checks the required boxes, gives the record the next
// "H-" identifier and offers to add another.
class frmAddHunter : public records::AddRecordWindow {
    Q_OBJECT
public:
    explicit frmAddHunter(QWidget *parent = nullptr) : AddRecordWindow(hunterKind(), parent) {}
};
