/*
 * Lists the hunt clubs and lets the user change or delete the one chosen. Form_Load prepares the
 * window and, if that succeeds, LoadClubs fills the list. A click on a row copies its cells into
 * the inherited fields and its identifier into the hidden lblID, which is the link between the
 * list and the two store actions. Save and Delete act on lblID and not on the current selection,
 * so Clear, which empties it through forgetChosenClub, also detaches the fields from the club.
 */
#include "clubs/frmUpdateHuntClub.h"

#include "app/ChildWindows.h"
#include "app/Globals.h"
#include "app/ListLoad.h"
#include "app/RecordFlow.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/KeyedListView.h"
#include "platform/LimitedTextEdit.h"
#include "platform/Pointer.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each third entry is the field name by which a clicked row's cells are looked up, so it must
// match the names in clubBoxes and in lvHuntClub_Click. Columns may change places except ClubID,
// which must stay first because its cell is read by position.
const ListColumn clubColumns[] = {
    {"CONTROL", 1440, "ClubID"},
    {"CLUB NAME", 3500, "ClubName"},
    {"ADDRESS", 2500, "Add1"},
    {"ADDRESS", 2000, "Add2"},
    {"CITY", 2500, "City"},
    {"STATE/PROV", 1500, "State"},
    {"POSTAL CODE", 1800, "Zip"},
    {"TELEPHONE", 1500, "Phone1"},
    {"TELEPHONE", 1500, "Phone2"},
    {"CLUB MANAGER", 2500, "Manager"},
    {"PAID", 1000, "DuesPaid"},
    {"DUES", 1200, "Dues", Qt::AlignRight, CellFormat::Fixed2},
    {"SEASON OPENS", 1800, "SeasonOpens", Qt::AlignLeft, CellFormat::ShortDate},
    {"SEASON ENDS", 1800, "SeasonEnds", Qt::AlignLeft, CellFormat::ShortDate},
    {"NOTES", 3500, "Notes"},
};
} // namespace

frmUpdateHuntClub::frmUpdateHuntClub(QWidget *parent) : ClubWindow(parent) {
    setObjectName(QStringLiteral("frmUpdateHuntClub"));
    setProperty(app::frameButtonsProperty, int(Qt::WindowMinimizeButtonHint));
    lblHeader = makeHeader(QString());

    lvHuntClub = new KeyedListView(this);
    lvHuntClub->setObjectName(QStringLiteral("lvHuntClub"));
    lvHuntClub->setAccessibleName(QStringLiteral("Hunt clubs"));
    FieldTables::setColumns(*lvHuntClub, clubColumns);
    lvHuntClub->setFont(DataLook::arial(9, false));
    lvHuntClub->setMinimumSize(900, 170);

    QLayout *fields = buildClubFields(9.75);
    // Holds the chosen club's identifier for Save and Delete; Form_Load hides it, so it serves as
    // state and not as display.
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
    layout->addWidget(lvHuntClub);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(lblID);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The list leads the tab order, since a club is chosen before its fields are edited.
    QList<QWidget *> order{lvHuntClub};
    order << fieldTabOrder() << cmdSave << cmdDelete << cmdClear << cmdExit;
    chainTabOrder(order);

    connect(lvHuntClub, &KeyedListView::rowClicked, this, &frmUpdateHuntClub::lvHuntClub_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmUpdateHuntClub::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmUpdateHuntClub::cmdDelete_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmUpdateHuntClub::cmdClear_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmUpdateHuntClub::cmdExit_Click);

    // Needs the list, the labels and the date pickers, so it runs after all of them exist.
    Form_Load();
}

void frmUpdateHuntClub::Form_Load() {
    const bool loaded = app::guarded(QStringLiteral("Form Load ERROR: "), QStringLiteral("  "), [this] {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Update Hunt Club Records      "));
        lblHeader->setText(QStringLiteral("UPDATE  HUNT  CLUB  RECORD"));
        setDatesToToday();
        lblID->hide();
        Pointer::arrow();
    });
    // The list is read only after a successful set-up; otherwise the user would face a second
    // error on top of the first.
    if (loaded)
        LoadClubs();
}

void frmUpdateHuntClub::LoadClubs() {
    // The column table drives the reading as well as the headings. The handler clears the fields
    // when reportListLoadError returns true.
    app::LoadList(*lvHuntClub, &::DataStore::GetClubs, clubColumns, [this](const AppError &e) {
        if (reportListLoadError(e, QStringLiteral("LoadClubs Load Error ")))
            cmdClear_Click();
    });
}

