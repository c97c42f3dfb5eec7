#pragma once

// What the Add Hunter and Update Hunter windows share: the ten boxes and the
// notes box with their labels, the required-field check and the hunter field
// array built from the boxes.

#include "platform/DataWindow.h"
#include "platform/FieldTables.h"
#include "store/FieldArrays.h"

#include <array>

class LimitedTextEdit;
class QLabel;
class QLayout;
class QLineEdit;

namespace HunterBox {
// Indexes into txtBox.
constexpr int FirstName = 0, LastName = 1, Address1 = 2, Address2 = 3, City = 4, State = 5, PostalCode = 6,
              HomePhone = 7, CellPhone = 8, Email = 9, Count = 10;
} // namespace HunterBox

// The boxes: caption, limit, the field each edits and where it goes in the
// hunter field array.
extern const std::array<BoxSpec, HunterBox::Count> hunterBoxes;

class HunterWindow : public DataWindow {
    Q_OBJECT
public:
    explicit HunterWindow(QWidget *parent = nullptr);

    // True when the required boxes are filled; on the first empty one its
    // message is shown and the focus goes to it.
    bool CheckHunterFields();

    std::array<QLineEdit *, HunterBox::Count> txtBox{};
    LimitedTextEdit *rtBox = nullptr;
    QLabel *Label1 = nullptr;

protected:
    // Makes the boxes and their labels, laid out as a column of fields with
    // the notes beside them; boxes use `textPoints` (bold Arial).
    QLayout *buildHunterFields(qreal textPoints);
    // The field array for the store: State and Zip in capitals, Email in
    // small letters, Hunter = first name, one space, last name. The boxes
    // themselves are not changed.
    HunterFields hunterArray(const QString &hunterId) const;
    // Focus order of the boxes and the notes box, top to bottom.
    QList<QWidget *> fieldTabOrder() const;
};
