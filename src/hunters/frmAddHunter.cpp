#include "hunters/frmAddHunter.h"

#include "app/Globals.h"
#include "app/NewRecordID.h"
#include "platform/Dialogs.h"
#include "platform/LimitedTextEdit.h"
#include "platform/Pointer.h"
#include "reports/ReviewOrPrint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAddHunter::frmAddHunter(QWidget *parent)
    : HunterWindow(parent)
{
    setObjectName(QStringLiteral("frmAddHunter"));
    lblHeader = makeHeader(QString());
    QLayout *fields = buildHunterFields(9.75);
    cmdSave = makeButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdClear = makeButton(QStringLiteral("cmdClear"), QStringLiteral("&Clear"));
    cmdExit = makeButton(QStringLiteral("cmdExit"), QStringLiteral("e&Xit"));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClear);
    buttons->addWidget(cmdExit);
    buttons->addStretch(1);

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

    Form_Load();
}

void frmAddHunter::Form_Load()
{
    try {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Add Hunter Records      "));
        lblHeader->setText(QStringLiteral("ADD  HUNTER  RECORDS"));
        Pointer::arrow();
    } catch (const std::exception &ex) {
        Pointer::arrow();
        Dialogs::show(errorText(QStringLiteral("Form Load ERROR: "), asAppError(ex), QStringLiteral("  ")));
    }
}

void frmAddHunter::cmdSave_Click()
{
    try {
        Pointer::hourglass();
        app::TrimAllTextFields(this);
        if (!CheckHunterFields()) {
            Pointer::arrow();
            return;
        }
        HunterFields fields = hunterArray(app::NewRecordID(QStringLiteral("H-"), &::DataStore::GetNewHunterID));
        if (!app::DataStore)
            throw AppError(ErrorNumber::ObjectMissing, QStringLiteral("Object variable or With block variable not set"));
        const bool saved = app::DataStore->AddHunter(fields);
        // Taken now: letting events run may put a fresh store into the shared slot.
        const AppError failure = app::DataStore->lastError();
        Pointer::arrow();
        if (saved) {
            const auto answer = Dialogs::show(
                QStringLiteral("New Hunter record saved. Do you want to add another Hunter record? "),
                Dialogs::Yes | Dialogs::No, Dialogs::Question, QString(), Dialogs::No);
            letEventsRun();
            if (answer == Dialogs::Yes) {
                cmdClear_Click();
                ReviewOrPrint(this, ReviewVariant::AddHunter);
            } else {
                ReviewOrPrint(this, ReviewVariant::AddHunter);
                close();
            }
        } else {
            letEventsRun();
            Dialogs::show(errorText(QStringLiteral("ERROR: "), failure, QStringLiteral("  ")) +
                              QStringLiteral("    Hunter Record was NOT saved! "),
                          Dialogs::Ok, Dialogs::Critical);
        }
    } catch (const std::exception &ex) {
        Pointer::arrow();
        Dialogs::show(errorText(QStringLiteral("Save ERROR: "), asAppError(ex), QStringLiteral("   ")));
    }
}

void frmAddHunter::cmdClear_Click()
{
    // The notes box keeps its text, so the same notes can go with the next hunter.
    clearBoxes();
    txtBox[HunterBox::FirstName]->setFocus();
}

void frmAddHunter::cmdExit_Click()
{
    letEventsRun();
    close();
}
