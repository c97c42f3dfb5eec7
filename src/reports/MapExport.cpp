#include "reports/MapExport.h"

#include "reports/Coordinates.h"
#include "store/AppError.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <optional>

namespace reports::map {

namespace {

QString textOf(const report::Table &t, const std::vector<QVariant> &row, const char *field) {
    const int c = t.column(QString::fromLatin1(field));
    if (c < 0 || c >= int(row.size()))
        return QString();
    return report::formatValue(row[std::size_t(c)]).trimmed();
}

QDate dateOf(const report::Table &t, const std::vector<QVariant> &row) {
    const int c = t.column(QStringLiteral("KillDate"));
    return c < 0 || c >= int(row.size()) ? QDate() : row[std::size_t(c)].toDate();
}

// The fields that are neither name, time nor place, one "Label: value" a line.
QString description(const report::Table &t, const std::vector<QVariant> &row) {
    const auto withUnit = [&](const char *number, const char *unit) {
        const QString n = textOf(t, row, number);
        if (n.isEmpty() || n == QLatin1String("0"))
            return QString();
        const QString u = textOf(t, row, unit);
        return u.isEmpty() ? n : n + QLatin1Char(' ') + u;
    };
    const std::pair<const char *, QString> lines[] = {
        {"Kill ID", textOf(t, row, "KillID")},        {"Location", textOf(t, row, "Location")},
        {"Weather", textOf(t, row, "Weather")},       {"Weapon", textOf(t, row, "Weapon")},
        {"Cal / Gauge", textOf(t, row, "CalGauge")},  {"Bullet", textOf(t, row, "Bullet")},
        {"Weight", withUnit("Weight", "WType")},      {"Rack", textOf(t, row, "Rack")},
        {"B & C Points", textOf(t, row, "BCPoints")}, {"Distance", withUnit("Distance", "DType")},
        {"Quantity", textOf(t, row, "Qty")},          {"GPS", textOf(t, row, "GPS")},
        {"Notes", textOf(t, row, "Notes")},
    };
    QStringList out;
    for (const auto &[label, value] : lines)
        if (!value.isEmpty())
            out.append(QString::fromLatin1(label) + QStringLiteral(": ") + value);
    return out.join(QLatin1Char('\n'));
}

QString nameOf(const report::Table &t, const std::vector<QVariant> &row) {
    const QString animal = textOf(t, row, "Animal"), hunter = textOf(t, row, "Hunter");
    if (animal.isEmpty() || hunter.isEmpty())
        return animal + hunter;
    return animal + QStringLiteral(", ") + hunter;
}

QString number(double v) {
    return QString::number(v, 'f', 6);
}

[[noreturn]] void refuse(const QString &path, const QString &reason) {
    throw AppError(
        ErrorNumber::PathFileAccess,
        QStringLiteral("The file %1 could not be written: %2").arg(QFileInfo(path).absoluteFilePath(), reason));
}

} // namespace

Outcome exportKills(const QString &path, const report::Table &kills) {
    const bool kml = QFileInfo(path).suffix().compare(QLatin1String("kml"), Qt::CaseInsensitive) == 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        refuse(path, file.errorString());
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    if (kml) {
        xml.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
        xml.writeStartElement(QStringLiteral("kml"));
        xml.writeStartElement(QStringLiteral("Document"));
        xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Kills"));
    } else {
        xml.writeDefaultNamespace(QStringLiteral("http://www.topografix.com/GPX/1/1"));
        xml.writeStartElement(QStringLiteral("gpx"));
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
        xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Tallowby"));
    }
    Outcome outcome;
    for (const auto &row : kills.rows) {
        const QString gps = textOf(kills, row, "GPS");
        const std::optional<Coordinate> at = parseCoordinate(gps);
        if (!at) {
            outcome.skipped.append(textOf(kills, row, "KillID") + QStringLiteral("  (") + gps + QLatin1Char(')'));
            continue;
        }
        const QDate date = dateOf(kills, row);
        // 180 east and 180 west are one meridian; GPX takes only the west one.
        const double longitude = at->longitude >= 180 ? -180 : at->longitude;
        if (kml) {
            xml.writeStartElement(QStringLiteral("Placemark"));
            xml.writeTextElement(QStringLiteral("name"), nameOf(kills, row));
            xml.writeTextElement(QStringLiteral("description"), description(kills, row));
            if (date.isValid()) {
                xml.writeStartElement(QStringLiteral("TimeStamp"));
                xml.writeTextElement(QStringLiteral("when"), date.toString(Qt::ISODate));
                xml.writeEndElement();
            }
            xml.writeStartElement(QStringLiteral("Point"));
            // KML puts the longitude first.
            xml.writeTextElement(QStringLiteral("coordinates"),
                                 number(longitude) + QLatin1Char(',') + number(at->latitude));
            xml.writeEndElement();
            xml.writeEndElement();
        } else {
            xml.writeStartElement(QStringLiteral("wpt"));
            xml.writeAttribute(QStringLiteral("lat"), number(at->latitude));
            xml.writeAttribute(QStringLiteral("lon"), number(longitude));
            // The schema fixes the order: time, name, then desc.
            if (date.isValid())
                xml.writeTextElement(QStringLiteral("time"), date.toString(Qt::ISODate) + QStringLiteral("T00:00:00Z"));
            xml.writeTextElement(QStringLiteral("name"), nameOf(kills, row));
            xml.writeTextElement(QStringLiteral("desc"), description(kills, row));
            xml.writeEndElement();
        }
        ++outcome.written;
    }
    if (kml)
        xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError() || !file.commit())
        refuse(path, file.errorString());
    return outcome;
}

QString skippedMessage(const Outcome &outcome) {
    return QStringLiteral("%1 kill(s) written. These kills were left out because their GPS text holds no "
                          "coordinates:\n\n")
               .arg(outcome.written) +
           outcome.skipped.join(QLatin1Char('\n'));
}

} // namespace reports::map
