#pragma once

// A record kind as data: its fields with their controls, the columns of its
// list, its validation rules and their texts, its store operations and the
// few places where kinds behave differently. The generic add and update
// windows (records/RecordWindow.h) build themselves from one of these; CSV
// import validates rows through refusals() without any window.

#include "app/NewRecordID.h"
#include "platform/Dialogs.h"
#include "platform/FieldTables.h"
#include "reports/ReviewOrPrint.h"
#include "store/DataStore.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace records {

class RecordWindow;

// One control type, one contract: text(), setText(), clear().
enum class Control {
    Text,    // a line edit of the txtBox array
    Money,   // a line edit of the txtBox array whose text the store reads as a number
    Choice,  // a drop-down without typing (cboBox, or cboBox(i) when there are more)
    Date,    // a date picker (datBox, or datBox(i) when there are more), today after Clear
    Notes,   // the limited notes box (rtBox) under or beside its section heading
    Options, // option buttons optBox(i), one exclusive group and one tab stop; the value is the chosen caption
};

struct Field {
    Control control;
    const char *field;                     // the record field; the list column that fills it shows the same
    const char *caption;                   // label with its access key: "&Manufacturer"
    int maxLength = 0;                     // 0: no limit
    TextCase textCase = TextCase::AsTyped; // the stored value only, never the box
    Qt::Alignment alignment = Qt::AlignLeft;
    const char *toolTip = nullptr;
    const char *labelName = nullptr; // the label's objectName when tests or readers need it
    const char *accessibleName = nullptr;
    // A drop-down's or an option group's entries, in the order shown; read
    // when the window is made, so a list from the store is fresh each opening.
    QStringList (*choices)() = nullptr;
    int column = 0;             // 1: in the right-hand column of a two-column window
    int firstYear = 1900;       // a date picker's earliest year
    bool tabLeavesDate = false; // Tab leaves the date picker instead of stepping through its parts
};

// The field values of one record, by field name: texts as stored (case
// rules applied), dates as yyyy-MM-dd, money as typed.
using Values = QMap<QString, QString>;

// A check a record must pass before it is stored, with the text that refuses it.
struct Rule {
    enum Check {
        Required,      // not empty (an option chosen)
        NotAfterToday, // a date not later than today
        NumberOrEmpty, // empty, or a number by the regional rules; refused, it is selected whole
        WholeNumber,   // digits only, `least` to `most`; refused, it is selected whole
        NotBefore,     // a date not earlier than the date of field `other`
    };
    Check check;
    const char *field;
    const char *text;
    bool moveFocus = true;       // the window moves the focus to the field at fault
    const char *other = nullptr; // NotBefore: the field compared with
    int most = 32767;            // WholeNumber: the largest number taken
    int least = 0;               // WholeNumber: the smallest
};

struct Refusal {
    QString field; // the field at fault
    QString text;
    const Rule *rule = nullptr;
};

// A message box's text and icon.
struct Notice {
    const char *text;
    Dialogs::Icon icon = Dialogs::Information;
};

struct Kind {
    // --- fields and list ---
    std::span<const Field> fields;
    std::span<const ListColumn> columns;
    std::span<const Rule> rules;
    // The kind's own rule over its controls, run when a field changes (the
    // weapon type opens and closes boxes); may be empty.
    std::function<void(RecordWindow &, const QString &changedField)> ownRule = {};

    // --- look ---
    qreal addPoints = 9.75;    // the fields' type size in the add window
    qreal updatePoints = 9.75; // and in the update window
    qreal labelPoints = 0;     // the field labels'; 0: as the fields
    int fieldEms = 22;         // the width of a long box, in letters M
    bool notesBeside = false;  // the notes beside the fields instead of under them
    int listHeight = 170;
    std::optional<int> addFrameButtons = std::nullopt,
                       updateFrameButtons = std::nullopt; // the title bar's buttons, when not the usual

    // --- store ---
    const char *idPrefix; // "W-"
    app::CounterOperation newId;
    RowSetPtr (::DataStore::*read)();
    // Stores the values as a new record or over the one named by its
    // identifier field; an add writes the identifier it stored back.
    bool (*add)(::DataStore &, Values &);
    bool (*update)(::DataStore &, Values &);
    bool (::DataStore::*remove)(QString &);
    const char *idField; // "WeaponID"

    // --- the add window ---
    const char *addName;      // "frmAddWeapon"
    const char *addTitle;     // "Add Weapon Records      "
    const char *addHeader;    // "ADD  NEW  WEAPON  RECORDS"
    const char *addLoadError; // Form_Load's prefix: "ERROR: "
    const char *addSaveError;
    const char *savedQuestion; // "New Wepon record saved. Do you want to add another Weapon record? "
    const char *notSaved;
    std::optional<ReviewVariant> addReview;
    bool addClearKeepsNotes = false; // the same notes can go with the next record

    // --- the update window ---
    const char *updateName;
    const char *updateTitle;
    const char *updateHeader;
    const char *updateLoadError;
    const char *updateSaveError;
    const char *listName;       // "lvWeapons"
    const char *listAccessible; // "Weapons"
    const char *loadListError;  // "LoadWeapons Load Error "
    const char *clickError;     // "LoadWeapons Click Error "
    Notice chooseBeforeSave;    // Save with no record chosen; no text: the store refuses it
    Notice chooseBeforeDelete;
    const char *updatedQuestion;
    const char *notUpdated;
    std::optional<ReviewVariant> updateReview;
    const char *deletedQuestion;
    const char *notDeleted;
    enum class Forget { Nothing, Id, IdAndSelection };
    Forget clearForgets = Forget::Nothing; // what Clear forgets of the chosen record
    bool reloadBeforeClear = false;        // after Yes to update another: reload, then Clear
};

// Every rule the values fail, in the order the rules stand. Callable without
// a window: CSV import refuses a row by these texts.
QList<Refusal> refusals(const Kind &kind, const Values &values);

// Where a field stands in the kind's table; -1 when it has none.
int fieldIndex(const Kind &kind, const QString &field);

// The date a value holds (yyyy-MM-dd); invalid when it holds none.
QDate dateValue(const QString &value);
QString dateText(const QDate &date);

} // namespace records
