#pragma once

#include "licences/LicenceKind.h"
#include "records/RecordWindow.h"

// Adds a new hunting licence: checks it, gives it the next "L-" identifier
// and offers to add another.
class frmAddLicence : public records::AddRecordWindow {
    Q_OBJECT
public:
    explicit frmAddLicence(QWidget *parent = nullptr) : AddRecordWindow(licenceKind(), parent) {}
};
