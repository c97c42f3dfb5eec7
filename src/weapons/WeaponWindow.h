#pragma once

// What the Add Weapon and Update Weapon windows share: the weapon-type list
// and its rule over the caliber and bow boxes, the nine text boxes, the date
// picker and the notes box with their labels, ValidateWeapon, Clear and the
// weapon record built from the controls.

#include "platform/DataWindow.h"
#include "platform/FieldTables.h"
#include "store/FieldArrays.h"

#include <QDate>
#include <array>

class LimitedTextEdit;
class QComboBox;
class QDateEdit;
class QLabel;
class QLayout;
class QLineEdit;

namespace WeaponBox {
// Indexes into txtBox.
constexpr int Manufacturer = 0, Model = 1, CalGauge = 2, SerialNumber = 3, DrawLength = 4, DrawWeight = 5,
              ArrowType = 6, Cost = 7, Value = 8, Count = 9;
} // namespace WeaponBox

// The boxes: caption, limit, the field each edits and where it goes in the
// weapon text array (cost and value are converted by the window).
extern const std::array<BoxSpec, WeaponBox::Count> weaponBoxes;

// One weapon as the store takes it.
struct WeaponRecord {
    WeaponText text{};
    QDate acquired;
    WeaponNumbers numbers{};
};

class WeaponWindow : public DataWindow {
    Q_OBJECT
public:
    explicit WeaponWindow(QWidget *parent = nullptr);

    // True when the record may be saved; on the first failing test its
    // message is shown and the focus goes to the control at fault.
    bool ValidateWeapon();

    QComboBox *cboBox = nullptr;
    std::array<QLineEdit *, WeaponBox::Count> txtBox{};
    QDateEdit *datBox = nullptr;
    LimitedTextEdit *rtBox = nullptr;
    QLabel *lblType = nullptr;
    QLabel *lblNotes = nullptr;

public slots:
    // Bows take the draw and arrow boxes, firearms the caliber box; no box is
    // cleared, and no choice changes nothing.
    void cboBox_Click();
    // Every box accepts input again and is emptied, the date is today, no
    // type is chosen; the focus goes to the type list.
    void cmdClear_Click();
    void cmdExit_Click();

protected:
    // Makes the controls and their labels as one column of fields with the
    // notes across the width below them.
    QLayout *buildWeaponFields(qreal textPoints);
    // The record from the controls, disabled boxes included. Cost and value
    // are read by the regional number rules; text that is no number (empty
    // included) throws AppError 13 before anything is stored.
    WeaponRecord weaponRecord(const QString &weaponId) const;
    // Focus order of the fields, top to bottom.
    QList<QWidget *> fieldTabOrder() const;
};
