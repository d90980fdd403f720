#pragma once

#include "ChecklistCatalogue.h"

#include <QString>
#include <QStringList>

namespace k4::store {

// The database side of the checklist catalogue: the SQL type of an option's
// column, and the statements that add every checklist column to the
// maintenance tables of a new database.

// "INTEGER DEFAULT 0" for a check box (0 or 1), "NUMERIC(18,4)" for an entry cell.
QString ChecklistColumnType(const TChecklistOptionRecord& option);

// One ALTER TABLE statement per maintenance table (without the closing
// semicolon), adding the table's checklist columns in catalogue order.
QStringList ChecklistColumnStatements();

} // namespace k4::store
