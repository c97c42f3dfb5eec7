/*
 * Holds the fields that describe one kill and moves their values between the controls and a
 * KillRecord. buildKillFields() makes the controls and must run before the other methods, which
 * use them without a check; the constructor makes none. LoadHunters() and LoadAnimals() then fill
 * two lists from the store, ValidateKill() checks what was entered, and killRecord() collects it
 * without checking again. The control arrays are the shared state, indexed by the KillList,
 * KillBox and KillUnit constants. Unit boxes work in pairs through unitToggled(), whether a click
 * or code changes them.
 */
#include "kills/KillWindow.h"

#include "app/Globals.h"
#include "app/RecordFlow.h"
#include "app/WeaponTypes.h"
#include "platform/Clock.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/LanguageOrder.h"
#include "platform/LimitedTextEdit.h"
#include "platform/Pointer.h"
#include "store/RowSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

// Access keys: none shared with the buttons (S, D, C, X) or the main window's
// menus (F, U, R, O, W, H), which win in a child window. That leaves too few
// letters for every control; the rest are a Tab away from a neighbour.
const std::array<BoxSpec, KillBox::Count> killBoxes = {{
    {.caption = "&Location",
     .maxLength = 50,
     .field = "Location",
     .position = KillPos::Location,
     .toolTip = " Area, hunting club, state/province, etc."},
    {.caption = "Wea&ther Conditions", .maxLength = 50, .field = "Weather", .position = KillPos::Weather},
    {.caption = "Cal / Gauge / Type", .maxLength = 35, .field = "CalGauge", .position = KillPos::CalGauge},
    {.caption = "&Bullet / Shot / Arrow", .maxLength = 35, .field = "Bullet", .position = KillPos::Bullet},
    {.caption = "Weight of Ani&mal", .maxLength = 7, .field = "Weight", .alignment = Qt::AlignCenter},
    {.caption = "Rack Si&ze (Points)", .maxLength = 5, .field = "Rack", .alignment = Qt::AlignCenter},
    {.caption = "B && C Points",
     .maxLength = 7,
     .field = "BCPoints",
     .position = KillPos::BCPoints,
     .alignment = Qt::AlignCenter},
    {.caption = "D&istance of Shot", .maxLength = 6, .field = "Distance", .alignment = Qt::AlignCenter},
    {.caption = "Number Killed", .maxLength = 5, .field = "Qty", .alignment = Qt::AlignCenter},
    {.caption = "GPS Coordinates", .maxLength = 50, .field = "GPS", .position = KillPos::GPS},
}};

namespace {

// Indexed by KillUnit, so the order must follow its constants. The two boxes of a pair stand next
// to each other, which the layout below counts on.
const char *const unitCaptions[KillUnit::Count] = {"&Pounds", "Kilograms", "&Yards", "Meters"};

// Both text roles are set, so that the colour holds whichever of the two the style draws the
// caption with.
void paintText(QWidget *w, const QColor &colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::ButtonText, colour);
    w->setPalette(pal);
}

// The names of one field of a store read, from the first row to the end; a
// failure ends the reading and keeps what was read so far.
template <class Read> QStringList readNames(Read read, const QString &field) {
    QStringList names;
    app::passOver([&] {
        // The rows go through the application's shared row set, so a caller cannot count on one it
        // left there before. The names are collected outside the guarded block, which is why those
        // read before a failure are kept.
        app::SharedRowSet = read(app::store());
        RowSet &rows = *app::SharedRowSet;
        rows.moveFirst();
        const int column = DataWindow::fieldColumn(rows, field);
        while (!rows.eof()) {
            names.append(DataWindow::fieldText(rows, column));
            rows.moveNext();
        }
    });
    // Closing comes after the guarded block and not inside it, so that a read that broke off half
    // way is closed as well.
    app::CloseSharedRowSet();
    return names;
}

// The unit word of a present number: the first checked box of its pair.
QString unitWord(const QCheckBox *first, const char *firstWord, const QCheckBox *second, const char *secondWord) {
    if (first->isChecked())
        return QString::fromLatin1(firstWord);
    if (second->isChecked())
        return QString::fromLatin1(secondWord);
    return QString();
}

} // namespace

