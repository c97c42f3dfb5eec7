#pragma once

// Conversions between what the user types or a list shows and the values the
// store keeps, by the user's regional rules (QLocale(), the default locale).
// Failures throw AppError: 13 (type mismatch) for text that is not a number
// or date, 6 (overflow) for a number out of range.

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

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

// An amount of money as the record windows and the import both read it:
// the regional form ("1.250,50 €" in Germany, "1 250,50 kr" in Sweden:
// its decimal separator, its grouping or blanks between groups of three, the
// currency symbol or code, a sign or parentheses), or the plain form other
// programs write ("1250.50", "1.5e3"), which has no grouping and a dot. A
// text one region reads as thousands and another as a fraction ("1,300"
// where the comma is the decimal separator, "1.300" anywhere but in the
// program's own export, whose numbers have a dot) is refused with both
// readings. Empty text gives no value and no reason.
struct Money {
    // The amount; for a text refused as one of two readings, the region's
    // own reading (what the program's own texts mean).
    std::optional<double> value;
    QString reason;        // why the text is refused, in words; empty when it is not
    bool tooLarge = false; // beyond single precision
    bool refused() const { return !reason.isEmpty(); }
    bool twoReadings() const { return value && refused(); }
};
Money readMoney(const QString &text, const QLocale &locale = QLocale(), bool dotDecimal = false);

// Money or dues typed or copied from a list ("$1,250.00", "1250") as a
// single-precision number, by readMoney (of two readings, the region's);
// no amount fails with error 13, beyond its range with error 6.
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
