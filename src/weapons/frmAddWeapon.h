#pragma once

#include "records/RecordWindow.h"
#include "weapons/WeaponKind.h"

// Adds a new weapon: checks it, gives it the next "W-" identifier and offers
// to add another.
class frmAddWeapon : public records::AddRecordWindow {
    Q_OBJECT
public:
    explicit frmAddWeapon(QWidget *parent = nullptr) : AddRecordWindow(weaponKind(), parent) {}
};
