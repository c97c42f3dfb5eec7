#pragma once

// What the Add Hunt Club and Update Hunt Club windows share: the two columns
// of fields, the dues options with their red mark, ValidateClub, Clear and
// the hunt club record read from the fields.

#include "platform/DataWindow.h"
#include "platform/FieldTables.h"
#include "store/FieldArrays.h"

#include <array>

class LimitedTextEdit;
class QDateEdit;
class QLabel;
class QLayout;
class QLineEdit;
class QRadioButton;

namespace ClubBox {
// Indexes into txtBox.
constexpr int ClubName = 0, Address1 = 1, Address2 = 2, City = 3, State = 4, PostalCode = 5, Phone1 = 6, Phone2 = 7,
              Manager = 8, DuesAmount = 9, Count = 10;
} // namespace ClubBox

namespace ClubOption {
// Indexes into optBox; the stored DuesPaid text is the option's caption.
constexpr int Monthly = 0, Yearly = 1, Other = 2, Count = 3;
} // namespace ClubOption

// The boxes: caption, limit, the field each edits and where it goes in the
// club text array (the dues amount is converted by the window).
extern const std::array<BoxSpec, ClubBox::Count> clubBoxes;

// The club record handed to the store.
struct ClubRecord {
    ClubText text;
    ClubDates dates;
    Dues dues;
};

class ClubWindow : public DataWindow {
    Q_OBJECT
public:
    explicit ClubWindow(QWidget *parent = nullptr);

    // True when the record may be saved; otherwise tells the user what is
    // wrong, moves the focus where it helps and returns false.
    bool ValidateClub();

    std::array<QLineEdit *, ClubBox::Count> txtBox{};
    std::array<QRadioButton *, ClubOption::Count> optBox{};
    std::array<QDateEdit *, 2> datBox{};
    LimitedTextEdit *rtBox = nullptr;
    QLabel *Label1 = nullptr;

public slots:
    // The dues mark rule: the chosen option's caption red, the others black.
    void optBox_Click(int index);

protected:
    // Makes the fields in their two columns; boxes use `textPoints` (bold Arial).
    QLayout *buildClubFields(qreal textPoints);
    // Everything but ClubID, read from the fields: an empty Dues Amount is no dues.
    ClubRecord clubRecord() const;
    // Chooses the option whose caption is exactly `duesPaid`; any other text changes nothing.
    void chooseDuesPaid(const QString &duesPaid);
    void setDatesToToday();
    // Clear: no option chosen and every caption black, boxes empty, dates
    // today, then forgetChosenClub, notes empty, focus to Club Name.
    void clearClubFields();
    virtual void forgetChosenClub() {}
    // Focus order: the left column, then the right one (the options are one stop).
    QList<QWidget *> fieldTabOrder() const;

private:
    void makeOptionStop(int index);
    QLabel *duesPaidLabel = nullptr;
};
