#pragma once

namespace store {

class Connection;

namespace schema {
// The schema version kept in PRAGMA user_version.
constexpr int Version = 4;

// Makes every table, index and trigger and sets the version; runs inside the
// caller's transaction.
void create(Connection &connection);
// Brings a verified file of an older version up to Version in one
// transaction; does nothing to a current one.
void upgrade(Connection &connection);
// Throws AppError unless the open file carries this program's schema.
void verify(Connection &connection);
} // namespace schema

} // namespace store
