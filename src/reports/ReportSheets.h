#pragma once

// The report sheets: the hunter datasheet, the weapon report, the kill
// report and the licence report, and showing them in their preview windows.

#include "printing/Report.h"

class ReportPreview;

namespace reports {

enum class ReportKind { Hunters, Weapons, Kills, Licences };

// The layouts, with the settings every report applies (owner's name as the
// title, width, orientation, margins, base font, caption).
// The paper is the default printer's (or the locale's when there is none).
report::Layout rptHunters(const QPageSize &paper = QPageSize());
report::Layout rptWeapons(const QPageSize &paper = QPageSize());
report::Layout rptKills(const QPageSize &paper = QPageSize());
report::Layout rptLicences(const QPageSize &paper = QPageSize());
report::Layout layoutFor(ReportKind kind, const QPageSize &paper = QPageSize());

// Applies the report settings to a layout one by one; a setting that cannot
// be applied is reported ("DATA REPORT ERROR: ") and the report goes on with
// the settings made so far.
void applySettings(report::Layout &layout, const QString &name, const QPageSize &paper = QPageSize());

// Runs the report's command afresh and shows the report in its modeless
// preview window (one window per report: showing it again refreshes it and
// brings it to the front). Throws AppError when it cannot be shown.
ReportPreview *showReport(ReportKind kind);
// The open preview of a report, or nullptr.
ReportPreview *openPreview(ReportKind kind);

} // namespace reports
