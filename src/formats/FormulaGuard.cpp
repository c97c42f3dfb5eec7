#include "formats/FormulaGuard.h"

#include <QRegularExpression>

namespace FormulaGuard {

namespace {
// Apostrophes first and then a formula-like rest: these texts get one more.
bool needsGuard(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('\''))
        ++i;
    return formulaLike(i == 0 ? text : text.mid(i));
}
} // namespace

bool formulaLike(const QString &text) {
    if (text.isEmpty())
        return false;
    switch (text.at(0).unicode()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '+':
    case '-': {
        static const QRegularExpression number(QStringLiteral("^[+-][0-9]+(\\.[0-9]+)?$"));
        return !number.match(text).hasMatch();
    }
    default:
        return false;
    }
}

QString guarded(const QString &text) {
    return needsGuard(text) ? QLatin1Char('\'') + text : text;
}

QString unguarded(const QString &text) {
    if (text.startsWith(QLatin1Char('\'')) && needsGuard(text.mid(1)))
        return text.mid(1);
    return text;
}

} // namespace FormulaGuard
