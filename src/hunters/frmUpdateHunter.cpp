/*
 * Lets a stored hunter be picked from a list, edited in boxes and saved back, or deleted. A click
 * on a row copies its cells into the boxes and its identifier into the hidden lblID, and that
 * label alone tells Save and Delete which record is meant. An empty lblID means that nothing is
 * chosen, and both refuse to act. Clearing empties it together with the boxes, and the list is
 * loaded again after a Yes to another record.
 */
#include "hunters/frmUpdateHunter.h"

#include "app/Globals.h"
#include "app/ListLoad.h"
#include "app/RecordFlow.h"
#include "platform/Dialogs.h"
#include "platform/KeyedListView.h"
#include "platform/LimitedTextEdit.h"
#include "platform/Pointer.h"
#include "reports/ReviewOrPrint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One table serves the column headings, the loading of the list and the copying of a row into the
// boxes. HunterID must stay first, because lvHunters_Click takes the identifier from cell 0. The
// other cells are found by field name, which also tells the two ADDRESS columns apart.
const ListColumn hunterColumns[] = {
    {"ID", 800, "HunterID"},       {"FIRST NAME", 2000, "FName"}, {"LAST NAME", 2000, "LName"},
    {"ADDRESS", 2000, "Add1"},     {"ADDRESS", 1500, "Add2"},     {"CITY", 2000, "City"},
    {"STATE/PROV", 1500, "State"}, {"POSTAL CODE", 1500, "Zip"},  {"HOME", 1500, "Phone1"},
    {"CELL", 1500, "Phone2"},      {"EMAIL", 2000, "Email"},      {"NOTES", 2500, "Notes"},
};
} // namespace

frmUpdateHunter::frmUpdateHunter(QWidget *parent) : HunterWindow(parent) {
    setObjectName(QStringLiteral("frmUpdateHunter"));
    lblHeader = makeHeader(QString());

    lvHunters = new KeyedListView(this);
    lvHunters->setObjectName(QStringLiteral("lvHunters"));
    lvHunters->setAccessibleName(QStringLiteral("Hunters"));
    FieldTables::setColumns(*lvHunters, hunterColumns);
    lvHunters->setFont(DataLook::arial(9, false));
    lvHunters->setMinimumSize(900, 170);

    QLayout *fields = buildHunterFields(11.25);
    lblID = makeIdLabel();
    cmdSave = makeButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdDelete = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdClear = makeButton(QStringLiteral("cmdClear"), QStringLiteral("&Clear"));
    cmdExit = makeButton(QStringLiteral("cmdExit"), QStringLiteral("e&Xit"));

    QHBoxLayout *buttons = centredButtons({cmdSave, cmdDelete, cmdClear, cmdExit});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(lblHeader);
    layout->addWidget(lvHunters);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(lblID);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The list comes first in the focus order, since a row has to be chosen before the boxes are
    // of use.
    QList<QWidget *> order{lvHunters};
    order << fieldTabOrder() << cmdSave << cmdDelete << cmdClear << cmdExit;
    chainTabOrder(order);

    connect(lvHunters, &KeyedListView::rowClicked, this, &frmUpdateHunter::lvHunters_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmUpdateHunter::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmUpdateHunter::cmdDelete_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmUpdateHunter::cmdClear_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmUpdateHunter::cmdExit_Click);

    Form_Load();
}

void frmUpdateHunter::Form_Load() {
    const bool loaded = app::guarded(QStringLiteral("ERROR: "), QStringLiteral("  "), [this] {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Update Hunter Records      "));
        lblID->hide();
        lblHeader->setText(QStringLiteral("UPDATE  HUNTER  RECORDS"));
        Pointer::arrow();
    });
    // Loading stays outside the guarded block because LoadList is given an error handler of its
    // own; it is skipped when the set-up above did not succeed.
    if (loaded)
        LoadHunters();
}

