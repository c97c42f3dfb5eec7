#include "platform/Convert.h"

#include "store/AppError.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace Convert {

namespace {

[[noreturn]] void typeMismatch() {
    throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
}
[[noreturn]] void overflow() {
    throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
}

bool isBlank(QChar c) {
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

QString stripBlanks(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isBlank(c))
            out.append(c);
    return out;
}

// Reads the text or returns false; never throws.
bool parse(const QString &text, double &value) {
    const QLocale locale;
    QString s = stripBlanks(text);
    if (s.isEmpty())
        return false;
    bool negative = false;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    }
    for (const QString &symbol :
         {locale.currencySymbol(QLocale::CurrencySymbol), locale.currencySymbol(QLocale::CurrencyIsoCode)}) {
        const QString bare = stripBlanks(symbol);
        if (!bare.isEmpty())
            s.remove(bare);
    }
    // Blanks are gone already; a visible grouping mark is dropped wherever it stands.
    const QString group = stripBlanks(locale.groupSeparator());
    if (!group.isEmpty() && group != locale.decimalPoint())
        s.remove(group);
    if (s.isEmpty())
        return false;
    bool ok = false;
    double v = locale.toDouble(s, &ok);
    if (!ok) {
        // A sign the locale writes differently (a plain '-' or '+') is still a sign.
        const QString c = QString(s).replace(locale.decimalPoint(), QStringLiteral("."));
        v = QLocale::c().toDouble(c, &ok);
    }
    if (!ok || !std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

} // namespace

bool isNumeric(const QString &text) {
    double v = 0;
    return parse(text, v);
}

double toDouble(const QString &text) {
    double v = 0;
    if (!parse(text, v))
        typeMismatch();
    return v;
}

double roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5)
        return floor + 1;
    if (diff < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::int16_t toInt16(const QString &text) {
    const double rounded = roundHalfEven(toDouble(text));
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        overflow();
    return std::int16_t(rounded);
}

float toSingle(const QString &text) {
    const double v = toDouble(text);
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        overflow();
    return float(v);
}

QString currency(double value) {
    return QLocale().toCurrencyString(value);
}

QString fixed2(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

QString shortDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString shortDate(const QDate &date) {
    return date.isValid() ? QLocale().toString(date, shortDateFormat()) : QString();
}

QDate toDate(const QString &text) {
    const QString s = text.trimmed();
    const QLocale locale;
    QDate d = locale.toDate(s, shortDateFormat());
    if (!d.isValid()) {
        d = locale.toDate(s, QLocale::ShortFormat);
        // Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
        if (d.isValid() && d.year() < 1930)
            d = d.addYears(100);
    }
    if (!d.isValid())
        d = QDate::fromString(s, Qt::ISODate);
    if (!d.isValid())
        typeMismatch();
    return d;
}

} // namespace Convert
