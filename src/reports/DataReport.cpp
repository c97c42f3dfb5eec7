#include "reports/DataReport.h"

#include "platform/ProgramFolder.h"
#include "store/Connection.h"

namespace reports {

namespace {
constexpr const char *SqlHunter = "SELECT * FROM tblHunters";
constexpr const char *SqlWeapons = "SELECT * FROM tblWeapons";
constexpr const char *SqlKills = "SELECT * FROM tblKills";
constexpr const char *SqlClubs = "SELECT * FROM tblClubs";
} // namespace

DataReport::DataReport() = default;
DataReport::~DataReport() = default;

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
    }
    return SqlHunter;
}

store::Connection &DataReport::connection() {
    const QString path = ProgramFolder::file(QStringLiteral("/mdb/hunter.mdb"));
    if (m_connection && m_path != path)
        close();
    if (!m_connection) {
        m_connection = std::make_unique<store::Connection>(path, ProgramFolder::databasePassword(),
                                                           store::Connection::Access::QueryOnly);
        m_path = path;
    }
    return *m_connection;
}

report::TablePtr DataReport::run(Command command) {
    try {
        store::Connection &c = connection();
        store::Statement &statement = c.cached(sql(command));
        store::StatementUse use(statement);
        auto table = std::make_shared<report::Table>();
        const int columns = statement.columnCount();
        table->fields.reserve(columns);
        for (int i = 0; i < columns; ++i)
            table->fields.append(statement.columnName(i));
        while (statement.step()) {
            std::vector<QVariant> row;
            row.reserve(std::size_t(columns));
            for (int i = 0; i < columns; ++i)
                row.push_back(statement.value(i));
            table->rows.push_back(std::move(row));
        }
        return table;
    } catch (...) {
        // A failed read may mean the file changed under us: open afresh next time.
        close();
        throw;
    }
}

void DataReport::close() {
    m_connection.reset();
    m_path.clear();
}

DataReport &dataReport() {
    static DataReport instance;
    return instance;
}

} // namespace reports
