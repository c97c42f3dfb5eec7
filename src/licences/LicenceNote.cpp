#include "licences/LicenceNote.h"

#include "desktop/Clock.h"
#include "licences/LicenceKind.h"
#include "records/RecordFlow.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace licences {

namespace {
// More than this many are counted, not named: the bar has one line.
constexpr int Named = 3;
} // namespace

QString noteText(const QStringList &licences) {
    if (licences.isEmpty())
        return QString();
    QString named = licences.mid(0, Named).join(QStringLiteral("; "));
    if (licences.size() > Named)
        named += QStringLiteral(" and %1 more").arg(licences.size() - Named);
    return (licences.size() == 1 ? QStringLiteral("A licence runs out within 30 days: ")
                                 : QStringLiteral("%1 licences run out within 30 days: ").arg(licences.size())) +
           named;
}

QLabel *noteRunningOut(QMainWindow &main) {
    QLabel *shown = nullptr;
    app::passOver([&] {
        const QString text = noteText(licencesRunningOut(Clock::today()));
        if (text.isEmpty())
            return;
        QLabel *label = main.findChild<QLabel *>(QStringLiteral("lblLicencesEnding"));
        if (!label) {
            label = new QLabel(main.statusBar());
            label->setObjectName(QStringLiteral("lblLicencesEnding"));
            main.statusBar()->addWidget(label, 1);
        }
        label->setText(text);
        label->setToolTip(QStringLiteral("Utilities, Update Licence Records shows them whole."));
        main.statusBar()->show();
        shown = label;
    });
    return shown;
}

} // namespace licences
