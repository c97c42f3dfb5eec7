#pragma once

#include "clubs/ClubKind.h"
#include "records/RecordWindow.h"

// Lists the hunt clubs; a row chosen in the list is copied into the fields and
// its identifier into lblID, on which Save and Delete act.
class frmUpdateHuntClub : public records::UpdateRecordWindow {
    Q_OBJECT
public:
    explicit frmUpdateHuntClub(QWidget *parent = nullptr) : UpdateRecordWindow(clubKind(), parent) {}

    void LoadClubs() { LoadRecords(); }
    KeyedListView *const lvHuntClub = list;
};
