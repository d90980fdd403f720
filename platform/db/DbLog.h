#pragma once

#include "DbError.h"

#include <QLoggingCategory>

namespace k4::db {

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

// The debug log of database failures that the silent policy hides from the
// user. Writes the client's message, the codes and the statement; never
// parameter values or credentials.
void logDbError(const DbError& error);
void logFailure(const QString& message, const QString& statement = {});

} // namespace k4::db
