#pragma once

#include "hunters/HunterKind.h"
#include "records/RecordWindow.h"

// Lists the hunters; a row chosen in the list is copied into the boxes and
// its identifier into lblID, on which Save and Delete act.
class frmUpdateHunter : public records::UpdateRecordWindow {
    Q_OBJECT
public:
    explicit frmUpdateHunter(QWidget *parent = nullptr) : UpdateRecordWindow(hunterKind(), parent) {}

    void LoadHunters() { LoadRecords(); }
    KeyedListView *const lvHunters = list;
};
