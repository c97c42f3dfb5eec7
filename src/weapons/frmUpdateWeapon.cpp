#include "weapons/frmUpdateWeapon.h"

#include "app/Globals.h"
#include "app/ListLoad.h"
#include "app/RecordFlow.h"
#include "platform/Clock.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/KeyedListView.h"
#include "platform/LimitedTextEdit.h"
#include "platform/Pointer.h"
#include "reports/ReviewOrPrint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const ListColumn weaponColumns[] = {
    {"ID #", 1000, "WeaponID"},
    {"WEAPON TYPE", 2000, "WeaponType"},
    {"MANUFACTURER", 2000, "Manufacturer"},
    {"MODEL", 1500, "Model"},
    {"CAL / GAUGE", 1500, "CalGauge"},
    {"SERIAL", 1500, "SN"},
    {"LENGTH", 1000, "DrawLength"},
    {"WEIGHT", 1000, "DrawWeight"},
    {"ARROW", 1500, "Arrow"},
    {"COST", 1200, "Cost", Qt::AlignRight, CellFormat::Money},
    {"VALUE", 1200, "ValueNow", Qt::AlignRight, CellFormat::Money},
    {"ACCQUIRED", 1500, "DateAccquired", Qt::AlignLeft, CellFormat::ShortDate},
    {"NOTES", 2500, "Notes"},
};

const QString selectFirst = QStringLiteral("Please select a record to update. ");
} // namespace

frmUpdateWeapon::frmUpdateWeapon(QWidget *parent) : WeaponWindow(parent) {
    setObjectName(QStringLiteral("frmUpdateWeapon"));
    lblHeader = makeHeader(QString());

    lvWeapons = new KeyedListView(this);
    lvWeapons->setObjectName(QStringLiteral("lvWeapons"));
    lvWeapons->setAccessibleName(QStringLiteral("Weapons"));
    FieldTables::setColumns(*lvWeapons, weaponColumns);
    lvWeapons->setFont(DataLook::arial(9, false));
    lvWeapons->setMinimumSize(900, 150);

    QLayout *fields = buildWeaponFields(9.75);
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
    layout->addWidget(lvWeapons);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(lblID);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QList<QWidget *> order{lvWeapons};
    order << fieldTabOrder() << cmdSave << cmdDelete << cmdClear << cmdExit;
    chainTabOrder(order);

    connect(lvWeapons, &KeyedListView::rowClicked, this, &frmUpdateWeapon::lvWeapons_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmUpdateWeapon::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmUpdateWeapon::cmdDelete_Click);
    connect(cmdClear, &QPushButton::clicked, this, &WeaponWindow::cmdClear_Click);
    connect(cmdExit, &QPushButton::clicked, this, &WeaponWindow::cmdExit_Click);

    Form_Load();
}

void frmUpdateWeapon::Form_Load() {
    const bool loaded = app::guarded(QStringLiteral("ERROR: "), QStringLiteral("  "), [this] {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Update Weapon Records     "));
        lblHeader->setText(QStringLiteral("UPDATE  WEAPON  RECORDS"));
        lblID->hide();
        datBox->setDate(Clock::today());
        Pointer::arrow();
    });
    if (loaded)
        LoadWeapons();
}

void frmUpdateWeapon::LoadWeapons() {
    app::LoadList(*lvWeapons, &::DataStore::GetWeapons, weaponColumns, [this](const AppError &e) {
        if (reportListLoadError(e, QStringLiteral("LoadWeapons Load Error ")))
            cmdClear_Click();
    });
}

void frmUpdateWeapon::lvWeapons_Click() {
    try {
        Pointer::hourglass();
        const QStringList cells = lvWeapons->selectedCells();
        lblID->setText(cells.value(0));
        // A type that is not one of the ten is refused: the previous choice stays.
        const int type = cboBox->findText(FieldTables::cellOf(weaponColumns, cells, "WeaponType"));
        if (type >= 0)
            cboBox->setCurrentIndex(type);
        FieldTables::boxesFromCells(txtBox, weaponBoxes, weaponColumns, cells);
        datBox->setDate(Convert::toDate(FieldTables::cellOf(weaponColumns, cells, "DateAccquired")));
        rtBox->setPlainText(FieldTables::cellOf(weaponColumns, cells, "Notes"));
        Pointer::arrow();
    } catch (const std::exception &ex) {
        Pointer::arrow();
        reportRowClickError(asAppError(ex), QStringLiteral("LoadWeapons Click Error "));
    }
}

void frmUpdateWeapon::cmdSave_Click() {
    app::guarded(QStringLiteral("Save ERROR: "), QStringLiteral("   "), [this] {
        if (lblID->text().isEmpty()) {
            Dialogs::show(selectFirst, Dialogs::Ok, Dialogs::Information);
            return;
        }
        Pointer::hourglass();
        app::TrimAllTextFields(this);
        if (!ValidateWeapon()) {
            Pointer::arrow();
            return;
        }
        WeaponRecord r = weaponRecord(lblID->text());
        const auto outcome =
            app::callStore([&](::DataStore &ds) { return ds.UpdateWeapon(r.text, r.acquired, r.numbers); });
        app::afterSave(this, outcome,
                       {.anotherQuestion =
                            QStringLiteral("New Wepon record updated. Do you want to update another Weapon record? "),
                        .notDone = QStringLiteral("    Weapon Record was NOT updated! "),
                        .onYes =
                            [this] {
                                LoadWeapons();
                                cmdClear_Click();
                            },
                        .review = [this] { ReviewOrPrint(this, ReviewVariant::UpdateWeapon); }});
    });
}

void frmUpdateWeapon::cmdDelete_Click() {
    app::guarded(QStringLiteral("Delete ERROR: "), QStringLiteral("   "), [this] {
        if (lblID->text().isEmpty()) {
            Dialogs::show(selectFirst, Dialogs::Ok, Dialogs::Information);
            return;
        }
        Pointer::hourglass();
        QString id = lblID->text();
        const bool deleted = app::store().DeleteWeapon(id);
        app::afterDelete(
            this, deleted,
            {.anotherQuestion = QStringLiteral("Weapon record deleted. Do you want to delete another Weapon record? "),
             .notDone = QStringLiteral("Weapon record was NOT deleted! "),
             .afterAnswer = [this] { cmdClear_Click(); },
             .onYes = [this] { LoadWeapons(); }});
    });
}
