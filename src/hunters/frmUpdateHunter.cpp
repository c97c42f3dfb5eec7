#include "hunters/frmUpdateHunter.h"

#include "app/Globals.h"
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
// The list's columns after the identifier, with the field each one shows; the
// boxes take columns 1 to 10 in this order and the notes box the last.
const char *const listedFields[] = {"FName", "LName", "Add1",   "Add2",  "City", "State",
                                    "Zip",   "Phone1", "Phone2", "Email", "Notes"};
constexpr int NotesColumn = 11;

::DataStore &store()
{
    if (!app::DataStore)
        throw AppError(ErrorNumber::ObjectMissing, QStringLiteral("Object variable or With block variable not set"));
    return *app::DataStore;
}
} // namespace

frmUpdateHunter::frmUpdateHunter(QWidget *parent)
    : HunterWindow(parent)
{
    setObjectName(QStringLiteral("frmUpdateHunter"));
    lblHeader = makeHeader(QString());

    lvHunters = new KeyedListView(this);
    lvHunters->setObjectName(QStringLiteral("lvHunters"));
    lvHunters->setAccessibleName(QStringLiteral("Hunters"));
    lvHunters->setColumns({{QStringLiteral("ID"), 800},
                           {QStringLiteral("FIRST NAME"), 2000},
                           {QStringLiteral("LAST NAME"), 2000},
                           {QStringLiteral("ADDRESS"), 2000},
                           {QStringLiteral("ADDRESS"), 1500},
                           {QStringLiteral("CITY"), 2000},
                           {QStringLiteral("STATE/PROV"), 1500},
                           {QStringLiteral("POSTAL CODE"), 1500},
                           {QStringLiteral("HOME"), 1500},
                           {QStringLiteral("CELL"), 1500},
                           {QStringLiteral("EMAIL"), 2000},
                           {QStringLiteral("NOTES"), 2500}});
    lvHunters->setFont(DataLook::arial(9, false));
    lvHunters->setMinimumSize(900, 170);

    QLayout *fields = buildHunterFields(11.25);
    lblID = makeIdLabel();
    cmdSave = makeButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdDelete = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdClear = makeButton(QStringLiteral("cmdClear"), QStringLiteral("&Clear"));
    cmdExit = makeButton(QStringLiteral("cmdExit"), QStringLiteral("e&Xit"));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdClear);
    buttons->addWidget(cmdExit);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(lblHeader);
    layout->addWidget(lvHunters);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(lblID);
    layout->setSizeConstraint(QLayout::SetFixedSize);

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

void frmUpdateHunter::Form_Load()
{
    try {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Update Hunter Records      "));
        lblID->hide();
        lblHeader->setText(QStringLiteral("UPDATE  HUNTER  RECORDS"));
        Pointer::arrow();
    } catch (const std::exception &ex) {
        Pointer::arrow();
        Dialogs::show(errorText(QStringLiteral("ERROR: "), asAppError(ex), QStringLiteral("  ")));
        return;
    }
    LoadHunters();
}

void frmUpdateHunter::LoadHunters()
{
    try {
        Pointer::hourglass();
        lvHunters->clearRows();
        {
            KeyedListView::Batch batch(*lvHunters);
            app::SharedRowSet = store().GetHunters();
            RowSet &rows = *app::SharedRowSet;
            rows.moveFirst();
            const int idColumn = fieldColumn(rows, QStringLiteral("HunterID"));
            std::array<int, std::size(listedFields)> columns{};
            for (std::size_t i = 0; i < columns.size(); ++i)
                columns[i] = fieldColumn(rows, QString::fromLatin1(listedFields[i]));
            while (!rows.eof()) {
                const QString id = fieldText(rows, idColumn);
                QStringList cells;
                cells.reserve(int(columns.size()));
                for (int column : columns)
                    cells.append(fieldText(rows, column));
                lvHunters->addRow(id, id, cells);
                rows.moveNext();
            }
        }
        app::CloseSharedRowSet();
        Pointer::arrow();
        letEventsRun();
    } catch (const std::exception &ex) {
        app::CloseSharedRowSet();
        Pointer::arrow();
        if (reportListLoadError(asAppError(ex), QStringLiteral("LoadHunters Load Error ")))
            cmdClear_Click();
    }
}

