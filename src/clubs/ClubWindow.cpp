/*
 * Builds, checks, reads and resets the hunt club fields that the add and update windows share. A
 * derived window calls buildClubFields once in its constructor, before anything else here, because
 * the other methods use the box, option and date pointers it fills. To save, the window calls
 * ValidateClub and then clubRecord, which counts on the amount having passed the numeric test. The
 * dues choice travels as caption text: clubRecord writes it and chooseDuesPaid finds the option
 * again from it. A newly checked option reaches optBox_Click, which keeps the red mark, the tab
 * stop and the label's access key together.
 */
#include "clubs/ClubWindow.h"

#include "app/RecordFlow.h"
#include "platform/Clock.h"
#include "platform/Convert.h"
#include "platform/LimitedTextEdit.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// Captions with access keys that clash neither with each other nor with the
// buttons (S, D, C, X) and the notes heading (N).
const std::array<BoxSpec, ClubBox::Count> clubBoxes = {{
    {.caption = "Clu&b Name", .maxLength = 35, .field = "ClubName", .position = ClubPos::ClubName},
    {.caption = "&Address", .maxLength = 35, .field = "Add1", .position = ClubPos::Add1},
    {.caption = "Address", .maxLength = 35, .field = "Add2", .position = ClubPos::Add2},
    {.caption = "Cit&y", .maxLength = 35, .field = "City", .position = ClubPos::City},
    {.caption = "State / Pro&v",
     .maxLength = 10,
     .field = "State",
     .position = ClubPos::State,
     .alignment = Qt::AlignCenter},
    {.caption = "&Postal Code", .maxLength = 10, .field = "Zip", .position = ClubPos::Zip},
    {.caption = "Te&lephone", .maxLength = 35, .field = "Phone1", .position = ClubPos::Phone1},
    {.caption = "Telephone", .maxLength = 35, .field = "Phone2", .position = ClubPos::Phone2},
    {.caption = "Club Mana&ger", .maxLength = 35, .field = "Manager", .position = ClubPos::Manager},
    {.caption = "Dues A&mount", .maxLength = 10, .field = "Dues"},
}};

namespace {
// These captions are also the stored values: clubRecord saves one and chooseDuesPaid compares with
// them exactly. Rewording one would leave records saved with the old text matching no option.
const char *const optionCaptions[ClubOption::Count] = {"Monthly", "Yearly", "Other"};

// Both text roles are set, so the colour shows whichever of them the widget style draws the
// caption with.
void paintCaption(QRadioButton *option, const QColor &colour) {
    QPalette pal = option->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::ButtonText, colour);
    option->setPalette(pal);
}

// Tab leaves the picker for the next field instead of stepping through day,
// month and year; the arrow keys and the calendar still reach every part.
class SeasonPicker : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    // Calls QWidget's version directly, because QDateEdit's own would move to the next section of
    // the date first.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

ClubWindow::ClubWindow(QWidget *parent) : DataWindow(parent) {}

