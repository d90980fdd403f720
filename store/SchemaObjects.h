#pragma once

// Whether the database's catalogue holds an index or a column: what tells a
// schema step that has run from one still to run.

#include <QString>

namespace k4::db {
class Connection;
}

namespace k4::store {

bool IndexExists(db::Connection& connection, const QString& index);
bool ColumnExists(db::Connection& connection, const QString& table, const QString& column);

} // namespace k4::store