void frmUpdateHunter::LoadHunters() {
    // The handler empties the boxes and lblID only when reportListLoadError returns true.
    app::LoadList(*lvHunters, &::DataStore::GetHunters, hunterColumns, [this](const AppError &e) {
        if (reportListLoadError(e, QStringLiteral("LoadHunters Load Error ")))
            cmdClear_Click();
    });
}

void frmUpdateHunter::lvHunters_Click() {
    try {
        Pointer::hourglass();
        const QStringList cells = lvHunters->selectedCells();
        // value(0) gives an empty string when there are no cells, so a click without a selected
        // row leaves lblID empty and Save and Delete refuse.
        lblID->setText(cells.value(0));
        FieldTables::boxesFromCells(txtBox, hunterBoxes, hunterColumns, cells);
        rtBox->setPlainText(FieldTables::cellOf(hunterColumns, cells, "Notes"));
        Pointer::arrow();
    } catch (const std::exception &ex) {
        Pointer::arrow();
        reportRowClickError(asAppError(ex), QStringLiteral("LoadHunters Click Error "));
    }
}

void frmUpdateHunter::cmdSave_Click() {
    app::guarded(QStringLiteral("Save ERROR: "), QStringLiteral("   "), [this] {
        // Tested before the hourglass is set, so this way out has no pointer to restore.
        if (lblID->text().isEmpty()) {
            Dialogs::show(QStringLiteral("Please select a record to update. "), Dialogs::Ok, Dialogs::Warning);
            return;
        }
        Pointer::hourglass();
        app::TrimAllTextFields(this);
        if (!CheckHunterFields()) {
            Pointer::arrow();
            return;
        }
        // The identifier is the one copied from the chosen row, so the update goes to that record
        // whatever names are now in the boxes.
        HunterFields fields = hunterArray(lblID->text());
        const auto outcome = app::callStore([&](::DataStore &ds) { return ds.UpdateHunter(fields); });
        app::afterSave(
            this, outcome,
            {.anotherQuestion = QStringLiteral("Hunter record updated. Do you want to update another Hunter record? "),
             .notDone = QStringLiteral("    Hunter Record was NOT updated! "),
             .onYes =
                 [this] {
                     // Clearing drops the old choice before the list is filled again; the reload
                     // then fetches the hunters from the store with the saved change among them.
                     cmdClear_Click();
                     LoadHunters();
                 },
             .review = [this] { ReviewOrPrint(this, ReviewVariant::UpdateHunter); }});
    });
}

void frmUpdateHunter::cmdDelete_Click() {
    app::guarded(QStringLiteral("Delete ERROR: "), QStringLiteral("   "), [this] {
        Pointer::hourglass();
        if (lblID->text().isEmpty()) {
            // The hourglass is already on here, so the arrow is put back before the message waits
            // for an answer.
            Pointer::arrow();
            Dialogs::show(QStringLiteral("Please select a Hunter record to delete"), Dialogs::Ok, Dialogs::Warning);
            return;
        }
        QString id = lblID->text();
        const bool deleted = app::store().DeleteHunter(id);
        // The boxes are cleared through afterAnswer and the list is reloaded through onYes, so the
        // reload hangs on the Yes answer.
        app::afterDelete(
            this, deleted,
            {.anotherQuestion = QStringLiteral("Hunter record deleted. Do you want to delete another Hunter record? "),
             .notDone = QStringLiteral("Hunter record was NOT deleted! "),
             .afterAnswer = [this] { cmdClear_Click(); },
             .onYes = [this] { LoadHunters(); }});
    });
}

void frmUpdateHunter::cmdClear_Click() {
    // The chosen hunter is forgotten too: a person typed after Clear must not
    // overwrite the hunter last chosen, nor Delete remove one no longer shown.
    FieldTables::clearBoxes(txtBox);
    // Unlike the Add Hunter window, the notes go too: they belong to the hunter whose identifier
    // is dropped on the next line.
    rtBox->clear();
    lblID->clear();
    lvHunters->clearChoice();
    txtBox[HunterBox::FirstName]->setFocus();
}

void frmUpdateHunter::cmdExit_Click() {
    letEventsRun();
    close();
}