void frmUpdateHuntClub::lvHuntClub_Click() {
    // Has its own try block instead of app::guarded, because errors from a row click go to
    // reportRowClickError.
    try {
        Pointer::hourglass();
        const QStringList cells = lvHuntClub->selectedCells();
        // value(0) gives an empty string when there are no cells, where indexing would be out of
        // range. Save and Delete then see no chosen club.
        lblID->setText(cells.value(0));
        // Club Name to Club Manager, then the dues option, then the dues amount.
        FieldTables::boxesFromCells(std::span(txtBox).first<ClubBox::Manager + 1>(),
                                    std::span(clubBoxes).first<ClubBox::Manager + 1>(), clubColumns, cells);
        // The stored text is matched with the option captions, and the option's own signal sets
        // the red mark.
        chooseDuesPaid(FieldTables::cellOf(clubColumns, cells, "DuesPaid"));
        // The boxes filled above are indexes 0 to 8, Club Name to Club Manager; Dues Amount is
        // index 9 and is copied on its own, as the list formats it.
        txtBox[ClubBox::DuesAmount]->setText(FieldTables::cellOf(clubColumns, cells, "Dues"));
        // The cell holds the date as text in the list's short format, so it has to be turned back
        // into a date for the picker.
        datBox[0]->setDate(Convert::toDate(FieldTables::cellOf(clubColumns, cells, "SeasonOpens")));
        datBox[1]->setDate(Convert::toDate(FieldTables::cellOf(clubColumns, cells, "SeasonEnds")));
        rtBox->setPlainText(FieldTables::cellOf(clubColumns, cells, "Notes"));
        Pointer::arrow();
    } catch (const std::exception &ex) {
        // The exception skipped the call at the end of the try block, so the pointer is restored
        // here, before the error is reported.
        Pointer::arrow();
        reportRowClickError(asAppError(ex), QString());
    }
}

void frmUpdateHuntClub::cmdSave_Click() {
    // No test for a chosen club: the store refuses an empty identifier and
    // the refusal box says why.
    app::guarded(QStringLiteral("ERROR: "), QStringLiteral("   "), [this] {
        Pointer::hourglass();
        // Trimmed before the check, so that spaces alone do not count as a required entry.
        app::TrimAllTextFields(this);
        if (!ValidateClub())
            return;
        ClubRecord club = clubRecord();
        // clubRecord leaves the identifier out. Without it the store could not tell which club to
        // update.
        club.text[ClubPos::ClubID] = lblID->text();
        const auto outcome =
            app::callStore([&](::DataStore &ds) { return ds.UpdateClub(club.text, club.dates, club.dues); });
        app::afterSave(this, outcome,
                       {.anotherQuestion = QStringLiteral(
                            "Hunt Club record updated. Do you want to update another Hunt Club record? "),
                        .notDone = QStringLiteral("    Hunt Club Record was NOT updated! "),
                        .onYes =
                            [this] {
                                // Clearing comes first and drops the saved club's identifier; the
                                // list is then read again so that its row shows the new values.
                                cmdClear_Click();
                                LoadClubs();
                            },
                        .review = {}});
    });
}

void frmUpdateHuntClub::cmdDelete_Click() {
    app::guarded(QStringLiteral("Delete ERROR: "), QStringLiteral("   "), [this] {
        Pointer::hourglass();
        // Tested here, unlike in Save, so an empty identifier does not reach DeleteClub.
        if (lblID->text().isEmpty()) {
            // The hourglass is taken down before the message, which would otherwise appear under a
            // busy pointer.
            Pointer::arrow();
            Dialogs::show(QStringLiteral("Please select a record to delete. "), Dialogs::Ok, Dialogs::Information);
            return;
        }
        QString id = lblID->text();
        const bool deleted = app::store().DeleteClub(id);
        // Clearing is passed as afterAnswer and reloading as onYes. The first empties lblID, so
        // that it stops naming a club that is gone; the second reads the list without it.
        app::afterDelete(this, deleted,
                         {.anotherQuestion = QStringLiteral(
                              "Hunt Club record deleted. Do you want to delete another Hunt Club record? "),
                          .notDone = QStringLiteral("Hunt Club record was NOT deleted! "),
                          .afterAnswer = [this] { cmdClear_Click(); },
                          .onYes = [this] { LoadClubs(); }});
    });
}

void frmUpdateHuntClub::cmdClear_Click() {
    clearClubFields();
}

// Called from clearClubFields. Afterwards Delete asks for a selection and Save sends an empty
// identifier, until a row is clicked again.
void frmUpdateHuntClub::forgetChosenClub() {
    lblID->clear();
}

void frmUpdateHuntClub::cmdExit_Click() {
    letEventsRun();
    close();
}
