#pragma once

#include "hunters/HunterWindow.h"

class KeyedListView;
class QPushButton;

// Lists the hunters; a row chosen in the list is copied into the boxes and
// its identifier into lblID, on which Save and Delete act.
class frmUpdateHunter : public HunterWindow {
    Q_OBJECT
public:
    explicit frmUpdateHunter(QWidget *parent = nullptr);

    // Empties the list and fills it from the store.
    void LoadHunters();

    QLabel *lblHeader = nullptr;
    KeyedListView *lvHunters = nullptr;
    QLabel *lblID = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdExit = nullptr;

public slots:
    void lvHunters_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdClear_Click();
    void cmdExit_Click();

private:
    void Form_Load();
};
