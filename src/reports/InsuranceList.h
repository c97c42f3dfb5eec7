#pragma once

// The weapons insurance list: every weapon grouped by type, with subtotals
// and a grand total of cost and of value now, headed by the owner's name and
// address, through the report engine and its preview.

#include "printing/Report.h"

#include <QStringList>

class ReportPreview;

namespace reports {

// The list's rows from the weapons table's rows: per type a heading row, its
// weapons (by maker and model), a subtotal row and a spacer; then the grand
// total. Amounts are money text in the regional currency format; a weapon
// without a serial number shows NoSerialMark in place of it.
report::TablePtr insuranceRows(const report::Table &weapons);
inline const QString NoSerialMark = QStringLiteral("NONE *");

// The layout; ownerLines (name, address, city line) head every page.
report::Layout rptInsurance(const QStringList &ownerLines, const QPageSize &paper = QPageSize());

// The owner's name and address as stored, empty lines left out.
QStringList ownerLines();

// Reads the weapons afresh and shows the list in its modeless preview
// (one window: showing it again refreshes it). Throws AppError.
ReportPreview *showInsuranceList();

} // namespace reports