QLayout *ClubWindow::buildClubFields(qreal textPoints) {
    // The labels come back in the order of clubBoxes, so the ClubBox constants index labels and
    // txtBox alike in the grid below.
    const QList<QLabel *> labels = makeTextBoxes(txtBox, clubBoxes, textPoints);
    // Boxes limited to 10 characters get two fifths of the full width. With an M 12 pixels wide,
    // wide is 240 and the State box is 96.
    const int wide = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20;
    for (int i = 0; i < ClubBox::Count; ++i)
        txtBox[std::size_t(i)]->setFixedWidth(clubBoxes[std::size_t(i)].maxLength <= 10 ? wide * 2 / 5 : wide);
    // Both address lines and both telephones share a caption; a reader tells them apart.
    txtBox[ClubBox::Address2]->setAccessibleName(QStringLiteral("Address, second line"));
    txtBox[ClubBox::Phone2]->setAccessibleName(QStringLiteral("Telephone, second number"));

    // The options sit in a widget of their own, so that they form one
    // exclusive group and one tab stop.
    auto *options = new QWidget(this);
    options->setObjectName(QStringLiteral("fraDuesPaid"));
    auto *optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    optionRow->setSpacing(12);
    for (int i = 0; i < ClubOption::Count; ++i) {
        auto *option = new QRadioButton(QString::fromLatin1(optionCaptions[i]), options);
        option->setObjectName(DataLook::arrayName(QStringLiteral("optBox"), i));
        option->setFont(DataLook::arial(textPoints));
        paintCaption(option, Qt::black);
        optBox[std::size_t(i)] = option;
        optionRow->addWidget(option);
        // The button that loses the choice emits toggled too, with false; that signal is ignored
        // so that one change repaints the captions once. The index is captured by value because
        // the loop variable is gone when the signal arrives.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optBox_Click(i);
        });
    }
    optionRow->addStretch(1);
    duesPaidLabel = makeFieldLabel(QStringLiteral("Dues Pa&id"), optBox[0]);
    // The group's caption, not the first option's, names the whole group.
    optBox[0]->setAccessibleName(QString());
    options->setAccessibleName(QStringLiteral("Dues Paid"));
    // Nothing is chosen yet, but Tab needs one option to land on; Monthly takes the stop without
    // being checked.
    makeOptionStop(ClubOption::Monthly);

    const char *const dateCaptions[2] = {"Seaso&n Opens", "Season &Ends"};
    QList<QLabel *> dateLabels;
    for (int i = 0; i < 2; ++i) {
        auto *picker = new SeasonPicker(this);
        picker->setObjectName(DataLook::arrayName(QStringLiteral("datBox"), i));
        picker->setCalendarPopup(true);
        // QDateEdit keeps its value within its range, so an earlier date passed to setDate becomes
        // 1 January 2000.
        picker->setMinimumDate(QDate(2000, 1, 1));
        picker->setDisplayFormat(Convert::shortDateFormat());
        picker->setFont(DataLook::arial(textPoints));
        datBox[std::size_t(i)] = picker;
        dateLabels << makeFieldLabel(QString::fromLatin1(dateCaptions[i]), picker);
    }

    rtBox = new LimitedTextEdit(this);
    rtBox->setObjectName(QStringLiteral("rtBox"));
    rtBox->setMaxLength(255);
    rtBox->setToolTip(QStringLiteral(" Notes limited to 255 characters max!  "));
    rtBox->setFont(DataLook::arial(textPoints));
    rtBox->setMinimumWidth(wide);
    Label1 = makeSectionLabel(QStringLiteral("Label1"), QStringLiteral("NO&TES"), rtBox);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Club Name to the second telephone fill rows 0 to 7, captions in column 0 and boxes in column
    // 1. Column 2 is an empty gap, and the right-hand fields use columns 3 and 4.
    for (int i = 0; i <= ClubBox::Phone2; ++i) {
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(txtBox[std::size_t(i)], i, 1, Qt::AlignLeft);
    }
    grid->setColumnMinimumWidth(2, 16);
    grid->addWidget(labels[ClubBox::Manager], 0, 3);
    grid->addWidget(txtBox[ClubBox::Manager], 0, 4, Qt::AlignLeft);
    grid->addWidget(duesPaidLabel, 1, 3);
    grid->addWidget(options, 1, 4);
    grid->addWidget(labels[ClubBox::DuesAmount], 2, 3);
    grid->addWidget(txtBox[ClubBox::DuesAmount], 2, 4, Qt::AlignLeft);
    grid->addWidget(dateLabels[0], 3, 3);
    grid->addWidget(datBox[0], 3, 4, Qt::AlignLeft);
    grid->addWidget(dateLabels[1], 4, 3);
    grid->addWidget(datBox[1], 4, 4, Qt::AlignLeft);
    // The notes fill the rows beside the last left-hand boxes without making them taller.
    rtBox->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    auto *notes = new QVBoxLayout;
    notes->setSpacing(4);
    notes->addWidget(Label1);
    notes->addWidget(rtBox, 1);
    // Starts at row 5 and spans three rows and two columns, so the notes cover rows 5 to 7 and end
    // level with the second telephone.
    grid->addLayout(notes, 5, 3, 3, 2);
    // The grid has no parent yet; the derived window takes it over by adding it to its own layout.
    return grid;
}

void ClubWindow::optBox_Click(int index) {
    // As a public slot this can be called for an option that is not chosen; the marks then stay as
    // they are.
    if (!optBox[std::size_t(index)]->isChecked())
        return;
    // Every caption is repainted, so the previously chosen option need not be remembered.
    for (int i = 0; i < ClubOption::Count; ++i)
        paintCaption(optBox[std::size_t(i)], i == index ? QColor(255, 0, 0) : QColor(Qt::black));
    makeOptionStop(index);
}

// Tab stops at the chosen option only (the first when none is chosen); the
// arrow keys move between the three.
void ClubWindow::makeOptionStop(int index) {
    // ClickFocus keeps the other options within reach of the mouse while Tab passes them by.
    for (int i = 0; i < ClubOption::Count; ++i)
        optBox[std::size_t(i)]->setFocusPolicy(i == index ? Qt::StrongFocus : Qt::ClickFocus);
    // The caption's access key goes to its buddy, so the buddy has to move with the tab stop.
    if (duesPaidLabel)
        duesPaidLabel->setBuddy(optBox[std::size_t(index)]);
}

