#include "reports/DataReport.h"

#include "store/ReadQuery.h"
#include "store/RowStream.h"

namespace reports {

namespace {
constexpr const char *SqlHunter = "SELECT * FROM tblHunters";
constexpr const char *SqlWeapons = "SELECT * FROM tblWeapons";
constexpr const char *SqlKills = "SELECT * FROM tblKills";
constexpr const char *SqlClubs = "SELECT * FROM tblClubs";
// Each licence with how many of its tags are on kills and which ("1:K-5;2:K-9",
// by tag number, for the export with identifiers), before the dates the store
// keeps (every table's last two fields).
constexpr const char *SqlLicences =
    "SELECT l.ID, l.LicenceID, l.Hunter, l.State, l.LicenceName, l.LicenceNo, l.Season, l.ValidFrom, l.ValidTo,"
    " l.Animal, l.Tags, (SELECT count(*) FROM tblLicenceTags t WHERE t.LicenceID = l.LicenceID) AS TagsUsed,"
    " l.Cost, l.Notes,"
    " (SELECT group_concat(s.TagNo || ':' || s.KillID, ';') FROM (SELECT TagNo, KillID FROM tblLicenceTags t"
    " WHERE t.LicenceID = l.LicenceID ORDER BY TagNo) s) AS TaggedKills, l.AddDate, l.ModDate FROM tblLicences l";
} // namespace

const char *DataReport::sql(Command command) {
    switch (command) {
    case Command::cmdHunter:
        return SqlHunter;
    case Command::cmdWeapons:
        return SqlWeapons;
    case Command::cmdKills:
        return SqlKills;
    case Command::cmdClubs:
        return SqlClubs;
    case Command::cmdLicences:
        return SqlLicences;
    }
    return SqlHunter;
}

report::TablePtr DataReport::run(Command command) {
    const auto rows = store::readQuery(sql(command));
    auto table = std::make_shared<report::Table>();
    table->fields = std::move(rows->fields);
    table->rows = std::move(rows->rows);
    return table;
}

RowSetPtr DataReport::rows(Command command) {
    return store::readRows(sql(command));
}

std::unique_ptr<store::RowStream> DataReport::stream(Command command, std::size_t firstRows, std::size_t pieceRows,
                                                     std::function<void()> ready) {
    return std::make_unique<store::RowStream>(sql(command), firstRows, pieceRows, std::move(ready));
}

void DataReport::close() {
    store::closeQueries();
}

bool DataReport::isOpen() const {
    return store::queriesOpen();
}

DataReport &dataReport() {
    static DataReport instance;
    return instance;
}

} // namespace reports
