#pragma once

// Conversions between what the user types or a list shows and the values the
// store keeps, by the user's regional rules (QLocale(), the default locale).
// Failures throw AppError: 13 (type mismatch) for text that is not a number
// or date, 6 (overflow) for a number out of range.

#include <QDate>
#include <QString>
#include <cstdint>

namespace Convert {

// Whether the text reads as a number: the regional decimal separator,
// grouping separators, a sign or parentheses, and the currency symbol are
// accepted; empty text is not a number.
bool isNumeric(const QString &text);

// The number the text holds, by the rules of isNumeric.
double toDouble(const QString &text);

// A 16-bit whole number: a fraction rounds half to even (12.5 -> 12,
// 13.5 -> 14); outside -32768..32767 fails with error 6.
std::int16_t toInt16(const QString &text);

// Money or dues typed or copied from a list ("$1,250.00", "1250") as a
// single-precision number; beyond its range fails with error 6.
float toSingle(const QString &text);

// Half-to-even rounding to a whole number.
double roundHalfEven(double value);

// Money in the regional currency format (symbol, grouping, the regional
// number of decimals): 1250 -> "$1,250.00".
QString currency(double value);

// "#####0.00": at least one digit, exactly two decimals, no grouping, the
// regional decimal separator: 150 -> "150.00".
QString fixed2(double value);

// The regional short date, always with a four-digit year so that it reads
// back as the same day.
QString shortDate(const QDate &date);
QString shortDateFormat();
// A date from its regional short form (four- or two-digit year) or ISO text;
// fails with error 13 when the text is no date.
QDate toDate(const QString &text);

} // namespace Convert
