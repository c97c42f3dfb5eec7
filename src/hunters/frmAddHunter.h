#pragma once

#include "hunters/HunterWindow.h"

class QPushButton;

// Adds a new hunter: checks the required boxes, gives the record the next
// "H-" identifier and offers to add another.
class frmAddHunter : public HunterWindow {
    Q_OBJECT
public:
    explicit frmAddHunter(QWidget *parent = nullptr);

    QLabel *lblHeader = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdExit = nullptr;

public slots:
    void cmdSave_Click();
    void cmdClear_Click();
    void cmdExit_Click();

private:
    void Form_Load();
};