KillWindow::KillWindow(QWidget *parent) : DataWindow(parent) {}

// Makes each control as a child of this window and returns the layout for the caller to install.
// It is meant to run once: a second call would point the arrays at new controls and leave the old
// ones in the window.
QLayout *KillWindow::buildKillFields(const FieldRules &rules) {
    const qreal entryPoints = 11.25, labelPoints = 12;
    // Widths are counted in capital Ms of the window's font, so they grow with it.
    const int unit = fontMetrics().horizontalAdvance(QLatin1Char('M'));

    const char *const listNames[KillList::Count] = {"Hunter's &Name", "&Game Animal", "We&apon Used"};
    std::array<QLabel *, KillList::Count> listLabels{};
    for (int i = 0; i < KillList::Count; ++i) {
        auto *list = new QComboBox(this);
        list->setObjectName(DataLook::arrayName(QStringLiteral("cboBox"), i));
        list->setEditable(false);
        list->setFont(DataLook::arial(entryPoints));
        list->setMinimumWidth(unit * 18);
        cboBox[std::size_t(i)] = list;
        listLabels[std::size_t(i)] = makeFieldLabel(QString::fromLatin1(listNames[i]), list, labelPoints);
    }
    // The weapons come from the program's own list and are ready at once; the hunters and animals
    // wait for their load methods.
    cboBox[KillList::Weapon]->addItems(WeaponTypes::all());

    datBox = new QDateEdit(this);
    datBox->setObjectName(QStringLiteral("datBox"));
    datBox->setCalendarPopup(true);
    datBox->setDisplayFormat(Convert::shortDateFormat());
    datBox->setFont(DataLook::arial(entryPoints));
    QLabel *dateLabel = makeFieldLabel(QStringLiteral("Date of &Kill"), datBox, labelPoints);

    const QList<QLabel *> labels = makeTextBoxes(txtBox, killBoxes, entryPoints, labelPoints);
    // The width follows the length limit in the table: a limit of 7, as for the weight, gives 5
    // units, 35 gives 16, and 50 gives 20.
    for (int i = 0; i < KillBox::Count; ++i) {
        const int limit = killBoxes[std::size_t(i)].maxLength;
        txtBox[std::size_t(i)]->setFixedWidth(limit <= 7 ? unit * 5 : limit <= 35 ? unit * 16 : unit * 20);
    }
    // 32767 is the limit a QLineEdit has by default. Only the length changes here; the box keeps
    // the width worked out from the table's 50.
    if (!rules.weatherLimited)
        txtBox[KillBox::Weather]->setMaxLength(32767);
    if (rules.unitTips) {
        const QString weight = QStringLiteral(" Weight of the animal killed ");
        const QString points = QStringLiteral(" Boone & Crockett points ");
        txtBox[KillBox::Weight]->setToolTip(weight);
        labels[KillBox::Weight]->setToolTip(weight);
        txtBox[KillBox::BCPoints]->setToolTip(points);
        labels[KillBox::BCPoints]->setToolTip(points);
        txtBox[KillBox::Distance]->setToolTip(QStringLiteral(" Distance of the shot that made the kill  "));
        labels[KillBox::Distance]->setToolTip(QStringLiteral(" Distance of the shot  "));
    }

    for (int i = 0; i < KillUnit::Count; ++i) {
        auto *box = new QCheckBox(QString::fromLatin1(unitCaptions[i]), this);
        box->setObjectName(DataLook::arrayName(QStringLiteral("chkBox"), i));
        box->setFont(DataLook::arial(entryPoints));
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, Qt::white);
        box->setPalette(pal);
        // A button fills with its Button colour unless told otherwise.
        box->setBackgroundRole(QPalette::Window);
        box->setAutoFillBackground(true);
        paintText(box, DataLook::darkBlue());
        chkBox[std::size_t(i)] = box;
        // The index is captured by value because the loop variable is gone when the signal
        // arrives. The signal also fires when code changes a box, so setChecked() keeps colours
        // and pairs right without further calls.
        connect(box, &QCheckBox::toggled, this, [this, i](bool checked) { unitToggled(i, checked); });
    }
    // Each pair is announced with the box it measures.
    chkBox[KillUnit::Pounds]->setAccessibleName(QStringLiteral("Weight in pounds"));
    chkBox[KillUnit::Kilograms]->setAccessibleName(QStringLiteral("Weight in kilograms"));
    chkBox[KillUnit::Yards]->setAccessibleName(QStringLiteral("Distance in yards"));
    chkBox[KillUnit::Meters]->setAccessibleName(QStringLiteral("Distance in meters"));

    // Takes the first box of a pair, Pounds or Yards; its partner is the next index.
    auto withUnits = [this](QLineEdit *box, int firstUnit) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(box);
        row->addWidget(chkBox[std::size_t(firstUnit)]);
        row->addWidget(chkBox[std::size_t(firstUnit + 1)]);
        row->addStretch(1);
        return row;
    };

    auto *left = new QGridLayout;
    left->setHorizontalSpacing(8);
    left->setVerticalSpacing(4);
    int row = 0;
    auto addLeft = [&](QLabel *label, QWidget *control) {
        left->addWidget(label, row, 0);
        left->addWidget(control, row++, 1, Qt::AlignLeft);
    };
    addLeft(listLabels[KillList::Hunter], cboBox[KillList::Hunter]);
    addLeft(listLabels[KillList::Animal], cboBox[KillList::Animal]);
    addLeft(dateLabel, datBox);
    addLeft(labels[KillBox::Location], txtBox[KillBox::Location]);
    addLeft(labels[KillBox::Weather], txtBox[KillBox::Weather]);
    addLeft(listLabels[KillList::Weapon], cboBox[KillList::Weapon]);
    addLeft(labels[KillBox::CalGauge], txtBox[KillBox::CalGauge]);
    addLeft(labels[KillBox::Bullet], txtBox[KillBox::Bullet]);
    // The empty row below the last field takes the spare height, which keeps the fields together
    // at the top.
    left->setRowStretch(row, 1);

    auto *right = new QGridLayout;
    right->setHorizontalSpacing(8);
    right->setVerticalSpacing(4);
    // addLeft() holds this same counter by reference, so it must not be called after this point.
    row = 0;
    right->addWidget(labels[KillBox::Weight], row, 0);
    right->addLayout(withUnits(txtBox[KillBox::Weight], KillUnit::Pounds), row++, 1);
    for (int i : {KillBox::Rack, KillBox::BCPoints}) {
        right->addWidget(labels[i], row, 0);
        right->addWidget(txtBox[std::size_t(i)], row++, 1, Qt::AlignLeft);
    }
    right->addWidget(labels[KillBox::Distance], row, 0);
    right->addLayout(withUnits(txtBox[KillBox::Distance], KillUnit::Yards), row++, 1);
    for (int i : {KillBox::Number, KillBox::GPS}) {
        right->addWidget(labels[i], row, 0);
        right->addWidget(txtBox[std::size_t(i)], row++, 1, Qt::AlignLeft);
    }
    right->setRowStretch(row, 1);

    rtBox = new LimitedTextEdit(this);
    rtBox->setObjectName(QStringLiteral("rtBox"));
    rtBox->setMaxLength(255);
    const QString notesTip = QStringLiteral(" Notes are limited to 250 characters max! ");
    rtBox->setToolTip(notesTip);
    rtBox->setFont(DataLook::arial(entryPoints));
    rtBox->setFixedHeight(fontMetrics().height() * 4);
    lblNotes = makeSectionLabel(QStringLiteral("lblNotes"), QStringLiteral("NOT&ES"), rtBox);
    lblNotes->setToolTip(notesTip);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(24);
    columns->addLayout(left);
    columns->addLayout(right, 1);

    auto *all = new QVBoxLayout;
    all->setSpacing(6);
    all->addLayout(columns);
    all->addWidget(lblNotes);
    all->addWidget(rtBox);
    return all;
}

