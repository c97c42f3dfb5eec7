#include "store/ReadQuery.h"

#include "store/SharedConnection.h"

#include <unordered_map>

// --- the read-only query interface -----------------------------------------

namespace store {

namespace {

// Opens the reader once the store's own connection has proven the file.
Connection &queries() {
    store::shared::State &s = store::shared::state();
    store::shared::connection();
    if (s.queries && !s.queries->isOpen())
        s.queries.reset();
    if (!s.queries) {
        s.queries = std::make_unique<Connection>(s.path, s.password, Connection::Access::QueryOnly);
        // The reports and grids read each table once per opening and keep
        // the rows themselves: SQLCipher's usual 2 MB is enough, and memory
        // a larger cache took would stay after their windows close.
        s.queries->exec("PRAGMA cache_size=-2048;");
    }
    return *s.queries;
}

// The caller keeps the rows, and a table scan larger than the cache finds
// none of its pages there the next time: the cached pages would only hold
// memory after the report or grid has closed.
void releasePages(Connection &c) {
    c.exec("PRAGMA shrink_memory;");
}

} // namespace

std::shared_ptr<QueryRows> readQuery(const char *sql) {
    store::shared::State &s = store::shared::state();
    std::lock_guard lock(s.mutex);
    try {
        Statement &statement = queries().cached(sql);
        StatementUse use(statement);
        auto result = std::make_shared<QueryRows>();
        const int columns = statement.columnCount();
        for (int i = 0; i < columns; ++i)
            result->fields.append(statement.columnName(i));
        // A text equal to the one above it in the same column shares its
        // string, as units, places and names repeat down a table.
        std::vector<QByteArray> lastBytes(static_cast<std::size_t>(columns));
        std::vector<QVariant> lastValue(static_cast<std::size_t>(columns));
        // The same read tends to return about as many rows as last time.
        static std::unordered_map<const char *, std::size_t> lastRowCount;
        result->rows.reserve(lastRowCount[sql]);
        while (statement.step()) {
            std::vector<QVariant> row;
            row.reserve(std::size_t(columns));
            for (int i = 0; i < columns; ++i) {
                const auto c = std::size_t(i);
                if (!statement.isPlainText(i)) {
                    row.push_back(statement.value(i));
                    continue;
                }
                const QByteArrayView text = statement.utf8(i);
                if (!lastValue[c].isValid() || lastBytes[c] != text) {
                    lastBytes[c] = text.toByteArray();
                    lastValue[c] = QVariant(QString::fromUtf8(text));
                }
                row.push_back(lastValue[c]);
            }
            result->rows.push_back(std::move(row));
        }
        lastRowCount[sql] = result->rows.size();
        releasePages(queries());
        return result;
    } catch (...) {
        // A failed read may mean the file changed under us: open afresh next time.
        s.queries.reset();
        throw;
    }
}

std::unique_ptr<Connection> openReader() {
    store::shared::State &s = store::shared::state();
    std::lock_guard lock(s.mutex);
    store::shared::connection(); // the file is proven first
    return std::make_unique<Connection>(s.path, s.password, Connection::Access::QueryOnly);
}

RowSetPtr readRows(const char *sql) {
    store::shared::State &s = store::shared::state();
    std::lock_guard lock(s.mutex);
    try {
        // The grids hold what they read for as long as they are open.
        RowSetPtr rows = queries().readAll(sql, true);
        releasePages(queries());
        return rows;
    } catch (...) {
        // A failed read may mean the file changed under us: open afresh next time.
        s.queries.reset();
        throw;
    }
}

std::pair<QString, QString> queryFile() {
    store::shared::State &s = store::shared::state();
    std::lock_guard lock(s.mutex);
    queries();
    return {s.path, s.password};
}

void closeQueries() {
    std::lock_guard lock(store::shared::state().mutex);
    store::shared::state().queries.reset();
}

bool queriesOpen() {
    std::lock_guard lock(store::shared::state().mutex);
    return store::shared::state().queries != nullptr;
}

} // namespace store
