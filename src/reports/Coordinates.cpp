#include "reports/Coordinates.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <vector>

namespace reports {

namespace {

struct Part {
    QChar letter;        // N, S, E, W or none
    QStringList numbers; // one to three: degrees, minutes, seconds
};

// One value from its numbers and letter; nullopt when malformed or out of range.
std::optional<double> valueOf(const Part &part, double limit) {
    const int n = int(part.numbers.size());
    if (n < 1 || n > 3)
        return std::nullopt;
    double total = 0;
    bool negative = false;
    for (int i = 0; i < n; ++i) {
        QString t = part.numbers.at(i);
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
            // Only the degrees carry a sign, and never beside a letter.
            if (i > 0 || !part.letter.isNull())
                return std::nullopt;
            negative = t.startsWith(QLatin1Char('-'));
            t.remove(0, 1);
        }
        // Only the last number may have a fraction.
        if (i < n - 1 && t.contains(QLatin1Char('.')))
            return std::nullopt;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        if (i > 0 && v >= 60)
            return std::nullopt;
        total += v / std::pow(60.0, i);
    }
    if (total > limit)
        return std::nullopt;
    if (part.letter == QLatin1Char('S') || part.letter == QLatin1Char('W'))
        negative = true;
    return negative ? -total : total;
}

bool isLatitude(QChar letter) {
    return letter == QLatin1Char('N') || letter == QLatin1Char('S');
}

} // namespace

std::optional<Coordinate> parseCoordinate(const QString &text) {
    QString t = text.toUpper();
    // Marks and separators become spaces; letters stand apart from numbers.
    static const QRegularExpression marks(QStringLiteral("[°º˚'′’‘\"″”“,;]"));
    t.replace(marks, QStringLiteral(" "));
    static const QRegularExpression letters(QStringLiteral("([NSEW])"));
    t.replace(letters, QStringLiteral(" \\1 "));
    const QStringList tokens = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));

    std::vector<Part> parts(1);
    bool anyLetter = false;
    for (const QString &token : tokens) {
        Part &current = parts.back();
        if (token.size() == 1 && letters.match(token).hasMatch()) {
            anyLetter = true;
            const QChar letter = token.at(0);
            if (current.numbers.isEmpty()) {
                if (!current.letter.isNull())
                    return std::nullopt;
                current.letter = letter; // before its numbers
            } else if (current.letter.isNull()) {
                current.letter = letter; // after its numbers: the value ends here
                parts.emplace_back();
            } else {
                parts.push_back(Part{letter, {}});
            }
        } else if (number.match(token).hasMatch()) {
            current.numbers.append(token);
        } else {
            return std::nullopt;
        }
    }
    if (parts.back().numbers.isEmpty() && parts.back().letter.isNull())
        parts.pop_back();

    if (!anyLetter) {
        // Without letters the numbers split evenly: latitude, then longitude.
        if (parts.size() != 1)
            return std::nullopt;
        const QStringList all = parts.front().numbers;
        if (all.size() % 2 != 0 || all.size() > 6)
            return std::nullopt;
        const auto half = all.size() / 2;
        parts = {Part{QChar(), all.mid(0, half)}, Part{QChar(), all.mid(half)}};
    }
    if (parts.size() != 2)
        return std::nullopt;
    // Letters say which value is which; a value without one is the other.
    const Part *lat = &parts[0];
    const Part *lon = &parts[1];
    const auto role = [](const Part &p) { return p.letter.isNull() ? 0 : (isLatitude(p.letter) ? 1 : 2); };
    const int first = role(parts[0]), second = role(parts[1]);
    if (first == second && first != 0)
        return std::nullopt;
    if (first == 2 || second == 1)
        std::swap(lat, lon);
    const auto latitude = valueOf(*lat, 90);
    const auto longitude = valueOf(*lon, 180);
    if (!latitude || !longitude)
        return std::nullopt;
    return Coordinate{*latitude, *longitude};
}

} // namespace reports