void frmUpdateHunter::lvHunters_Click()
{
    try {
        Pointer::hourglass();
        const QStringList cells = lvHunters->selectedCells();
        lblID->setText(cells.value(0));
        for (int i = 0; i < HunterBox::Count; ++i)
            txtBox[std::size_t(i)]->setText(cells.value(i + 1));
        rtBox->setPlainText(cells.value(NotesColumn));
        Pointer::arrow();
    } catch (const std::exception &ex) {
        Pointer::arrow();
        reportRowClickError(asAppError(ex), QStringLiteral("LoadHunters Click Error "));
    }
}

void frmUpdateHunter::cmdSave_Click()
{
    try {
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
        HunterFields fields = hunterArray(lblID->text());
        ::DataStore &ds = store();
        const bool updated = ds.UpdateHunter(fields);
        // Taken now: letting events run may put a fresh store into the shared slot.
        const AppError failure = ds.lastError();
        Pointer::arrow();
        if (updated) {
            const auto answer = Dialogs::show(
                QStringLiteral("Hunter record updated. Do you want to update another Hunter record? "),
                Dialogs::Yes | Dialogs::No, Dialogs::Question, QString(), Dialogs::No);
            letEventsRun();
            if (answer == Dialogs::Yes) {
                cmdClear_Click();
                LoadHunters();
                ReviewOrPrint(this, ReviewVariant::UpdateHunter);
            } else {
                ReviewOrPrint(this, ReviewVariant::UpdateHunter);
                close();
            }
        } else {
            letEventsRun();
            Dialogs::show(errorText(QStringLiteral("ERROR: "), failure, QStringLiteral("  ")) +
                              QStringLiteral("    Hunter Record was NOT updated! "),
                          Dialogs::Ok, Dialogs::Critical);
        }
    } catch (const std::exception &ex) {
        Pointer::arrow();
        Dialogs::show(errorText(QStringLiteral("Save ERROR: "), asAppError(ex), QStringLiteral("   ")));
    }
}

void frmUpdateHunter::cmdDelete_Click()
{
    try {
        Pointer::hourglass();
        if (lblID->text().isEmpty()) {
            Pointer::arrow();
            Dialogs::show(QStringLiteral("Please select a Hunter record to delete"), Dialogs::Ok, Dialogs::Warning);
            return;
        }
        QString id = lblID->text();
        const bool deleted = store().DeleteHunter(id);
        Pointer::arrow();
        if (deleted) {
            const auto answer = Dialogs::show(
                QStringLiteral("Hunter record deleted. Do you want to delete another Hunter record? "),
                Dialogs::Yes | Dialogs::No, Dialogs::Question, QString(), Dialogs::No);
            cmdClear_Click();
            if (answer == Dialogs::Yes) {
                LoadHunters();
                letEventsRun();
            } else {
                close();
            }
        } else {
            Dialogs::show(QStringLiteral("Hunter record was NOT deleted! "), Dialogs::Ok, Dialogs::Warning);
        }
    } catch (const std::exception &ex) {
        Pointer::arrow();
        Dialogs::show(errorText(QStringLiteral("Delete ERROR: "), asAppError(ex), QStringLiteral("   ")));
    }
}

void frmUpdateHunter::cmdClear_Click()
{
    // lblID and the list's choice stay: Save and Delete still act on the last chosen hunter.
    clearBoxes();
    try {
        rtBox->clear();
    } catch (...) {
    }
    txtBox[HunterBox::FirstName]->setFocus();
}

void frmUpdateHunter::cmdExit_Click()
{
    letEventsRun();
    close();
}
