#include "reports/DataReport.h"

#include "platform/ProgramFolder.h"
#include "store/Connection.h"

#include <QByteArray>
#include <cstring>
#include <sqlcipher/sqlite3.h>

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
        sqlite3_stmt *raw = statement.handle();
        // Text columns (not dates, which the statement turns into dates) are
        // read here: a value equal to the one above it in the same column
        // shares its text, as units, places and names repeat down a table.
        std::vector<bool> plainText(static_cast<std::size_t>(columns), false);
        std::vector<QByteArray> lastBytes(static_cast<std::size_t>(columns));
        std::vector<QVariant> lastValue(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            table->fields.append(statement.columnName(i));
            const char *declared = sqlite3_column_decltype(raw, i);
            plainText[std::size_t(i)] = !declared || qstricmp(declared, "DATE") != 0;
        }
        table->rows.reserve(m_lastRowCount);
        while (statement.step()) {
            std::vector<QVariant> row;
            row.reserve(std::size_t(columns));
            for (int i = 0; i < columns; ++i) {
                const auto c = std::size_t(i);
                if (plainText[c] && sqlite3_column_type(raw, i) == SQLITE_TEXT) {
                    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, i));
                    const int bytes = sqlite3_column_bytes(raw, i);
                    if (lastValue[c].isValid() && lastBytes[c].size() == bytes &&
                        std::memcmp(lastBytes[c].constData(), text, std::size_t(bytes)) == 0) {
                        row.push_back(lastValue[c]);
                        continue;
                    }
                    lastBytes[c] = QByteArray(text, bytes);
                    lastValue[c] = QVariant(QString::fromUtf8(text, bytes));
                    row.push_back(lastValue[c]);
                } else {
                    row.push_back(statement.value(i));
                }
            }
            table->rows.push_back(std::move(row));
        }
        m_lastRowCount = table->rows.size();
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
