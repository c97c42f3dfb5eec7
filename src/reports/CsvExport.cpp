#include "reports/CsvExport.h"

#include "store/AppError.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <charconv>

namespace reports::csv {

namespace {
// The shortest text that reads back to the stored number: a single-precision
// 899.95 as "899.95", never with an exponent or grouping.
template <typename Number> QString wholeNumber(Number value) {
    if (value == 0)
        return QStringLiteral("0");
    char buffer[512];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        return QString::number(double(value), 'g', 17);
    return QString::fromLatin1(buffer, end - buffer);
}

[[noreturn]] void refuse(const QString &path, const QString &reason) {
    throw AppError(
        ErrorNumber::PathFileAccess,
        QStringLiteral("The file %1 could not be written: %2").arg(QFileInfo(path).absoluteFilePath(), reason));
}
} // namespace

QString cellText(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(Qt::ISODate);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(value.toLongLong());
    case QMetaType::Float:
        return wholeNumber(value.toFloat());
    case QMetaType::Double:
        return wholeNumber(value.toDouble());
    default:
        return value.toString();
    }
}

QString quoted(const QString &text) {
    const bool needs = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needs)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

void write(const QString &path, const QStringList &headers, int rowCount,
           const std::function<QVariant(int, int)> &cell) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        refuse(path, file.errorString());
    const auto line = [&](const QStringList &cells) {
        QStringList out;
        out.reserve(cells.size());
        for (const QString &c : cells)
            out.append(quoted(c));
        file.write((out.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
    };
    file.write("\xEF\xBB\xBF");
    line(headers);
    QStringList cells;
    for (int r = 0; r < rowCount; ++r) {
        cells.clear();
        for (int c = 0; c < headers.size(); ++c)
            cells.append(cellText(cell(r, c)));
        line(cells);
    }
    // Nothing reaches the final name unless every byte was written.
    if (!file.commit())
        refuse(path, file.errorString());
}

} // namespace reports::csv