// Goes down the left column, then down the right one with each unit pair after the box it
// measures, and ends at the notes. A field moved in buildKillFields() has to be moved here too, or
// Tab will jump about.
QList<QWidget *> KillWindow::fieldTabOrder() const {
    return {cboBox[KillList::Hunter],
            cboBox[KillList::Animal],
            datBox,
            txtBox[KillBox::Location],
            txtBox[KillBox::Weather],
            cboBox[KillList::Weapon],
            txtBox[KillBox::CalGauge],
            txtBox[KillBox::Bullet],
            txtBox[KillBox::Weight],
            chkBox[KillUnit::Pounds],
            chkBox[KillUnit::Kilograms],
            txtBox[KillBox::Rack],
            txtBox[KillBox::BCPoints],
            txtBox[KillBox::Distance],
            chkBox[KillUnit::Yards],
            chkBox[KillUnit::Meters],
            txtBox[KillBox::Number],
            txtBox[KillBox::GPS],
            rtBox};
}

// Both boxes of a pair may be off, but not both on. If Kilograms is on and Pounds is checked,
// Pounds turns red and Kilograms is unchecked; that calls this method again with false, which only
// paints, so the calls end there.
void KillWindow::unitToggled(int box, bool checked) {
    // Checking one box of a pair unchecks its partner, whose own toggle then
    // paints it dark blue again.
    QCheckBox *self = chkBox[std::size_t(box)];
    if (checked) {
        paintText(self, QColor(255, 0, 0));
        chkBox[std::size_t(KillUnit::partner(box))]->setChecked(false);
    } else {
        paintText(self, DataLook::darkBlue());
    }
}