bool ClubWindow::ValidateClub() {
    struct Required {
        int box;
        const char *message;
    };
    // Tested from top to bottom, and the first empty box ends the check, so the user sees one
    // message at a time. The second address line, postal code, telephones and manager may stay
    // empty.
    static constexpr Required required[] = {
        {ClubBox::ClubName, "Club Name is missing! "},
        {ClubBox::Address1, "Club Address is missing! "},
        {ClubBox::City, "City Name is missing! "},
        {ClubBox::State, "State / Prov is missing! "},
    };
    for (const Required &r : required) {
        QLineEdit *box = txtBox[std::size_t(r.box)];
        // Only empty text fails. A box holding just spaces would pass, which is why the save
        // handlers trim the fields before calling ValidateClub.
        if (box->text().isEmpty())
            return app::failValidation(QString::fromLatin1(r.message), box);
    }
    QLineEdit *dues = txtBox[ClubBox::DuesAmount];
    // An empty amount is allowed and means no dues; text such as "abc" is refused here, before
    // clubRecord would convert it.
    if (!dues->text().isEmpty() && !Convert::isNumeric(dues->text())) {
        app::failValidation(QStringLiteral("If you pay no dues or the amount is unknown leave this field empty! "),
                            dues);
        // Home, then Shift+End: typing replaces the whole amount.
        dues->home(false);
        dues->end(true);
        return false;
    }
    // One checked option is enough. None is checked after Clear, or when a stored text matched no
    // caption on a window just opened.
    for (const QRadioButton *option : optBox)
        if (option->isChecked())
            return true;
    // No single box is at fault, so no widget is passed to receive the focus.
    return app::failValidation(QStringLiteral("Dues Paid option is missing! If unknown or you pay no dues then "
                                              "click the 'Other' option. "),
                               nullptr);
}

// ClubID is left for the caller to fill in, since a new club and an existing one get it from
// different places.
ClubRecord ClubWindow::clubRecord() const {
    ClubRecord club;
    // The Dues Amount entry in clubBoxes has no position in the text array; the amount is
    // converted to a number further down.
    FieldTables::boxesToArray(club.text, txtBox, clubBoxes);
    for (int i = 0; i < ClubOption::Count; ++i) {
        if (optBox[std::size_t(i)]->isChecked()) {
            club.text[ClubPos::DuesPaid] = QString::fromLatin1(optionCaptions[i]);
            break;
        }
    }
    const QString dues = txtBox[ClubBox::DuesAmount]->text();
    if (!dues.isEmpty())
        club.dues = Convert::toSingle(dues);
    club.dates[ClubDatePos::SeasonOpens] = datBox[0]->date();
    club.dates[ClubDatePos::SeasonEnds] = datBox[1]->date();
    club.text[ClubPos::Notes] = rtBox->toPlainText();
    return club;
}

// Checking an option emits toggled, so optBox_Click paints it red and moves the tab stop without a
// call from here. "Yearly" chooses index 1, while "yearly" matches nothing.
void ClubWindow::chooseDuesPaid(const QString &duesPaid) {
    for (int i = 0; i < ClubOption::Count; ++i)
        if (duesPaid == QLatin1String(optionCaptions[i]))
            optBox[std::size_t(i)]->setChecked(true);
}

void ClubWindow::setDatesToToday() {
    // Read once, so both pickers get the same day even if midnight passes between them.
    const QDate today = Clock::today();
    for (QDateEdit *picker : datBox)
        picker->setDate(today);
}

void ClubWindow::clearClubFields() {
    for (QRadioButton *option : optBox) {
        // An exclusive group keeps its chosen button; let go of it for a moment.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
        // Unchecking emits toggled with false, which the handler ignores, so the red mark has to
        // be removed here.
        paintCaption(option, Qt::black);
    }
    makeOptionStop(ClubOption::Monthly);
    FieldTables::clearBoxes(txtBox);
    setDatesToToday();
    // A hook for derived windows: the update window empties its identifier here, so cleared fields
    // are no longer tied to a club.
    forgetChosenClub();
    rtBox->clear();
    txtBox[ClubBox::ClubName]->setFocus();
}

QList<QWidget *> ClubWindow::fieldTabOrder() const {
    QList<QWidget *> order;
    for (int i = 0; i <= ClubBox::Manager; ++i)
        order << txtBox[std::size_t(i)];
    // All three options are in the chain although Tab stops at one of them, so whichever holds the
    // stop has the right place. Dues Amount is held back from the loop because it stands below the
    // options on screen.
    order << optBox[0] << optBox[1] << optBox[2] << txtBox[ClubBox::DuesAmount] << datBox[0] << datBox[1] << rtBox;
    return order;
}
