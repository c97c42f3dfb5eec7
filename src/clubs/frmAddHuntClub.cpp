/*
 * Adds a hunt club using the fields and checks inherited from ClubWindow. The constructor builds
 * and connects everything and then runs Form_Load, which sets the title, the heading and today's
 * dates. Save trims the text, validates it, reads the record, obtains a new "C-" identifier and
 * passes the record to the store; app::afterSave receives the outcome and the texts to show.
 * Answering yes to its question clears the fields for the next club.
 */
#include "clubs/frmAddHuntClub.h"

#include "app/ChildWindows.h"
#include "app/Globals.h"
#include "app/NewRecordID.h"
#include "app/RecordFlow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAddHuntClub::frmAddHuntClub(QWidget *parent) : ClubWindow(parent) {
    setObjectName(QStringLiteral("frmAddHuntClub"));
    setProperty(app::frameButtonsProperty, int(Qt::WindowMinimizeButtonHint));
    // Left empty here; Form_Load supplies the heading.
    lblHeader = makeHeader(QString());
    QLayout *fields = buildClubFields(9.75);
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

    // The buttons follow the fields, so Tab goes from the notes to Save.
    QList<QWidget *> order = fieldTabOrder();
    order << cmdSave << cmdClear << cmdExit;
    chainTabOrder(order);

    connect(cmdSave, &QPushButton::clicked, this, &frmAddHuntClub::cmdSave_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmAddHuntClub::cmdClear_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmAddHuntClub::cmdExit_Click);

    // Comes last because Form_Load uses the header label and the date pickers made above.
    Form_Load();
}

void frmAddHuntClub::Form_Load() {
    app::guarded(QStringLiteral("Form Load ERROR: "), QStringLiteral("  "), [this] {
        app::NewDataStore();
        Pointer::hourglass();
        applyLook(QStringLiteral("Add Hunt Club Records      "));
        lblHeader->setText(QStringLiteral("ADD  HUNT  CLUB  RECORD"));
        setDatesToToday();
        Pointer::arrow();
    });
}

void frmAddHuntClub::cmdSave_Click() {
    app::guarded(QStringLiteral("ERROR: "), QStringLiteral("   "), [this] {
        Pointer::hourglass();
        // Must come before ValidateClub, which tests for empty text and would accept a box of
        // spaces.
        app::TrimAllTextFields(this);
        // Returns from the lambda before an identifier is requested; ValidateClub has already told
        // the user what is wrong.
        if (!ValidateClub())
            return;
        ClubRecord club = clubRecord();
        // Made last, once every other field has been read.
        club.text[ClubPos::ClubID] = app::NewRecordID(QStringLiteral("C-"), &::DataStore::GetNewClubID);
        const auto outcome =
            app::callStore([&](::DataStore &ds) { return ds.AddClub(club.text, club.dates, club.dues); });
        app::afterSave(this, outcome,
                       {.anotherQuestion =
                            QStringLiteral("New Hunt Club record saved. Do you want to add another Hunt Club record? "),
                        .notDone = QStringLiteral("    Hunt Club Record was NOT saved! "),
                        .onYes = [this] { cmdClear_Click(); },
                        .review = {}});
    });
}

void frmAddHuntClub::cmdClear_Click() {
    // This window does not override forgetChosenClub, so clearing resets the fields and nothing
    // else.
    clearClubFields();
}

void frmAddHuntClub::cmdExit_Click() {
    letEventsRun();
    close();
}
