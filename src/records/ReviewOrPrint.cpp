#include "records/ReviewOrPrint.h"

#include "app/ChildWindows.h"
#include "app/Globals.h"
#include "desktop/Dialogs.h"
#include "desktop/Pointer.h"
#include "printing/ReportPreview.h"
#include "records/RecordFlow.h"
#include "reports/ReportSheets.h"

#include <QCoreApplication>

namespace {

QString questionFor(ReviewVariant variant) {
    switch (variant) {
    case ReviewVariant::AddHunter:
        return QStringLiteral("Do you want to review or print this new Hunter Record?");
    case ReviewVariant::AddWeapon:
        return QStringLiteral("Do you want to review or print this new Weapon Record?");
    case ReviewVariant::AddKill:
        return QStringLiteral("Do you want to review or print this new Kill Record?");
    case ReviewVariant::AddLicence:
        return QStringLiteral("Do you want to review or print this new Licence Record?");
    case ReviewVariant::UpdateHunter:
    case ReviewVariant::UpdateWeapon:
    case ReviewVariant::UpdateKill:
    case ReviewVariant::UpdateLicence:
        return QStringLiteral("Do you want to review or print this updated Record?");
    }
    return QString();
}

void arrow(QWidget *window) {
    Pointer::arrow(window);
    Pointer::arrow();
}

void hourglass(QWidget *window) {
    Pointer::hourglass(window);
    Pointer::hourglass();
}

// The hunter datasheet, after making sure there are hunters to show. Returns
// false when there were none.
bool reviewHunters(QWidget *window) {
    if (!app::DataStore)
        app::NewDataStore();
    std::int16_t table = TableNo::Hunters;
    app::SharedRowSet = app::store().GetTable(table);
    const bool none = !app::SharedRowSet || (app::SharedRowSet->bof() && app::SharedRowSet->eof());
    app::CloseSharedRowSet();
    arrow(window);
    if (none) {
        Dialogs::show(QStringLiteral("No Records were found! "), Dialogs::Ok, Dialogs::Warning);
        return false;
    }
    QCoreApplication::processEvents();
    // The datasheet runs its command afresh, so the changed hunter shows its new values.
    reports::showReport(reports::ReportKind::Hunters);
    app::CascadeChildWindows();
    return true;
}

} // namespace

void ReviewOrPrint(QWidget *window, ReviewVariant variant) {
    arrow(window);
    const Dialogs::Button answer =
        Dialogs::show(questionFor(variant), Dialogs::Yes | Dialogs::No, Dialogs::Question, QString(), Dialogs::Yes);
    if (answer != Dialogs::Yes)
        return;
    hourglass(window);
    try {
        switch (variant) {
        case ReviewVariant::AddHunter:
        case ReviewVariant::UpdateHunter:
            reviewHunters(window);
            break;
        case ReviewVariant::AddWeapon:
        case ReviewVariant::UpdateWeapon:
        case ReviewVariant::AddKill:
        case ReviewVariant::UpdateKill: {
            QCoreApplication::processEvents();
            const bool kills = variant == ReviewVariant::AddKill || variant == ReviewVariant::UpdateKill;
            if (variant == ReviewVariant::AddKill)
                app::CascadeChildWindows();
            arrow(window);
            reports::showReport(kills ? reports::ReportKind::Kills : reports::ReportKind::Weapons);
            app::CascadeChildWindows();
            break;
        }
        case ReviewVariant::AddLicence:
        case ReviewVariant::UpdateLicence:
            QCoreApplication::processEvents();
            arrow(window);
            reports::showReport(reports::ReportKind::Licences);
            app::CascadeChildWindows();
            break;
        }
        arrow(window);
    } catch (const AppError &e) {
        arrow(window);
        if (!PrinterErrors::show(e)) {
            const QString prefix =
                variant == ReviewVariant::UpdateWeapon ? QStringLiteral("Error: ") : QStringLiteral("Print Error: ");
            Dialogs::show(prefix + QString::number(e.number) + QStringLiteral(" - ") + e.description, Dialogs::Ok,
                          Dialogs::Critical);
        }
    } catch (const std::exception &e) {
        arrow(window);
        const QString prefix =
            variant == ReviewVariant::UpdateWeapon ? QStringLiteral("Error: ") : QStringLiteral("Print Error: ");
        Dialogs::show(prefix + QStringLiteral("51 - ") + QString::fromLocal8Bit(e.what()), Dialogs::Ok,
                      Dialogs::Critical);
    }
}
