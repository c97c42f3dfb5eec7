#pragma once

#include "kills/KillWindow.h"

class QPushButton;

// Records one kill: checks the entry, gives it the next "K-" identifier,
// then offers another kill and the review of the kills.
class frmAddKill : public KillWindow {
    Q_OBJECT
public:
    explicit frmAddKill(QWidget *parent = nullptr);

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
