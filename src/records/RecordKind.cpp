#include "records/RecordKind.h"

#include "platform/Clock.h"
#include "platform/Convert.h"

#include <QDate>

namespace records {

namespace {
// Digits only, so that "1.5", "-2" and "1,000" are refused rather than read
// as some other number by the regional rules.
bool wholeNumber(const QString &value, int least, int most) {
    if (value.isEmpty() || value.size() > 9)
        return false;
    for (const QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return value.toInt() >= least && value.toInt() <= most;
}
} // namespace

QList<Refusal> refusals(const Kind &kind, const Values &values) {
    QList<Refusal> out;
    for (const Rule &r : kind.rules) {
        const QString field = QString::fromLatin1(r.field);
        const QString value = values.value(field);
        bool refused = false;
        switch (r.check) {
        case Rule::Required:
            refused = value.isEmpty();
            break;
        case Rule::NotAfterToday:
            refused = dateValue(value).isValid() && dateValue(value) > Clock::today();
            break;
        case Rule::NumberOrEmpty:
            refused = !value.isEmpty() && !Convert::isNumeric(value);
            break;
        case Rule::WholeNumber:
            refused = !wholeNumber(value, r.least, r.most);
            break;
        case Rule::NotBefore: {
            const QDate other = dateValue(values.value(QString::fromLatin1(r.other)));
            refused = dateValue(value).isValid() && other.isValid() && dateValue(value) < other;
            break;
        }
        }
        if (refused)
            out.append({field, QString::fromLatin1(r.text), &r});
    }
    return out;
}

int fieldIndex(const Kind &kind, const QString &field) {
    for (std::size_t i = 0; i < kind.fields.size(); ++i)
        if (field == QLatin1String(kind.fields[i].field))
            return int(i);
    return -1;
}

QDate dateValue(const QString &value) {
    return QDate::fromString(value, Qt::ISODate);
}

QString dateText(const QDate &date) {
    return date.toString(Qt::ISODate);
}

} // namespace records
