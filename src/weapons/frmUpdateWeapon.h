#pragma once

#include "records/RecordWindow.h"
#include "weapons/WeaponKind.h"

// Lists the weapons; a row chosen in the list is copied into the fields and
// its identifier into lblID, on which Save and Delete act.
class frmUpdateWeapon : public records::UpdateRecordWindow {
    Q_OBJECT
public:
    explicit frmUpdateWeapon(QWidget *parent = nullptr) : UpdateRecordWindow(weaponKind(), parent) {}

    void LoadWeapons() { LoadRecords(); }
    KeyedListView *const lvWeapons = list;
};
