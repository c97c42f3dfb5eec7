#pragma once

// The one add window and the one update window of every record kind, built
// from the kind's description: fields, labels, list, buttons, tab order and
// the Load, row click, Save, Delete, Clear and eXit flows.

#include "records/RecordKind.h"
#include "widgets/DataWindow.h"

#include <QList>
#include <vector>

class KeyedListView;
class LimitedTextEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace records {

class RecordWindow : public DataWindow {
    Q_OBJECT
public:
    const Kind &kind() const { return m_kind; }

    // The control of a field; null when the kind has no such field.
    QWidget *control(const QString &field) const;
    // Every field as the store takes it.
    Values values() const;
    // True when the values pass the kind's rules; otherwise the first
    // refusal is shown and the focus goes to the field at fault.
    bool validate();
    // Save's first steps: the hourglass, the boxes trimmed, validate(); after
    // a refusal the pointer is the arrow again.
    bool trimmedAndValid();

    // The controls by their names; a kind without one leaves it null.
    QList<QLineEdit *> txtBox;
    QComboBox *cboBox = nullptr; // the first drop-down
    QList<QComboBox *> lists;    // every drop-down, in order: cboBox, or cboBox(i) when there are more
    QDateEdit *datBox = nullptr; // the first date picker
    QList<QDateEdit *> dates;    // every date picker, in order
    QList<QRadioButton *> optBox;
    QList<QCheckBox *> chkBox; // every Units field's boxes, in order
    LimitedTextEdit *rtBox = nullptr;
    QLabel *lblHeader = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdExit = nullptr;

public slots:
    // Every box accepts input again and is emptied, dates are today, no
    // choice is made (the notes as the kind says); the focus goes to the
    // first field.
    virtual void cmdClear_Click();

protected:
    RecordWindow(const Kind &kind, QWidget *parent);
    // Makes the fields and their labels, in the kind's layout, as the add
    // window or the update window has them.
    QLayout *buildFields(qreal points, bool addWindow);
    // Fills the drop-downs whose entries come from the store; a failed read
    // keeps what was read so far.
    void loadStoreChoices();
    // Fills the fields from a listed row's cells.
    void fieldsFromCells(const QStringList &cells);
    QList<QWidget *> fieldTabOrder() const;
    // Sets every date picker to today.
    void datesToToday();
    // Clear, with or without the notes.
    void clearFields(bool keepNotes);
    // Where Clear puts the focus.
    QWidget *clearFocusControl() const;

private:
    void setFromCell(std::size_t index, const QString &cell);
    QWidget *makeOptions(const Field &f, qreal points);
    // Tab stops at the chosen option only (the first when none is chosen);
    // the arrow keys move between them.
    void makeOptionStop(int index);
    // A Units field's boxes: checking one unchecks the others.
    QWidget *makeUnits(const Field &f, qreal points);
    void ruleAfterChange(const Field &f);
    QLabel *m_optionsLabel = nullptr;
    const Kind &m_kind;
    std::vector<QWidget *> m_controls;       // as the kind's fields stand; a Units field's first box
    std::vector<QList<QCheckBox *>> m_units; // a Units field's boxes, by the field's place
};

// Adds a new record: checks it, gives it the next identifier and offers to
// add another.
class AddRecordWindow : public RecordWindow {
    Q_OBJECT
public:
    AddRecordWindow(const Kind &kind, QWidget *parent = nullptr);

public slots:
    void cmdSave_Click();
    void cmdClear_Click() override;

private:
    void Form_Load();
};

// Lists the records; a row chosen in the list is copied into the fields and
// its identifier into lblID, on which Save and Delete act.
class UpdateRecordWindow : public RecordWindow {
    Q_OBJECT
public:
    UpdateRecordWindow(const Kind &kind, QWidget *parent = nullptr);

    // Empties the list and fills it from the store.
    void LoadRecords();

    KeyedListView *list = nullptr;
    QLabel *lblID = nullptr;
    QPushButton *cmdDelete = nullptr;

public slots:
    void list_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdClear_Click() override;

private:
    void Form_Load();
    // The message when no record is chosen: false when one is.
    bool noneChosen(const Notice &notice);
};

} // namespace records
