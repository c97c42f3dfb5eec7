#include "store/Statistics.h"

#include <algorithm>
#include <functional>

namespace store::statistics {

namespace {

// The season a kill falls in, seasons starting in month ?1; written once, as
// every query that tells seasons must tell them alike.
#define SEASON_OF_KILL "CAST(strftime('%Y', KillDate) AS INTEGER) - (CAST(strftime('%m', KillDate) AS INTEGER) < ?1)"
constexpr const char *SqlSeasons =
    "SELECT DISTINCT " SEASON_OF_KILL " AS Season FROM tblKills WHERE KillDate IS NOT NULL ORDER BY Season DESC";
// The seasons query over one side of a split (?2): a number sorts before
// every text and a blob after, so the two sides hold every dated kill.
constexpr const char *SqlSeasonsBefore =
    "SELECT DISTINCT " SEASON_OF_KILL
    " AS Season FROM tblKills WHERE KillDate IS NOT NULL AND KillDate < ?2 ORDER BY Season DESC";
constexpr const char *SqlSeasonsFrom =
    "SELECT DISTINCT " SEASON_OF_KILL " AS Season FROM tblKills WHERE KillDate >= ?2 ORDER BY Season DESC";
// The earliest and latest dates kept as text beginning with a digit, each
// found in the index. The bounds are texts that are no numbers, so that the
// column's affinity leaves them texts and dates kept as numbers stay out.
constexpr const char *SqlFirstDate = "SELECT min(KillDate) FROM tblKills WHERE KillDate > '/' AND KillDate < ':'";
constexpr const char *SqlLastDate = "SELECT max(KillDate) FROM tblKills WHERE KillDate > '/' AND KillDate < ':'";
constexpr const char *SqlLatestSeason =
    "SELECT " SEASON_OF_KILL " FROM tblKills WHERE KillDate IS NOT NULL AND strftime('%m', KillDate) IS NOT"
    " NULL ORDER BY KillDate DESC LIMIT 1";
#undef SEASON_OF_KILL
// ?1 and ?2 bound the season (from, before) as ISO dates; ?3 the start month.
constexpr const char *SqlByAnimal = "SELECT COALESCE(Animal, ''), COUNT(*), COALESCE(SUM(Qty), 0) FROM tblKills "
                                    "WHERE KillDate >= ?1 AND KillDate < ?2 GROUP BY 1 ORDER BY 3 DESC, 1";
constexpr const char *SqlByHunter = "SELECT COALESCE(Hunter, ''), COUNT(*), COALESCE(SUM(Qty), 0) FROM tblKills "
                                    "WHERE KillDate >= ?1 AND KillDate < ?2 GROUP BY 1 ORDER BY 3 DESC, 1";
constexpr const char *SqlByWeapon = "SELECT COALESCE(Weapon, ''), COUNT(*), COALESCE(SUM(Qty), 0) FROM tblKills "
                                    "WHERE KillDate >= ?1 AND KillDate < ?2 GROUP BY 1 ORDER BY 3 DESC, 1";
constexpr const char *SqlByMonth =
    "SELECT CAST(strftime('%m', KillDate) AS INTEGER) AS M, COUNT(*), COALESCE(SUM(Qty), 0) FROM tblKills "
    "WHERE KillDate >= ?1 AND KillDate < ?2 GROUP BY M ORDER BY (M - ?3 + 12) % 12";
// Kilos and meters are converted only to rank; the row with the largest
// converted amount gives the stored amount and unit (SQLite takes the bare
// columns of an aggregate query from the row that holds the MAX).
constexpr const char *SqlHeaviest =
    "SELECT Animal, MAX(CASE WType WHEN 'Kilos' THEN Weight * 2.20462262185 ELSE Weight END), Weight, WType, "
    "Hunter, KillDate FROM tblKills WHERE KillDate >= ?1 AND KillDate < ?2 AND Weight > 0 "
    "AND WType IN ('Pounds', 'Kilos') GROUP BY Animal ORDER BY Animal";
constexpr const char *SqlLongest =
    "SELECT Animal, MAX(CASE DType WHEN 'Meters' THEN Distance * 1.09361329834 ELSE Distance END), Distance, "
    "DType, Hunter, KillDate FROM tblKills WHERE KillDate >= ?1 AND KillDate < ?2 AND Distance > 0 "
    "AND DType IN ('Yards', 'Meters') GROUP BY Animal ORDER BY Animal";
constexpr const char *SqlTotals =
    "SELECT COUNT(*), COALESCE(SUM(Qty), 0) FROM tblKills WHERE KillDate >= ?1 AND KillDate < ?2";

std::vector<Count> counts(Connection &c, const char *sql, const QString &from, const QString &before,
                          int startMonth = 0) {
    Statement &s = c.cached(sql);
    StatementUse use(s);
    s.bind(1, from).bind(2, before);
    if (startMonth > 0)
        s.bind(3, startMonth);
    std::vector<Count> out;
    while (s.step())
        out.push_back(Count{s.text(0), s.int64(1), s.int64(2)});
    return out;
}

std::vector<Best> best(Connection &c, const char *sql, const QString &from, const QString &before) {
    Statement &s = c.cached(sql);
    StatementUse use(s);
    s.bind(1, from).bind(2, before);
    std::vector<Best> out;
    while (s.step())
        out.push_back(Best{s.text(0), s.int64(2), s.text(3), s.text(4), QDate::fromString(s.text(5), Qt::ISODate)});
    return out;
}

std::vector<int> seasonsOf(Connection &connection, const char *sql, int startMonth, const QString *split) {
    Statement &s = connection.cached(sql);
    StatementUse use(s);
    s.bind(1, startMonth);
    if (split)
        s.bind(2, *split);
    std::vector<int> out;
    while (s.step())
        if (!s.isNull(0))
            out.push_back(int(s.int64(0)));
    return out;
}

QString textOf(Connection &connection, const char *sql) {
    Statement &s = connection.cached(sql);
    StatementUse use(s);
    return s.step() && !s.isNull(0) ? s.text(0) : QString();
}
} // namespace

std::vector<int> seasons(Connection &connection, int startMonth) {
    return seasonsOf(connection, SqlSeasons, startMonth, nullptr);
}

std::vector<int> seasonsBefore(Connection &connection, int startMonth, const QString &split) {
    return seasonsOf(connection, SqlSeasonsBefore, startMonth, &split);
}

std::vector<int> seasonsFrom(Connection &connection, int startMonth, const QString &split) {
    return seasonsOf(connection, SqlSeasonsFrom, startMonth, &split);
}

std::vector<int> mergedSeasons(const std::vector<int> &a, const std::vector<int> &b) {
    std::vector<int> out(a);
    out.insert(out.end(), b.begin(), b.end());
    std::sort(out.begin(), out.end(), std::greater<>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::optional<QString> seasonsSplit(Connection &connection) {
    const QDate first = QDate::fromString(textOf(connection, SqlFirstDate).left(10), Qt::ISODate);
    const QDate last = QDate::fromString(textOf(connection, SqlLastDate).left(10), Qt::ISODate);
    if (!first.isValid() || !last.isValid() || last <= first)
        return std::nullopt;
    return first.addDays(first.daysTo(last) / 2).toString(Qt::ISODate);
}

std::optional<int> latestSeason(Connection &connection, int startMonth) {
    Statement &s = connection.cached(SqlLatestSeason);
    StatementUse use(s);
    s.bind(1, startMonth);
    if (s.step() && !s.isNull(0))
        return int(s.int64(0));
    return std::nullopt;
}

QString seasonLabel(int startYear, int startMonth) {
    if (startMonth <= 1)
        return QString::number(startYear);
    return QStringLiteral("%1/%2").arg(startYear).arg((startYear + 1) % 100, 2, 10, QLatin1Char('0'));
}

namespace {
// Bounds as ISO text compare as dates do; all seasons take every dated kill.
std::pair<QString, QString> boundsOf(int startMonth, std::optional<int> season) {
    if (!season)
        return {QStringLiteral("0000-01-01"), QStringLiteral("9999-12-31~")};
    return {QDate(*season, startMonth, 1).toString(Qt::ISODate),
            QDate(*season + 1, startMonth, 1).toString(Qt::ISODate)};
}
} // namespace

std::vector<QString> statementsFor(int startMonth, std::optional<int> season) {
    const auto [from, before] = boundsOf(startMonth, season);
    const auto bound = [&](const char *sql, bool seasonsQuery) {
        QString s = QString::fromLatin1(sql);
        if (seasonsQuery)
            return s.replace(QLatin1String("?1"), QString::number(startMonth));
        return s.replace(QLatin1String("?1"), QLatin1Char('\'') + from + QLatin1Char('\''))
            .replace(QLatin1String("?2"), QLatin1Char('\'') + before + QLatin1Char('\''))
            .replace(QLatin1String("?3"), QString::number(startMonth));
    };
    std::vector<QString> out{bound(SqlSeasons, true)};
    for (const char *sql : {SqlByAnimal, SqlByHunter, SqlByWeapon, SqlByMonth, SqlHeaviest, SqlLongest, SqlTotals})
        out.push_back(bound(sql, false));
    return out;
}

Summary compute(Connection &connection, int startMonth, std::optional<int> season) {
    const auto [from, before] = boundsOf(startMonth, season);
    // The groupings sort every kill of the season: in memory, not in a temporary file.
    connection.exec("PRAGMA temp_store = MEMORY");
    Summary out;
    out.byAnimal = counts(connection, SqlByAnimal, from, before);
    out.byHunter = counts(connection, SqlByHunter, from, before);
    out.byWeapon = counts(connection, SqlByWeapon, from, before);
    out.byMonth = counts(connection, SqlByMonth, from, before, startMonth);
    out.heaviest = best(connection, SqlHeaviest, from, before);
    out.longest = best(connection, SqlLongest, from, before);
    Statement &t = connection.cached(SqlTotals);
    StatementUse use(t);
    t.bind(1, from).bind(2, before);
    if (t.step()) {
        out.records = t.int64(0);
        out.qty = t.int64(1);
    }
    return out;
}

} // namespace store::statistics
