#include "weapons/frmAddWeapon.h"

#include "app/Globals.h"
#include "app/NewRecordID.h"
#include "app/RecordFlow.h"
#include "platform/Clock.h"
#include "reports/ReviewOrPrint.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmAddWeapon::frmAddWeapon(QWidget *parent) : WeaponWindow(parent) {
    setObjectName(QStringLiteral("frmAddWeapon"));
    lblHeader = makeHeader(QString());
    QLayout *fields = buildWeaponFields(9.75);
    cmdSave = makeButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdClear = makeButton(QStringLiteral("cmdClear"), QStringLiteral("&Clear"));
    cmdExit = makeButton(QStringLiteral("cmdExit"), QStringLiteral("e&Xit"));

    QHBoxLayout *buttons = centredButtons({cmdSave, cmdClear, cmdExit});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(lblHeader);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // A fixed single border: the window keeps the size of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QList<QWidget *> order = fieldTabOrder();
    order << cmdSave << cmdClear << cmdExit;
    chainTabOrder(order);

    connect(cmdSave, &QPushButton::clicked, this, &frmAddWeapon::cmdSave_Click);
    connect(cmdClear, &QPushButton::clicked, this, &WeaponWindow::cmdClear_Click);
    connect(cmdExit, &QPushButton::clicked, this, &WeaponWindow::cmdExit_Click);

    Form_Load();
}

void frmAddWeapon::Form_Load() {
    app::guarded(QStringLiteral("ERROR: "), QStringLiteral("  "), [this] {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Add Weapon Records      "));
        lblHeader->setText(QStringLiteral("ADD  NEW  WEAPON  RECORDS"));
        datBox->setDate(Clock::today());
        Pointer::arrow();
    });
}

void frmAddWeapon::cmdSave_Click() {
    app::guarded(QStringLiteral("ERROR: "), QStringLiteral("   "), [this] {
        Pointer::hourglass();
        app::TrimAllTextFields(this);
        if (!ValidateWeapon()) {
            Pointer::arrow();
            return;
        }
        WeaponRecord r = weaponRecord(app::NewRecordID(QStringLiteral("W-"), &::DataStore::GetNewWeaponID));
        const auto outcome =
            app::callStore([&](::DataStore &ds) { return ds.AddWeapon(r.text, r.acquired, r.numbers); });
        app::afterSave(
            this, outcome,
            {.anotherQuestion = QStringLiteral("New Wepon record saved. Do you want to add another Weapon record? "),
             .notDone = QStringLiteral("    Weapon Record was NOT saved! "),
             .onYes = [this] { cmdClear_Click(); },
             .review = [this] { ReviewOrPrint(this, ReviewVariant::AddWeapon); }});
    });
}
