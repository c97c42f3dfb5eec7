#pragma once

// What the Add Kill and Update Kill windows share: the entry controls with
// their labels, the unit check box pairs, ValidateKill, the hunter and animal
// lists, Clear's common steps and the kill record built from the controls.

#include "platform/DataWindow.h"
#include "platform/FieldTables.h"
#include "store/FieldArrays.h"

#include <array>

class LimitedTextEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLayout;
class QLineEdit;

namespace KillBox {
// Indexes into txtBox.
constexpr int Location = 0, Weather = 1, CalGauge = 2, Bullet = 3, Weight = 4, Rack = 5, BCPoints = 6, Distance = 7,
              Number = 8, GPS = 9, Count = 10;
} // namespace KillBox

namespace KillList {
// Indexes into cboBox.
constexpr int Hunter = 0, Animal = 1, Weapon = 2, Count = 3;
} // namespace KillList

namespace KillUnit {
// Indexes into chkBox: two pairs, 0 with 1 and 2 with 3.
constexpr int Pounds = 0, Kilograms = 1, Yards = 2, Meters = 3, Count = 4;
constexpr int partner(int box) {
    return box ^ 1;
}
} // namespace KillUnit

// The text boxes: caption, limit, the field each edits and, for the texts
// stored as typed, where they go in the kill text array.
extern const std::array<BoxSpec, KillBox::Count> killBoxes;

// A whole kill as the store takes it.
struct KillRecord {
    KillText text;
    KillInts numbers{};
    QDate killDate;
};

class KillWindow : public DataWindow {
    Q_OBJECT
public:
    explicit KillWindow(QWidget *parent = nullptr);

    // Where the two windows' fields differ.
    struct FieldRules {
        bool weatherLimited; // Weather Conditions takes at most 50 characters
        bool unitTips;       // the weight, B & C and distance boxes and labels carry tool tips
    };

    // The checks before a save, in order; on the first that fails its
    // message is shown, the focus goes to the control at fault and the
    // result is false.
    bool ValidateKill();

    // Fill cboBox(0) (sorted regardless of case) and cboBox(1) (in the
    // store's order) from the store, leaving no selection. Failures are passed
    // over: a list keeps what it got so far.
    void LoadHunters();
    void LoadAnimals();

    // A weight, distance, rack or number counts only when it is a number.
    static bool isPresentNumber(const QLineEdit *box);

    std::array<QComboBox *, KillList::Count> cboBox{};
    QDateEdit *datBox = nullptr;
    std::array<QLineEdit *, KillBox::Count> txtBox{};
    std::array<QCheckBox *, KillUnit::Count> chkBox{};
    LimitedTextEdit *rtBox = nullptr;
    QLabel *lblNotes = nullptr;

protected:
    // Makes the entry controls in two columns with the notes across below.
    QLayout *buildKillFields(const FieldRules &rules);
    // The kill record from the controls. A present number beyond the 16-bit
    // range throws (AppError 6) before anything is stored.
    KillRecord killRecord(const QString &killId) const;
    // Clear's shared steps: text boxes and lists emptied, unit boxes
    // unchecked, the date back to today.
    void clearKillFields();
    // Chooses the entry whose text is `text`; without one the list keeps its choice.
    static void selectByText(QComboBox *list, const QString &text);
    // Focus order of the entry controls, top to bottom, left column first.
    QList<QWidget *> fieldTabOrder() const;

private:
    void unitToggled(int box, bool checked);
};
