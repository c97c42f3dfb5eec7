#include "text/CellText.h"

#include "text/Convert.h"

#include <QDate>
#include <QVariant>

QString cellTextOf(const QVariant &value, CellFormat format) {
    if (value.isNull() || !value.isValid())
        return QString();
    switch (format) {
    case CellFormat::Money:
        return Convert::currency(value.toDouble());
    case CellFormat::Fixed2:
        return Convert::fixed2(value.toDouble());
    case CellFormat::ShortDate:
        return value.typeId() == QMetaType::QDate ? Convert::shortDate(value.toDate()) : value.toString();
    case CellFormat::Text:
        break;
    }
    return value.toString();
}
