#pragma once

#include "clubs/ClubKind.h"
#include "records/RecordWindow.h"

// Adds a new hunt club: validates, gives the record the next "C-" identifier
// and offers to add another. Clubs have no report to review.
class frmAddHuntClub : public records::AddRecordWindow {
    Q_OBJECT
public:
    explicit frmAddHuntClub(QWidget *parent = nullptr) : AddRecordWindow(clubKind(), parent) {}
};
