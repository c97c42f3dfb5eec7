#include "records/RecordFlow.h"

#include "app/Globals.h"
#include "widgets/DataWindow.h"

#include <QCoreApplication>
#include <QWidget>

namespace app {

::DataStore &store() {
    if (!DataStore)
        throw AppError(ErrorNumber::ObjectMissing, QStringLiteral("Object variable or With block variable not set"));
    return *DataStore;
}

void showHandlerError(const QString &prefix, const std::exception &e, const QString &separator) {
    Pointer::arrow();
    Dialogs::show(DataWindow::errorText(prefix, asAppError(e), separator));
}

Dialogs::Button askYesNo(const QString &question) {
    return Dialogs::show(question, Dialogs::Yes | Dialogs::No, Dialogs::Question, QString(), Dialogs::No);
}

void afterSave(QWidget *window, const StoreOutcome &outcome, const AfterSave &then) {
    Pointer::arrow();
    if (!outcome.ok) {
        QCoreApplication::processEvents();
        Dialogs::show(DataWindow::errorText(QStringLiteral("ERROR: "), outcome.failure, QStringLiteral("  ")) +
                          then.notDone,
                      Dialogs::Ok, Dialogs::Critical);
        return;
    }
    const Dialogs::Button answer = askYesNo(then.anotherQuestion);
    QCoreApplication::processEvents();
    if (answer == Dialogs::Yes) {
        if (then.onYes)
            then.onYes();
        if (then.review)
            then.review();
    } else {
        if (then.review)
            then.review();
        if (window)
            window->close();
    }
}

void afterDelete(QWidget *window, bool deleted, const AfterDelete &then) {
    Pointer::arrow();
    if (!deleted) {
        Dialogs::show(then.notDone, Dialogs::Ok, Dialogs::Warning);
        return;
    }
    const Dialogs::Button answer = askYesNo(then.anotherQuestion);
    if (then.afterAnswer)
        then.afterAnswer();
    if (answer == Dialogs::Yes) {
        if (then.onYes)
            then.onYes();
        QCoreApplication::processEvents();
    } else if (window) {
        window->close();
    }
}

bool failValidation(const QString &message, QWidget *focus) {
    Pointer::arrow();
    Dialogs::show(message, Dialogs::Ok, Dialogs::Warning);
    if (focus)
        focus->setFocus();
    return false;
}

} // namespace app