// ValidateKill() and killRecord() both ask this, so a unit is demanded in just the cases where one
// is stored.
bool KillWindow::isPresentNumber(const QLineEdit *box) {
    return !box->text().isEmpty() && Convert::isNumeric(box->text());
}

// The checks run in tab order and stop at the first that fails, so the user sees one message at a
// time. The other fields, such as the bullet or the rack, may be left empty.
bool KillWindow::ValidateKill() {
    if (cboBox[KillList::Hunter]->currentText().isEmpty())
        return app::failValidation(QStringLiteral("Please select the Hunter's name for this kill. "),
                                   cboBox[KillList::Hunter]);
    if (cboBox[KillList::Animal]->currentText().isEmpty())
        return app::failValidation(QStringLiteral("Please select the animal killed. "), cboBox[KillList::Animal]);
    // Today's date passes; only a later one is refused.
    if (datBox->date() > Clock::today()) {
        // This one message leaves the pointer as the handler had it.
        Dialogs::show(QStringLiteral("Kill Date can't be later than the current date. "), Dialogs::Ok,
                      Dialogs::Warning);
        // This branch does not go through failValidation(), so it sets the focus and returns false
        // itself.
        datBox->setFocus();
        return false;
    }
    if (txtBox[KillBox::Location]->text().isEmpty())
        return app::failValidation(QStringLiteral("Please enter the location of this kill. "),
                                   txtBox[KillBox::Location]);
    if (txtBox[KillBox::Weather]->text().isEmpty())
        return app::failValidation(QStringLiteral("Please enter the weather conditions for this kill. "),
                                   txtBox[KillBox::Weather]);
    if (cboBox[KillList::Weapon]->currentText().isEmpty())
        return app::failValidation(QStringLiteral("Please select the weapon used for this  kill. "),
                                   cboBox[KillList::Weapon]);
    // A weight that is blank or no number asks for no unit, because killRecord() then stores 0 and
    // leaves the unit word out.
    if (isPresentNumber(txtBox[KillBox::Weight]) && !chkBox[KillUnit::Pounds]->isChecked() &&
        !chkBox[KillUnit::Kilograms]->isChecked())
        return app::failValidation(QStringLiteral("Please select Pounds or Kilograms for weight of this  kill. "),
                                   chkBox[KillUnit::Pounds]);
    if (isPresentNumber(txtBox[KillBox::Distance]) && !chkBox[KillUnit::Yards]->isChecked() &&
        !chkBox[KillUnit::Meters]->isChecked())
        return app::failValidation(QStringLiteral("Please select Yards or Meters for distance of this  kill. "),
                                   chkBox[KillUnit::Yards]);
    return true;
}

