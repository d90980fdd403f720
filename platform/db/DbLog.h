#pragma once

#include "DbError.h"

#include <QLoggingCategory>

namespace k4::db {

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

// The debug log of database failures that the silent policy hides from the
// user. Writes the client's message, the codes and the statement; never
// parameter values or credentials. The field values that the server quotes in
// its messages (conversion errors, key violations) are hidden unless the trace
// is switched on with the environment variable KLARION4_DB_TRACE=1.
void logDbError(const DbError& error);
void logFailure(const QString& message, const QString& statement = {});

// Whether the trace is switched on (KLARION4_DB_TRACE=1): only then may
// values of rows reach the debug log.
bool traceOn();

// A message as the log writes it: with its quoted values hidden unless traced.
QString loggedMessage(const QString& message);

} // namespace k4::db
