/*
 * Provides the hunter fields for a window that derives from it: ten text boxes in one column with
 * the notes beside them. buildHunterFields has to run first, because the other methods use the
 * boxes it creates. Before a save, CheckHunterFields looks for missing entries, and hunterArray
 * then gathers the boxes, the notes and the identifier given by the caller into the array for the
 * store. The HunterBox indexes link the specs, boxes, captions and grid rows, so their order must
 * agree.
 */
#include "hunters/HunterWindow.h"

#include "app/RecordFlow.h"
#include "platform/LimitedTextEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Captions with access keys that clash neither with each other, nor with the
// buttons (S, D, C, X), nor with the main window's menus (F, U, R, O, W, H);
// the second address line has no letter left.
const std::array<BoxSpec, HunterBox::Count> hunterBoxes = {{
    {.caption = "F&irst Name", .maxLength = 35, .field = "FName", .position = HunterPos::FName},
    {.caption = "&Last Name", .maxLength = 35, .field = "LName", .position = HunterPos::LName},
    {.caption = "&Address", .maxLength = 35, .field = "Add1", .position = HunterPos::Add1},
    {.caption = "Address", .maxLength = 35, .field = "Add2", .position = HunterPos::Add2},
    {.caption = "Cit&y", .maxLength = 35, .field = "City", .position = HunterPos::City},
    {.caption = "State / Pro&vince",
     .maxLength = 10,
     .field = "State",
     .position = HunterPos::State,
     .textCase = TextCase::Upper,
     .alignment = Qt::AlignCenter},
    {.caption = "&Postal Code",
     .maxLength = 10,
     .field = "Zip",
     .position = HunterPos::Zip,
     .textCase = TextCase::Upper},
    {.caption = "Ho&me Phone", .maxLength = 35, .field = "Phone1", .position = HunterPos::Phone1},
    {.caption = "Cell Pho&ne", .maxLength = 35, .field = "Phone2", .position = HunterPos::Phone2},
    {.caption = "&Email Address",
     .maxLength = 35,
     .field = "Email",
     .position = HunterPos::Email,
     .textCase = TextCase::Lower},
}};

HunterWindow::HunterWindow(QWidget *parent) : DataWindow(parent) {}

QLayout *HunterWindow::buildHunterFields(qreal textPoints) {
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Full width is 22 capital Ms; boxes limited to 10 characters get two fifths of it. With an M
    // 10 pixels wide that is 220, and 88 for State and Postal Code.
    const int wide = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22;
    // Fills txtBox as well as returning the captions, so it has to come before the loop that
    // places the boxes.
    const QList<QLabel *> labels = makeTextBoxes(txtBox, hunterBoxes, textPoints);
    for (int i = 0; i < HunterBox::Count; ++i) {
        QLineEdit *box = txtBox[std::size_t(i)];
        box->setFixedWidth(hunterBoxes[std::size_t(i)].maxLength <= 10 ? wide * 2 / 5 : wide);
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(box, i, 1, Qt::AlignLeft);
    }
    // Both address lines bear the caption "Address"; a reader tells them apart.
    txtBox[HunterBox::Address2]->setAccessibleName(QStringLiteral("Address, second line"));

    rtBox = new LimitedTextEdit(this);
    rtBox->setObjectName(QStringLiteral("rtBox"));
    rtBox->setMaxLength(255);
    rtBox->setToolTip(QStringLiteral(" Notes limited to 250 characters max!  "));
    rtBox->setFont(DataLook::arial(textPoints));
    rtBox->setMinimumWidth(wide);
    Label1 = makeSectionLabel(QStringLiteral("Label1"), QStringLiteral("NO&TES"), rtBox);

    auto *notes = new QVBoxLayout;
    notes->setSpacing(4);
    notes->addWidget(Label1);
    // The stretch gives the notes box the height left under its heading.
    notes->addWidget(rtBox, 1);

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addLayout(grid);
    // Extra width goes to the notes, as the text boxes have a fixed width. The returned row has no
    // parent until the caller adds it to a layout.
    row->addLayout(notes, 1);
    return row;
}

bool HunterWindow::CheckHunterFields() {
    struct Required {
        int box;
        const char *message;
    };
    // Tested in screen order, stopping at the first empty box, so one message appears at a time.
    static constexpr Required required[] = {
        {HunterBox::FirstName, "Please enter the first name of this Hunter. "},
        {HunterBox::LastName, "Please enter the last name of this Hunter. "},
        {HunterBox::Address1, "Please enter the address of this Hunter. "},
        {HunterBox::City, "Please enter the city name of this Hunter. "},
        {HunterBox::State, "Please enter the state or province name of this Hunter. "},
    };
    for (const Required &r : required) {
        QLineEdit *box = txtBox[std::size_t(r.box)];
        // Only empty text fails, so spaces alone would pass unless the caller trims the fields
        // first.
        if (box->text().isEmpty())
            return app::failValidation(QString::fromLatin1(r.message), box);
    }
    return true;
}

// Does no checking of its own; with both name boxes empty the joined name would be a single space,
// so CheckHunterFields belongs before it.
HunterFields HunterWindow::hunterArray(const QString &hunterId) const {
    HunterFields f;
    f[HunterPos::HunterID] = hunterId;
    // Copies the ten boxes to the positions named in hunterBoxes. The identifier, the joined name
    // and the notes have no entry there and are set separately.
    FieldTables::boxesToArray(f, txtBox, hunterBoxes);
    f[HunterPos::Hunter] =
        txtBox[HunterBox::FirstName]->text() + QLatin1Char(' ') + txtBox[HunterBox::LastName]->text();
    f[HunterPos::Notes] = rtBox->toPlainText();
    return f;
}

QList<QWidget *> HunterWindow::fieldTabOrder() const {
    // The boxes are stored from top to bottom, so their array order is already the tab order; the
    // notes on the right come last.
    QList<QWidget *> order(txtBox.begin(), txtBox.end());
    order.append(rtBox);
    return order;
}
