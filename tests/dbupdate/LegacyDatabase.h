#pragma once

#include "support/TestDatabase.h"

#include <QStringList>

namespace k4::test {

// Turns the test's new database back into one of version 1.12 with the
// script db/legacy-1.12/from-1.19.sql.
void TurnBackTo112(const TestDatabase& database);

// The database's structure (columns, indexes, triggers, generators, grants)
// and the rows of its system and lookup tables, one text per item, sorted: two
// databases with equal lists have the same schema and the same lists.
QStringList SchemaAndLookupRows(db::Connection& connection);

} // namespace k4::test
