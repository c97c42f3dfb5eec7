#pragma once

#include "clubs/ClubWindow.h"

class KeyedListView;
class QPushButton;

// Lists the hunt clubs; a row chosen in the list is copied into the fields and
// its identifier into lblID, on which Save and Delete act.
class frmUpdateHuntClub : public ClubWindow {
    Q_OBJECT
public:
    explicit frmUpdateHuntClub(QWidget *parent = nullptr);

    // Empties the list and fills it from the store.
    void LoadClubs();

    QLabel *lblHeader = nullptr;
    KeyedListView *lvHuntClub = nullptr;
    QLabel *lblID = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdExit = nullptr;

public slots:
    void lvHuntClub_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdClear_Click();
    void cmdExit_Click();

protected:
    void forgetChosenClub() override;

private:
    void Form_Load();
};
