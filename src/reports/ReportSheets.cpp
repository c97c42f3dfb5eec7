#include "reports/ReportSheets.h"

#include "app/ChildWindows.h"
#include "app/Globals.h"
#include "desktop/AppInfo.h"
#include "desktop/Dialogs.h"
#include "printing/ReportPreview.h"
#include "reports/DataReport.h"

#include <QPointer>
#include <QPrinterInfo>

using report::FontSpec;
using report::Item;

namespace reports {

namespace {

FontSpec arial(double size, bool bold) {
    return FontSpec{QStringLiteral("Arial"), size, bold, false};
}

// "Label" + field pair of the datasheets: label left, field beside it.
void pair(report::Band &band, const QString &label, int labelLeft, int labelWidth, const QString &field, int fieldLeft,
          int fieldWidth, int top, int height) {
    band.items.push_back(Item::label(label, labelLeft, top, labelWidth, height));
    band.items.push_back(Item::field(field, fieldLeft, top, fieldWidth, height));
}

QPointer<ReportPreview> &previewSlot(ReportKind kind) {
    static QPointer<ReportPreview> previews[4];
    return previews[int(kind)];
}

QString nameOf(ReportKind kind) {
    switch (kind) {
    case ReportKind::Hunters:
        return QStringLiteral("Hunter Datasheet");
    case ReportKind::Weapons:
        return QStringLiteral("Weapon Record");
    case ReportKind::Kills:
        return QStringLiteral("Kill Record");
    case ReportKind::Licences:
        return QStringLiteral("Licence Record");
    }
    return QString();
}

Command commandOf(ReportKind kind) {
    switch (kind) {
    case ReportKind::Hunters:
        return Command::cmdHunter;
    case ReportKind::Weapons:
        return Command::cmdWeapons;
    case ReportKind::Kills:
        return Command::cmdKills;
    case ReportKind::Licences:
        return Command::cmdLicences;
    }
    return Command::cmdHunter;
}

// The owner's name, the sheet's title and the date over a rule.
void titledHeader(report::Band &head, const QString &title, int height, int ruleTop) {
    head.height = height;
    head.items = {
        Item::label(QStringLiteral("%i"), 270, 0, 10080, 435, Qt::AlignHCenter, arial(15.75, true)),
        Item::label(title, 270, 576, 10080, 435, Qt::AlignHCenter, arial(14.25, true)),
        Item::label(QStringLiteral("%D"), 5760, 1152, 4680, 285, Qt::AlignRight, arial(9, true)),
        Item::hline(144, ruleTop, 10224),
    };
}

// The printing date and "Page N of M" under a rule.
void pagedFooter(report::Band &foot) {
    foot.height = 360;
    foot.items = {
        Item::hline(144, 0, 10215),
        Item::label(QStringLiteral("%d"), 144, 72, 1800, 285, Qt::AlignLeft, arial(6.75, false)),
        Item::label(QStringLiteral("Page %p of %P"), 8064, 72, 2304, 285, Qt::AlignRight, arial(6.75, false)),
    };
}

} // namespace

void applySettings(report::Layout &layout, const QString &name, const QPageSize &paper) {
    report::Settings &s = layout.settings;
    const auto step = [](auto &&set) {
        try {
            set();
        } catch (const AppError &e) {
            Dialogs::show(QStringLiteral("DATA REPORT ERROR: ") + QString::number(e.number) + QStringLiteral("   ") +
                          e.description);
        } catch (const std::exception &e) {
            Dialogs::show(QStringLiteral("DATA REPORT ERROR: 51   ") + QString::fromLocal8Bit(e.what()));
        }
    };
    layout.name = name;
    step([&] { s.title = app::OwnerName; });
    step([&] { s.caption = AppInfo::title() + QStringLiteral("     ") + name; });
    step([&] {
        s.width = 10620;
        s.orientation = QPageLayout::Portrait;
        s.margins = QMarginsF(500, 1000, 500, 400);
        s.baseFont = arial(9.75, true);
        s.pageSize = paper.isValid() ? paper : QPrinterInfo::defaultPrinter().defaultPageSize();
        report::checkSettings(s);
    });
}

report::Layout rptHunters(const QPageSize &paper) {
    report::Layout l;
    applySettings(l, nameOf(ReportKind::Hunters), paper);

    titledHeader(l.pageHeader, QStringLiteral("HUNTER  DATASHEET"), 1440, 1440);

    report::Band &d = l.detail;
    d.height = 9510;
    d.items.push_back(Item::hline(144, 0, 10215));
    const struct {
        int top;
        const char *label;
        const char *field;
    } rows[] = {{144, "FIRST NAME", "FName"}, {576, "LAST NAME", "LName"},    {1008, "ADDRESS", "Add1"},
                {1440, "ADDRESS", "Add2"},    {1872, "CITY", "City"},         {2304, "STATE / PROV", "State"},
                {2736, "POSTAL CODE", "Zip"}, {3168, "HOME PHONE", "Phone1"}, {3600, "CELLUAR", "Phone2"},
                {4032, "EMAIL", "Email"}};
    for (const auto &r : rows)
        pair(d, QString::fromLatin1(r.label), 144, 1584, QString::fromLatin1(r.field), 1728, 4032, r.top, 288);
    d.items.push_back(Item::label(QStringLiteral("KILLS TO DATE:"), 7056, 144, 1584, 288));
    d.items.push_back(
        Item::field(QStringLiteral("Kills"), 8640, 144, 1296, 288, Qt::AlignLeft, QStringLiteral("#,##0")));
    d.items.push_back(Item::hline(144, 4320, 10224));
    d.items.push_back(Item::label(QStringLiteral("NOTES"), 144, 4464, 10224, 288, Qt::AlignHCenter));
    d.items.push_back(Item::hline(144, 4752, 10224));
    Item notes = Item::field(QStringLiteral("Notes"), 144, 4896, 10224, 288);
    notes.canGrow = true;
    d.items.push_back(notes);
    d.items.push_back(Item::hline(144, 6048, 10224));
    for (int top = 6480; top <= 9504; top += 432)
        d.items.push_back(Item::hline(144, top, 10215));

    report::Band &foot = l.pageFooter;
    foot.height = 450;
    foot.items = {
        Item::hline(144, 0, 10215),
        Item::label(QStringLiteral("%d"), 144, 144, 1800, 285, Qt::AlignLeft, arial(6.75, false)),
        Item::label(QStringLiteral("Tallowby v1.0.0"), 4158, 144, 2304, 300, Qt::AlignHCenter, arial(6.75, true)),
    };
    return l;
}

report::Layout rptWeapons(const QPageSize &paper) {
    report::Layout l;
    applySettings(l, nameOf(ReportKind::Weapons), paper);
    l.pageHeader.height = 1905;
    l.pageFooter.height = 360;
    report::Band &d = l.detail;
    d.height = 4635;
    pair(d, QStringLiteral("WeaponID:"), 648, 1620, QStringLiteral("WeaponID"), 2448, 1800, 432, 240);
    pair(d, QStringLiteral("Manufacturer:"), 1512, 1620, QStringLiteral("Manufacturer"), 3312, 1800, 1152, 240);
    pair(d, QStringLiteral("CalGauge:"), 1800, 1620, QStringLiteral("CalGauge"), 3600, 1800, 1728, 240);
    return l;
}

report::Layout rptKills(const QPageSize &paper) {
    report::Layout l;
    applySettings(l, nameOf(ReportKind::Kills), paper);

    titledHeader(l.pageHeader, QStringLiteral("KILL  RECORDS"), 2055, 1584);

    // One section per kill: who, what, where and when on the left; the weapon
    // and the measures on the right; the notes across the foot, growing as needed.
    report::Band &d = l.detail;
    const int row = 288;
    const int first = 144;
    const struct {
        const char *label;
        const char *field;
    } left[] = {{"HUNTER", "Hunter"},   {"ANIMAL", "Animal"}, {"KILL DATE", "KillDate"}, {"LOCATION", "Location"},
                {"WEATHER", "Weather"}, {"GPS", "GPS"},       {"QUANTITY", "Qty"},       {"KILL ID", "KillID"}},
      right[] = {
          {"WEAPON", "Weapon"}, {"CAL / GAUGE", "CalGauge"}, {"BULLET", "Bullet"}, {"B && C POINTS", "BCPoints"}};
    int top = first;
    for (const auto &r : left) {
        pair(d, QString::fromLatin1(r.label), 144, 1440, QString::fromLatin1(r.field), 1656, 3600, top, row);
        top += row;
    }
    top = first;
    for (const auto &r : right) {
        QString label = QString::fromLatin1(r.label).replace(QStringLiteral("&&"), QStringLiteral("&"));
        pair(d, label, 5472, 1584, QString::fromLatin1(r.field), 7128, 3240, top, row);
        top += row;
    }
    // A measure and its unit side by side; the number as stored, whole, in a
    // box wide enough for the longest one.
    const struct {
        const char *label;
        const char *number;
        const char *unit;
    } measures[] = {
        {"WEIGHT", "Weight", "WType"}, {"RACK (POINTS)", "Rack", nullptr}, {"DISTANCE", "Distance", "DType"}};
    for (const auto &m : measures) {
        d.items.push_back(Item::label(QString::fromLatin1(m.label), 5472, top, 1584, row));
        d.items.push_back(Item::field(QString::fromLatin1(m.number), 7128, top, 1584, row, Qt::AlignRight));
        if (m.unit)
            d.items.push_back(Item::field(QString::fromLatin1(m.unit), 8784, top, 1584, row));
        top += row;
    }
    const int notesTop = first + 8 * row + 144;
    d.items.push_back(Item::label(QStringLiteral("NOTES"), 144, notesTop, 1440, row));
    Item notes = Item::field(QStringLiteral("Notes"), 1656, notesTop, 8712, row);
    notes.canGrow = true;
    d.items.push_back(notes);
    d.items.push_back(Item::hline(144, notesTop + row + 144, 10224));
    d.height = std::max(2730, notesTop + row + 216);

    pagedFooter(l.pageFooter);
    return l;
}

report::Layout rptLicences(const QPageSize &paper) {
    report::Layout l;
    applySettings(l, nameOf(ReportKind::Licences), paper);

    titledHeader(l.pageHeader, QStringLiteral("HUNTING  LICENCES"), 2055, 1584);

    // One section per licence: who holds it and what it is on the left, when
    // it is valid and its tags on the right, the notes across the foot.
    report::Band &d = l.detail;
    const int row = 288;
    const int first = 144;
    const struct {
        const char *label;
        const char *field;
        const char *format;
    } left[] = {{"HUNTER", "Hunter", nullptr},       {"STATE / PROV", "State", nullptr},
                {"LICENCE", "LicenceName", nullptr}, {"NUMBER", "LicenceNo", nullptr},
                {"SPECIES", "Animal", nullptr},      {"LICENCE ID", "LicenceID", nullptr}},
      right[] = {{"SEASON", "Season", nullptr}, {"VALID FROM", "ValidFrom", nullptr}, {"VALID TO", "ValidTo", nullptr},
                 {"TAGS", "Tags", "#,##0"},     {"TAGS USED", "TagsUsed", "#,##0"},   {"COST", "Cost", "#,##0.00"}};
    int top = first;
    for (const auto &r : left) {
        pair(d, QString::fromLatin1(r.label), 144, 1440, QString::fromLatin1(r.field), 1656, 3600, top, row);
        top += row;
    }
    top = first;
    for (const auto &r : right) {
        d.items.push_back(Item::label(QString::fromLatin1(r.label), 5472, top, 1584, row));
        d.items.push_back(Item::field(QString::fromLatin1(r.field), 7128, top, 3240, row, Qt::AlignLeft,
                                      r.format ? QString::fromLatin1(r.format) : QString()));
        top += row;
    }
    const int notesTop = first + 6 * row + 144;
    d.items.push_back(Item::label(QStringLiteral("NOTES"), 144, notesTop, 1440, row));
    Item notes = Item::field(QStringLiteral("Notes"), 1656, notesTop, 8712, row);
    notes.canGrow = true;
    d.items.push_back(notes);
    d.items.push_back(Item::hline(144, notesTop + row + 144, 10224));
    d.height = notesTop + row + 216;

    pagedFooter(l.pageFooter);
    return l;
}

report::Layout layoutFor(ReportKind kind, const QPageSize &paper) {
    switch (kind) {
    case ReportKind::Hunters:
        return rptHunters(paper);
    case ReportKind::Weapons:
        return rptWeapons(paper);
    case ReportKind::Kills:
        return rptKills(paper);
    case ReportKind::Licences:
        return rptLicences(paper);
    }
    return rptHunters(paper);
}

ReportPreview *openPreview(ReportKind kind) {
    return previewSlot(kind).data();
}

ReportPreview *showReport(ReportKind kind) {
    ReportPreview::checkFault(ReportPreview::Stage::Show);
    report::TablePtr rows = dataReport().run(commandOf(kind));
    auto sheet = std::make_shared<report::Report>(layoutFor(kind), std::move(rows));
    QPointer<ReportPreview> &slot = previewSlot(kind);
    if (slot) {
        slot->setReport(std::move(sheet));
    } else {
        QWidget *owner = app::childArea() ? app::childArea()->window() : nullptr;
        slot = new ReportPreview(std::move(sheet), owner);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot.data();
}

} // namespace reports
