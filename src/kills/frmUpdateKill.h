#pragma once

#include "kills/KillWindow.h"

class KeyedListView;
class QPushButton;

// Lists the kills; a row chosen in the list is copied into the controls and
// its identifier into lblID, on which Save and Delete act.
class frmUpdateKill : public KillWindow {
    Q_OBJECT
public:
    explicit frmUpdateKill(QWidget *parent = nullptr);

    // Empties the list and fills it from the store, in the store's order.
    void LoadKills();

    QLabel *lblHeader = nullptr;
    KeyedListView *lvKills = nullptr;
    QLabel *lblID = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdExit = nullptr;

public slots:
    void lvKills_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdClear_Click();
    void cmdExit_Click();

private:
    void Form_Load();
};
