#pragma once

// Shared helpers of the main program and the update tool: the database
// connection parameters and single-value database functions.

#include "platform/db/Connection.h"
#include "platform/db/Params.h"

#include <QString>

// Which database account the program logs in with: the main program uses the
// application account, the update tool the administrator.
enum class DatabaseAccount { Application, Administrator };
void SetDatabaseAccount(DatabaseAccount account);

QString DatabaseConnectString();
QString DatabaseUser();
QString DatabasePassword();
QString DatabaseCharset();
QString DatabaseClientLibrary();

// The parameters above, ready for a connection.
k4::db::ConnectParams DatabaseConnectParams();

// The server's version text on a short connection of its own; one of two texts
// beginning "Datenbankfehler:" when connecting fails. Never throws.
QString ServerVersionText();

// First field of the first row of a SELECT, run on a short connection of its
// own; a single blank for no row, NULL or empty text. Database errors throw
// DbError (the silent policy ends the calling operation).
QString QueryValue(const QString& select, const k4::db::Params& params = {});

// The process-wide shared connection; created unconnected on first use and
// kept until the process ends.
k4::db::Connection& dbMain();

// true while the import lock ('SynBlocking' of "tblsys_status") is 1; read on
// the given connection (dbMain in the main program).
bool ImportExportRunning(k4::db::Connection& connection);
inline bool ImportExportRunning() { return ImportExportRunning(dbMain()); }
