#include "text/NumberText.h"

#include <QStringList>
#include <limits>

namespace numbertext {

bool isBlank(QChar c) {
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

QString withoutBlanks(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isBlank(c))
            out.append(c);
    return out;
}

QString trimBlanks(const QString &text) {
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

QString quoted(const QString &text) {
    constexpr qsizetype most = 40;
    const QString t = text.size() > most ? text.left(most) + QChar(0x2026) : text;
    return QLatin1Char('"') + t + QLatin1Char('"');
}

bool asciiDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

double plainNumber(const QString &digits) {
    bool ok = false;
    const double v = QLocale::c().toDouble(digits, &ok);
    return ok ? v : std::numeric_limits<double>::infinity();
}

namespace {

// Groups of three after a first group of one to three digits that does not
// start with 0, or the groups as the locale itself writes the number.
bool wellGrouped(const QStringList &groups, const QLocale &locale) {
    bool threes = !groups.front().startsWith(QLatin1Char('0'));
    for (qsizetype i = 0; i < groups.size() && threes; ++i) {
        const qsizetype n = groups.at(i).size();
        threes = asciiDigits(groups.at(i)) && n <= 3 && (i == 0 || n == 3);
    }
    if (threes)
        return true;
    const QString digits = groups.join(QString());
    if (digits.size() > 18 || !asciiDigits(digits))
        return false;
    return locale.toString(digits.toLongLong()) == groups.join(locale.groupSeparator());
}

} // namespace

std::optional<double> regionalNumber(const QString &body, const QLocale &locale) {
    const QString point = locale.decimalPoint();
    QString group = withoutBlanks(locale.groupSeparator());
    if (group == point)
        group.clear();
    const qsizetype at = body.indexOf(point);
    const QString whole = at < 0 ? body : body.left(at);
    const QString fraction = at < 0 ? QString() : body.mid(at + point.size());
    if (at >= 0 && !asciiDigits(fraction))
        return std::nullopt;
    QStringList groups;
    QString part;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const bool mark = !group.isEmpty() && QStringView(whole).mid(i).startsWith(group);
        if (mark || isBlank(whole.at(i))) {
            groups.append(part);
            part.clear();
            if (mark)
                i += group.size() - 1;
            continue;
        }
        part.append(whole.at(i));
    }
    groups.append(part);
    if (!asciiDigits(groups.front()) || (groups.size() > 1 && !wellGrouped(groups, locale)))
        return std::nullopt;
    return plainNumber(groups.join(QString()) + (at < 0 ? QString() : QLatin1Char('.') + fraction));
}

bool ambiguous(const QString &body, const QLocale &locale) {
    const qsizetype n = body.size();
    if (n < 5 || n > 7 || body.front() == QLatin1Char('0'))
        return false;
    const QChar mark = body.at(n - 4);
    if (mark != QLatin1Char('.') && mark != QLatin1Char(','))
        return false;
    if (!asciiDigits(QStringView(body).left(n - 4)) || !asciiDigits(QStringView(body).right(3)))
        return false;
    return mark == QLatin1Char('.') || QString(mark) == locale.decimalPoint();
}

} // namespace numbertext
