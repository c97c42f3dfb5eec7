/*
 * Shows a window in which a new hunter is typed in and stored. The constructor builds the controls
 * and connects the buttons, then Form_Load sets the titles. Save checks the boxes, obtains a new
 * identifier, hands the field array to the store and passes the outcome to afterSave; the Yes
 * answer there leads back to cmdClear_Click for the next hunter.
 */
#include "hunters/frmAddHunter.h"

#include "app/Globals.h"
#include "app/NewRecordID.h"
#include "app/RecordFlow.h"
#include "platform/LimitedTextEdit.h"
#include "reports/ReviewOrPrint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAddHunter::frmAddHunter(QWidget *parent) : HunterWindow(parent) {
    setObjectName(QStringLiteral("frmAddHunter"));
    lblHeader = makeHeader(QString());
    // Fills txtBox and rtBox, which start as null pointers, so it has to come before fieldTabOrder
    // and before a button can reach them.
    QLayout *fields = buildHunterFields(9.75);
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

    connect(cmdSave, &QPushButton::clicked, this, &frmAddHunter::cmdSave_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmAddHunter::cmdClear_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmAddHunter::cmdExit_Click);

    // Comes last because it writes to lblHeader, which was made with an empty text above.
    Form_Load();
}

void frmAddHunter::Form_Load() {
    app::guarded(QStringLiteral("Form Load ERROR: "), QStringLiteral("  "), [this] {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Add Hunter Records      "));
        lblHeader->setText(QStringLiteral("ADD  HUNTER  RECORDS"));
        Pointer::arrow();
    });
}

void frmAddHunter::cmdSave_Click() {
    app::guarded(QStringLiteral("Save ERROR: "), QStringLiteral("   "), [this] {
        Pointer::hourglass();
        // Trimming comes before the check, so the check and the field array both work on the boxes
        // as it leaves them.
        app::TrimAllTextFields(this);
        if (!CheckHunterFields()) {
            Pointer::arrow();
            return;
        }
        // The identifier is requested only after the check has passed, so an entry refused for an
        // empty box never asks the store for one.
        HunterFields fields = hunterArray(app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID));
        const auto outcome = app::callStore([&](::DataStore &ds) { return ds.AddHunter(fields); });
        app::afterSave(
            this, outcome,
            {.anotherQuestion = QStringLiteral("New Hunter record saved. Do you want to add another Hunter record? "),
             .notDone = QStringLiteral("    Hunter Record was NOT saved! "),
             .onYes = [this] { cmdClear_Click(); },
             .review = [this] { ReviewOrPrint(this, ReviewVariant::AddHunter); }});
    });
}

void frmAddHunter::cmdClear_Click() {
    // The notes box keeps its text, so the same notes can go with the next hunter.
    FieldTables::clearBoxes(txtBox);
    txtBox[HunterBox::FirstName]->setFocus();
}

void frmAddHunter::cmdExit_Click() {
    letEventsRun();
    close();
}
