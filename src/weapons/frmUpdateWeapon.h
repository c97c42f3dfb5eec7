#pragma once

#include "records/RecordWindow.h"
#include "weapons/WeaponKind.h"
#include "widgets/KeyedListView.h"

// Lists the weapons; a row chosen in the list is copied into the fields and
// its identifier into lblID, on which Save and Delete act.
class frmUpdateWeapon : public records::UpdateRecordWindow {
    Q_OBJECT
public:
    explicit frmUpdateWeapon(QWidget *parent = nullptr) : UpdateRecordWindow(weaponKind(), parent) {
        // The list no taller than the kind asks, so that the window, the
        // tallest of the update windows, stands whole on a 768-pixel screen
        // with the status bar's note showing.
        list->setFixedHeight(weaponKind().listHeight);
    }

    void LoadWeapons() { LoadRecords(); }
    KeyedListView *const lvWeapons = list;
};
