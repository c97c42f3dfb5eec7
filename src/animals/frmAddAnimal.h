#pragma once

#include "records/RecordKind.h"
#include "reports/FlexGrids.h"
#include "widgets/DataWindow.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Keeps the list of game animal names that the kill windows offer: a name is
// added with Save or removed (by name) with Delete, beside the current list.
class frmAddAnimal : public DataWindow {
    Q_OBJECT
public:
    explicit frmAddAnimal(QWidget *parent = nullptr);

    // Fills the list from the store; failures leave it as far as it got.
    void LoadAnimals();
    // The entry as the store takes it, by the kind's field name.
    records::Values values() const;
    // The stored names in the list's order as a CSV file the import takes;
    // returns the rows written. AsShown writes the names alone, as AllFields does.
    int exportTo(const QString &path, reports::ExportShape shape) const;

    QLabel *lblHeader = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *txtBox = nullptr;
    QLabel *Label9 = nullptr;
    QListWidget *lstBox = nullptr;
    QLabel *lblMessage = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdExport = nullptr;

public slots:
    void lstBox_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdClear_Click();
    // Asks for a file name and writes the list (the names, or with their identifiers).
    void cmdExport_Click();

private:
    void Form_Load();
};
