/*
 * Sets up the window for entering a new kill and handles its Save, Clear and Exit buttons. The
 * constructor places the shared KillWindow fields, connects the buttons and then runs Form_Load,
 * which sets the starting values and fills the hunter and animal lists. A save trims, checks,
 * builds the record, stores it and asks what comes next, all inside one app::guarded call.
 */
#include "kills/frmAddKill.h"

#include "app/ChildWindows.h"
#include "app/Globals.h"
#include "app/NewRecordID.h"
#include "app/RecordFlow.h"
#include "platform/Clock.h"
#include "platform/Pointer.h"
#include "reports/ReviewOrPrint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAddKill::frmAddKill(QWidget *parent) : KillWindow(parent) {
    setObjectName(QStringLiteral("frmAddKill"));
    setProperty(app::frameButtonsProperty, 0);
    lblHeader = makeHeader(QString());
    QLayout *fields = buildKillFields({.weatherLimited = true, .unitTips = true});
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QList<QWidget *> order = fieldTabOrder();
    order << cmdSave << cmdClear << cmdExit;
    chainTabOrder(order);

    connect(cmdSave, &QPushButton::clicked, this, &frmAddKill::cmdSave_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmAddKill::cmdClear_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmAddKill::cmdExit_Click);

    // Comes last because it uses datBox, cboBox and lblHeader, which are null until the steps
    // above have made them.
    Form_Load();
}

void frmAddKill::Form_Load() {
    const bool loaded = app::guarded(QStringLiteral("AddKill Form Load Error: "), QStringLiteral("  "), [this] {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Add Kill Records     "));
        datBox->setDate(Clock::today());
        for (QComboBox *list : cboBox)
            list->setCurrentIndex(-1);
        lblHeader->setText(QStringLiteral("ADD  NEW  KILL  RECORD"));
        Pointer::arrow();
    });
    if (!loaded)
        return;
    LoadHunters();
    LoadAnimals();
}

void frmAddKill::cmdSave_Click() {
    app::guarded(QStringLiteral("Save ERROR: "), QStringLiteral("  "), [this] {
        Pointer::hourglass();
        // Trimming comes before the checks, so ValidateKill and killRecord both work on the
        // trimmed texts.
        app::TrimAllTextFields(this);
        if (!ValidateKill()) {
            Pointer::arrow();
            return;
        }
        // The identifier is fetched only once the checks have passed, so a refused entry asks for
        // none. A number such as 70000 makes killRecord throw, which skips AddKill and ends in
        // app::guarded.
        KillRecord kill = killRecord(app::NewRecordID(QStringLiteral("K-"), &::DataStore::GetNewKillID));
        const auto outcome =
            app::callStore([&](::DataStore &ds) { return ds.AddKill(kill.text, kill.numbers, kill.killDate); });
        app::afterSave(
            this, outcome,
            {.anotherQuestion = QStringLiteral("Kill record saved. Do you want to add another Kill record? "),
             .notDone = QStringLiteral("    Record was NOT updated! "),
             .onYes = [this] { cmdClear_Click(); },
             .review = [this] { ReviewOrPrint(this, ReviewVariant::AddKill); }});
    });
}

// Also runs as onYes after a save, when cmdSave_Click has set the hourglass; hence the arrow here.
void frmAddKill::cmdClear_Click() {
    // The notes stay, so the next kill of the same outing can keep them.
    clearKillFields();
    Pointer::arrow();
    txtBox[KillBox::Location]->setFocus();
}

void frmAddKill::cmdExit_Click() {
    letEventsRun();
    close();
}
