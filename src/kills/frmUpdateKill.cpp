/*
 * Lists the stored kills and lets one be changed or deleted. A click on a row copies its cells
 * into the shared KillWindow controls and its identifier into lblID, and that label is the only
 * record of which kill is being worked on. Save and Delete read it back and refuse to act while it
 * is empty. Clear empties it together with the fields, and LoadKills fills the list again after a
 * change. The column table killColumns ties these steps together, since loading, column set-up and
 * the row click all go by it.
 */
#include "kills/frmUpdateKill.h"

#include "app/ChildWindows.h"
#include "app/Globals.h"
#include "app/ListLoad.h"
#include "app/RecordFlow.h"
#include "platform/Clock.h"
#include "platform/Convert.h"
#include "platform/KeyedListView.h"
#include "platform/LimitedTextEdit.h"
#include "platform/Pointer.h"
#include "reports/ReviewOrPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The GPS column is 15 twips wide: there, but practically hidden.
const ListColumn killColumns[] = {
    {"KIILL #", 1000, "KillID"},
    {"HUNTER", 2000, "Hunter"},
    {"ANIMAL", 2000, "Animal"},
    {"DATE", 1200, "KillDate", Qt::AlignLeft, CellFormat::ShortDate},
    {"LOCATION", 2000, "Location"},
    {"WEATHER", 2000, "Weather"},
    {"WEAPON", 1500, "Weapon"},
    {"CAL / GAUGE", 1500, "CalGauge", Qt::AlignHCenter},
    {"BULLET / ARROW", 1800, "Bullet", Qt::AlignHCenter},
    {"WEIGHT", 1200, "Weight", Qt::AlignHCenter},
    {"TYPE", 1000, "WType", Qt::AlignHCenter},
    {"RACK SIZE", 1500, "Rack", Qt::AlignHCenter},
    {"B&C PTS", 1200, "BCPoints", Qt::AlignHCenter},
    {"DISTANCE", 1200, "Distance", Qt::AlignHCenter},
    {"TYPE", 1000, "DType", Qt::AlignHCenter},
    {"NUMBER", 1200, "Qty", Qt::AlignHCenter},
    {"GPS", 15, "GPS"},
    {"NOTES", 2500, "Notes"},
};
} // namespace

