#pragma once

#include "weapons/WeaponWindow.h"

class KeyedListView;
class QPushButton;

// Lists the weapons; a row chosen in the list is copied into the fields and
// its identifier into lblID, on which Save and Delete act.
class frmUpdateWeapon : public WeaponWindow {
    Q_OBJECT
public:
    explicit frmUpdateWeapon(QWidget *parent = nullptr);

    // Empties the list and fills it from the store.
    void LoadWeapons();

    QLabel *lblHeader = nullptr;
    KeyedListView *lvWeapons = nullptr;
    QLabel *lblID = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdExit = nullptr;

public slots:
    void lvWeapons_Click();
    void cmdSave_Click();
    void cmdDelete_Click();

private:
    void Form_Load();
};
