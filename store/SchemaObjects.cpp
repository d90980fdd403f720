/*
 * Looks a name up in Firebird's system tables, each call in a read transaction of its own, and
 * takes one returned row as yes.
 */
#include "SchemaObjects.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::store {

// The name must match the catalogue's spelling: Firebird stores unquoted identifiers in upper case
// and quoted ones as written, so a lower-case argument misses an index created without quotes.
bool IndexExists(db::Connection& connection, const QString& index) {
    db::Transaction reading(connection, db::TransactionOptions::forReading());
    return !db::select(reading, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), {index})
                .isEmpty();
}

bool ColumnExists(db::Connection& connection, const QString& table, const QString& column) {
    db::Transaction reading(connection, db::TransactionOptions::forReading());
    return !db::select(reading,
                       QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
                                      "RDB$FIELD_NAME = ?"),
                       {table, column})
                .isEmpty();
}

} // namespace k4::store
