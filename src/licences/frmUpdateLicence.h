#pragma once

#include "licences/LicenceKind.h"
#include "records/RecordWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Lists the licences; a row chosen in the list is copied into the fields and
// its identifier into lblID, on which Save and Delete act. Below, the chosen
// licence's tags: each tag number with the kill it is on, and a tag put on
// one of its hunter's kills made while it was valid, or taken off again.
class frmUpdateLicence : public records::UpdateRecordWindow {
    Q_OBJECT
public:
    explicit frmUpdateLicence(QWidget *parent = nullptr);

    void LoadLicences() { LoadRecords(); }
    // The chosen licence's tags and the kills it could still tag; empty when
    // none is chosen.
    void LoadTags();

    KeyedListView *const lvLicences = list;
    KeyedListView *lvTags = nullptr;
    QLineEdit *txtTag = nullptr;
    QComboBox *cboKill = nullptr;
    QPushButton *cmdTagKill = nullptr;
    QPushButton *cmdUntag = nullptr;

public slots:
    void cmdClear_Click() override;
    void cmdTagKill_Click();
    void cmdUntag_Click();

private:
    QLabel *m_tagsHeading = nullptr;
};
