#pragma once

// The flows every record window shares, written once: a handler's error box,
// the store call with its last error, and what follows a save or a delete.
// Where record kinds differ (the order of the steps after Yes, whether a
// review is offered, a handler's error prefix) the caller passes it in.

#include "desktop/Dialogs.h"
#include "desktop/Pointer.h"
#include "store/AppError.h"
#include "store/DataStore.h"

#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace app {

// The shared data store; AppError 91 when no window has put one in place.
::DataStore &store();

// Shows a handler's unexpected error the way every handler does: arrow
// pointer, then prefix, number, separator and description, no icon.
void showHandlerError(const QString &prefix, const std::exception &e, const QString &separator);

// Runs a handler's body; an exception ends it with showHandlerError. Returns
// false when the body was ended by an error.
template <class Body> bool guarded(const QString &prefix, const QString &separator, Body &&body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception &e) {
        showHandlerError(prefix, e, separator);
        return false;
    }
}

// Runs a step whose failures are passed over: the handler goes on with its
// next step whatever happens here.
template <class Step> void passOver(Step &&step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

// The flag of one store write and, when it is false, the store's reason.
struct StoreOutcome {
    bool ok = false;
    AppError failure{0, QString()};
};

// Calls one write on the shared store and takes its last error at once:
// letting events run afterwards may put a fresh store into the shared slot.
template <class Op> StoreOutcome callStore(Op &&op) {
    ::DataStore &ds = store();
    StoreOutcome out;
    out.ok = std::forward<Op>(op)(ds);
    if (!out.ok)
        out.failure = ds.lastError();
    return out;
}

// What follows a save.
struct AfterSave {
    // "New Hunter record saved. Do you want to add another Hunter record? "
    QString anotherQuestion;
    // The closing text of the refusal box: "    Hunter Record was NOT saved! "
    QString notDone;
    // Run after Yes, in order (Clear, a reload: the kind decides which and in what order).
    std::function<void()> onYes;
    // The review-or-print question; empty when the kind offers none.
    std::function<void()> review;
};

// On success: asks whether to add (update) another, lets pending events run,
// then Yes runs onYes and the review, No runs the review and closes the
// window. On refusal: lets pending events run and shows "ERROR: " + number +
// "  " + description + notDone with the critical icon. Arrow pointer first.
void afterSave(QWidget *window, const StoreOutcome &outcome, const AfterSave &then);

// What follows a delete.
struct AfterDelete {
    // "Hunter record deleted. Do you want to delete another Hunter record? "
    QString anotherQuestion;
    // "Hunter record was NOT deleted! "
    QString notDone;
    // Run after the answer, whatever it is (the window's Clear); may be empty.
    std::function<void()> afterAnswer;
    // Run after Yes before pending events run (a reload).
    std::function<void()> onYes;
};

// On success: asks whether to delete another, runs afterAnswer, then Yes
// runs onYes and lets pending events run, No closes the window. On refusal:
// the notDone text with the exclamation icon. Arrow pointer first.
void afterDelete(QWidget *window, bool deleted, const AfterDelete &then);

// A validation message: arrow pointer, the text with the exclamation icon,
// then the focus to the control at fault. Returns false, for `return fail(...)`.
bool failValidation(const QString &message, QWidget *focus);

// The question icon box with Yes and No, No the default.
Dialogs::Button askYesNo(const QString &question);

} // namespace app
