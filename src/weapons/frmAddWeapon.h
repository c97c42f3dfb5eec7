#pragma once

#include "weapons/WeaponWindow.h"

class QPushButton;

// Adds a new weapon: checks it, gives it the next "W-" identifier and offers
// to add another.
class frmAddWeapon : public WeaponWindow {
    Q_OBJECT
public:
    explicit frmAddWeapon(QWidget *parent = nullptr);

    QLabel *lblHeader = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdExit = nullptr;

public slots:
    void cmdSave_Click();

private:
    void Form_Load();
};
