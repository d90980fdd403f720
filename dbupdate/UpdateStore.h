#pragma once

// Everything the update tool reads from and writes to the database, apart
// from the statements of the migration steps themselves (MigrationSteps):
// the version rows, the import lock and the other attachments (through
// SystemStore, each in a transaction of its own), the schema objects a step
// creates, and the chambers' associations.

#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "store/SchemaObjects.h"
#include "store/SystemStore.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace k4::dbupdate {

// A migration step cannot go on: the server refused one of its statements,
// or a script file cannot be read. message() is German and names what failed.
class StepError : public std::runtime_error {
public:
    explicit StepError(QString message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The server refused one statement: the statement as sent and the server's
// own message.
class StatementRefused : public StepError {
public:
    StatementRefused(QString statement, QString serverMessage);
    const QString& statement() const { return m_statement; }
    const QString& serverMessage() const { return m_serverMessage; }

private:
    QString m_statement;
    QString m_serverMessage;
};

// Sets the import lock 'SynBlocking' back to 0; false when the server refused.
bool ReleaseImportLock(k4::db::Connection& connection);

// A user attachment to the database besides this connection.
using store::OtherAttachment;

// Every such attachment, oldest first, as the administrator sees them.
// Throws DbError.
std::vector<OtherAttachment> OtherAttachments(k4::db::Connection& connection);

// Runs one statement in a transaction of its own and commits it. A statement
// the server refuses throws StatementRefused. One closing semicolon is allowed.
void RunStatement(k4::db::Connection& connection, const QString& sql, const k4::db::Params& params = {});

using store::ColumnExists;
using store::IndexExists;

// Writes the version text and its date into the rows 'DatabaseVersion' and
// 'DatabaseDate' of "tblsys_ini", each matched by its key alone. Throws
// StepError when the server refuses.
void WriteDatabaseVersion(k4::db::Connection& connection, const QString& version, const QString& date);

// A chamber whose association does not belong to the state of its plant's permit.
struct DefectiveChamber {
    qint64 AnlVKID = 0;
    std::optional<int> DefBundeslaenderID;
    std::optional<int> DefVerbaendeID;
};

// Every such chamber, read in one read-only transaction. Throws DbError.
std::vector<DefectiveChamber> DefectiveAssociations(k4::db::Connection& connection);

// Gives the chamber another association; false when the server refused.
bool SetChamberAssociation(k4::db::Connection& connection, qint64 chamberId, int associationId);

} // namespace k4::dbupdate
