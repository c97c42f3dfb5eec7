#pragma once

// The pieces of reading a number out of text that the record windows'
// conversions (Convert) and the import's cells (imports::ImportValues) share,
// so that both read blanks, groups and the mark that could mean thousands
// or a fraction alike.

#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace numbertext {

// A blank: white space, the no-break space and the narrow no-break space
// (French and Swedish grouping).
bool isBlank(QChar c);
QString trimBlanks(const QString &text);
QString withoutBlanks(const QString &text);

// The text as a refusal shows it, in quotes; a long one cut short.
QString quoted(const QString &text);

// One or more of 0-9 and nothing else.
bool asciiDigits(QStringView text);

// Digits with a dot, checked already; beyond a double it is infinite, to be
// refused as too large rather than as no number.
double plainNumber(const QString &digits);

// "1,234.5" in English, "1.234,5" in German, "1 234,5" in French: the
// decimal separator of the locale, grouping marks (its own, or blanks)
// only between groups of the whole part. No sign, no symbol.
std::optional<double> regionalNumber(const QString &body, const QLocale &locale);

// One comma or dot with one to three digits before it (not a lone 0) and
// exactly three after: thousands in one region, a fraction in another. Only
// a mark that can be read as a decimal separator makes it so (the dot
// everywhere, the comma where it is the region's); a comma that groups
// thousands where the dot is the decimal separator is plain.
bool ambiguous(const QString &body, const QLocale &locale);

} // namespace numbertext