// Names are added to what the list already holds, so a second call would show them twice. They are
// sorted here by the language's order, not left as the store returns them.
void KillWindow::LoadHunters() {
    Pointer::hourglass();
    QStringList names = readNames([](::DataStore &ds) { return ds.GetHunters(); }, QStringLiteral("Hunter"));
    LanguageOrder::sort(names);
    QComboBox *list = cboBox[KillList::Hunter];
    list->addItems(names);
    // A combo box that was empty selects its first item when it is filled. Without this reset
    // ValidateKill() would accept a hunter nobody chose.
    list->setCurrentIndex(-1);
    Pointer::arrow();
}

// Unlike the hunters, the animals stay in the order the store gives them. The selection is cleared
// for the same reason as there.
void KillWindow::LoadAnimals() {
    Pointer::hourglass();
    QComboBox *list = cboBox[KillList::Animal];
    list->addItems(readNames([](::DataStore &ds) { return ds.GetAnimals(); }, QStringLiteral("Animal")));
    list->setCurrentIndex(-1);
    Pointer::arrow();
}

// Reads the controls as they stand, so ValidateKill() should have passed first. The id is the
// caller's and is stored unchanged. The unit words are those parseUnit() gives for imported kills;
// the Kilograms box is therefore stored as "Kilos".
KillRecord KillWindow::killRecord(const QString &killId) const {
    KillRecord r;
    r.text[KillPos::KillID] = killId;
    r.text[KillPos::Hunter] = cboBox[KillList::Hunter]->currentText();
    r.text[KillPos::Animal] = cboBox[KillList::Animal]->currentText();
    r.text[KillPos::Weapon] = cboBox[KillList::Weapon]->currentText();
    // The table gives a position to the boxes kept as text, the B & C points among them. Weight,
    // rack, distance and number killed have none and are read as numbers below.
    FieldTables::boxesToArray(r.text, txtBox, killBoxes);
    r.text[KillPos::Notes] = rtBox->toPlainText();
    r.killDate = datBox->date();

    // Gives the fallback for a box that is blank or not numeric: 0 for weight, rack and distance,
    // but 1 for the number killed, since a kill record stands for at least one animal.
    auto number = [this](int box, std::int16_t otherwise) {
        const QLineEdit *b = txtBox[std::size_t(box)];
        return isPresentNumber(b) ? Convert::toInt16(b->text()) : otherwise;
    };
    r.numbers[KillNum::Weight] = number(KillBox::Weight, 0);
    r.numbers[KillNum::Rack] = number(KillBox::Rack, 0);
    r.numbers[KillNum::Distance] = number(KillBox::Distance, 0);
    r.numbers[KillNum::Qty] = number(KillBox::Number, 1);
    // A unit word goes only with a weight or distance that is there.
    if (isPresentNumber(txtBox[KillBox::Weight]))
        r.text[KillPos::WType] = unitWord(chkBox[KillUnit::Pounds], "Pounds", chkBox[KillUnit::Kilograms], "Kilos");
    if (isPresentNumber(txtBox[KillBox::Distance]))
        r.text[KillPos::DType] = unitWord(chkBox[KillUnit::Yards], "Yards", chkBox[KillUnit::Meters], "Meters");
    return r;
}

// With no item selected the lists have an empty current text, so ValidateKill() refuses the kill
// until each has been chosen again. Today is the latest date it accepts.
void KillWindow::clearKillFields() {
    FieldTables::clearBoxes(txtBox);
    for (QComboBox *list : cboBox)
        list->setCurrentIndex(-1);
    for (QCheckBox *box : chkBox) {
        box->setChecked(false);
        // A box that was already unchecked sends no signal, so the colour is set here as well and
        // does not depend on unitToggled().
        paintText(box, DataLook::darkBlue());
    }
    datBox->setDate(Clock::today());
}

// The match is on the whole text and its case. When nothing matches, the present selection stays,
// so a caller that wants an empty list in that case has to clear it first.
void KillWindow::selectByText(QComboBox *list, const QString &text) {
    const int at = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        list->setCurrentIndex(at);
}