frmUpdateKill::frmUpdateKill(QWidget *parent) : KillWindow(parent) {
    setObjectName(QStringLiteral("frmUpdateKill"));
    setProperty(app::frameButtonsProperty, int(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setFont(DataLook::arial(11.25));
    lblHeader = makeHeader(QString());

    lvKills = new KeyedListView(this);
    lvKills->setObjectName(QStringLiteral("lvKills"));
    lvKills->setAccessibleName(QStringLiteral("Kills"));
    lvKills->setToolTip(QStringLiteral(" Click to select a record to update  "));
    // The same table drives LoadKills and the lookups in lvKills_Click, so a column added or moved
    // there changes all three together. KillID has to stay first, because lvKills_Click takes cell
    // 0 as the identifier.
    FieldTables::setColumns(*lvKills, killColumns);
    lvKills->setFont(DataLook::arial(9, false));
    lvKills->setMinimumSize(900, 170);

    QLayout *fields = buildKillFields({.weatherLimited = false, .unitTips = false});
    lblID = makeIdLabel();
    cmdUpdate = makeButton(QStringLiteral("cmdUpdate"), QStringLiteral("&Save"));
    cmdDelete = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdClear = makeButton(QStringLiteral("cmdClear"), QStringLiteral("&Clear"));
    cmdClear->setToolTip(QStringLiteral(" Clears all fields on the form  "));
    cmdExit = makeButton(QStringLiteral("cmdExit"), QStringLiteral("e&Xit"));

    QHBoxLayout *buttons = centredButtons({cmdUpdate, cmdDelete, cmdClear, cmdExit});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(lblHeader);
    layout->addWidget(lvKills);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(lblID);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QList<QWidget *> order{lvKills};
    order << fieldTabOrder() << cmdUpdate << cmdDelete << cmdClear << cmdExit;
    chainTabOrder(order);

    connect(lvKills, &KeyedListView::rowClicked, this, &frmUpdateKill::lvKills_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmUpdateKill::cmdUpdate_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmUpdateKill::cmdDelete_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmUpdateKill::cmdClear_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmUpdateKill::cmdExit_Click);

    // Runs after every control exists: a failed LoadKills inside it can call cmdClear_Click, which
    // uses the list, the notes box and lblID.
    Form_Load();
}

void frmUpdateKill::Form_Load() {
    const bool loaded = app::guarded(QStringLiteral("ERROR: "), QStringLiteral("   "), [this] {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Update Kill Records     "));
        datBox->setDate(Clock::today());
        for (QComboBox *list : cboBox)
            list->setCurrentIndex(-1);
        // The label is hidden but still in use: its text holds the identifier of the chosen kill.
        lblID->hide();
        lblHeader->setText(QStringLiteral("SELECT  KILL  TO  UPDATE  BELOW"));
        Pointer::arrow();
    });
    // After a failed start none of the three lists is read from the store.
    if (!loaded)
        return;
    LoadKills();
    LoadHunters();
    LoadAnimals();
}

// Besides the first load this runs after an update or a delete, so that the list shows what the
// store now holds. On a load error the fields are cleared only when reportListLoadError returns
// true.
void frmUpdateKill::LoadKills() {
    app::LoadList(*lvKills, &::DataStore::GetKills, killColumns, [this](const AppError &e) {
        if (reportListLoadError(e, QStringLiteral("LoadKills Load Error ")))
            cmdClear_Click();
    });
}

void frmUpdateKill::lvKills_Click() {
    try {
        Pointer::hourglass();
        const QStringList cells = lvKills->selectedCells();
        // value(0) gives an empty string when there are no cells, and an empty lblID is what Save
        // and Delete turn away.
        lblID->setText(cells.value(0));
        // Looks a cell up by its field name in killColumns, so the lines below don't depend on
        // column positions.
        auto cell = [&](const char *field) { return FieldTables::cellOf(killColumns, cells, field); };
        selectByText(cboBox[KillList::Hunter], cell("Hunter"));
        selectByText(cboBox[KillList::Animal], cell("Animal"));
        datBox->setDate(Convert::toDate(cell("KillDate")));
        selectByText(cboBox[KillList::Weapon], cell("Weapon"));
        // Has to come before the two zero checks below, which empty boxes that this call has just
        // filled.
        FieldTables::boxesFromCells(txtBox, killBoxes, killColumns, cells);
        // A kill saved with no weight (or distance) is stored as 0 without a
        // unit; shown as 0 it would need a unit before it could be saved back.
        if (cell("Weight") == QLatin1String("0") && cell("WType").isEmpty())
            txtBox[KillBox::Weight]->clear();
        // The same rule for distance: "0" with an empty DType empties the box, while "0" with
        // "Yards" stays, as it has the unit it needs to be saved back.
        if (cell("Distance") == QLatin1String("0") && cell("DType").isEmpty())
            txtBox[KillBox::Distance]->clear();
        // A unit cell checks its box; an empty one leaves both boxes as they were.
        const QString weightUnit = cell("WType");
        // The compared words are the stored ones, so the Kilograms box answers to "Kilos". The
        // match is exact, and any other text checks neither box.
        if (weightUnit == QLatin1String("Pounds"))
            chkBox[KillUnit::Pounds]->setChecked(true);
        else if (weightUnit == QLatin1String("Kilos"))
            chkBox[KillUnit::Kilograms]->setChecked(true);
        const QString distanceUnit = cell("DType");
        if (distanceUnit == QLatin1String("Yards"))
            chkBox[KillUnit::Yards]->setChecked(true);
        else if (distanceUnit == QLatin1String("Meters"))
            chkBox[KillUnit::Meters]->setChecked(true);
        rtBox->setPlainText(cell("Notes"));
        Pointer::arrow();
    } catch (const std::exception &ex) {
        // The hourglass set at the start of the try block would otherwise stay on while the error
        // is reported.
        Pointer::arrow();
        reportRowClickError(asAppError(ex), QStringLiteral("LoadKills Click Error "));
    }
}

void frmUpdateKill::cmdUpdate_Click() {
    app::guarded(QStringLiteral("Update ERROR: "), QStringLiteral("  "), [this] {
        // Tested before the hourglass is set, so this way out has no pointer to put back, unlike
        // the failed check further down. No control is at fault, hence the nullptr.
        if (lblID->text().isEmpty()) {
            app::failValidation(QStringLiteral("No record selected. "), nullptr);
            return;
        }
        Pointer::hourglass();
        app::TrimAllTextFields(this);
        if (!ValidateKill()) {
            Pointer::arrow();
            return;
        }
        // The record keeps the identifier of the chosen row, where the Add window asks for a new
        // one. The fields are read only after trimming and checking, and a number out of range
        // throws here, before UpdateKill is reached.
        KillRecord kill = killRecord(lblID->text());
        const auto outcome =
            app::callStore([&](::DataStore &ds) { return ds.UpdateKill(kill.text, kill.numbers, kill.killDate); });
        app::afterSave(
            this, outcome,
            {.anotherQuestion = QStringLiteral("Kill record updated. Do you want to update another Kill record? "),
             .notDone = QStringLiteral("    Record was NOT updated! "),
             .onYes =
                 [this] {
                     // Clearing first drops the old choice and identifier; the reload then brings
                     // in the row as it was saved.
                     cmdClear_Click();
                     LoadKills();
                 },
             .review = [this] { ReviewOrPrint(this, ReviewVariant::UpdateKill); }});
    });
}

void frmUpdateKill::cmdDelete_Click() {
    app::guarded(QStringLiteral("Delete ERROR: "), QStringLiteral("   "), [this] {
        if (lblID->text().isEmpty()) {
            app::failValidation(QStringLiteral("No record selected. "), nullptr);
            return;
        }
        Pointer::hourglass();
        QString id = lblID->text();
        // An exception from the store goes to app::guarded and its "Delete ERROR: " text, while a
        // plain false is passed on to afterDelete along with the notDone message.
        const bool deleted = app::store().DeleteKill(id);
        // Clearing is handed over apart from the reload, so only the reload hangs on a yes;
        // cmdUpdate_Click puts both into onYes.
        app::afterDelete(
            this, deleted,
            {.anotherQuestion = QStringLiteral("Kill record deleted. Do you want to delete another Kill record? "),
             .notDone = QStringLiteral("Kill record was NOT deleted! "),
             .afterAnswer = [this] { cmdClear_Click(); },
             .onYes = [this] { LoadKills(); }});
    });
}

// Used by the button, by LoadKills after certain load errors, and by the steps that follow a save
// or a delete.
void frmUpdateKill::cmdClear_Click() {
    // The chosen kill is forgotten with the fields, so Save and Delete need a
    // new choice; the list itself keeps its rows.
    clearKillFields();
    // The notes belong to the chosen kill and go with it here, while the Add window's Clear keeps
    // them.
    rtBox->clear();
    lblID->clear();
    lvKills->clearChoice();
    Pointer::arrow();
    txtBox[KillBox::Location]->setFocus();
}

void frmUpdateKill::cmdExit_Click() {
    letEventsRun();
    close();
}
