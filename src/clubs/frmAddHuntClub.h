#pragma once

#include "clubs/ClubWindow.h"

class QPushButton;

// Adds a new hunt club: validates, gives the record the next "C-" identifier
// and offers to add another. Clubs have no report to review.
class frmAddHuntClub : public ClubWindow {
    Q_OBJECT
public:
    explicit frmAddHuntClub(QWidget *parent = nullptr);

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
