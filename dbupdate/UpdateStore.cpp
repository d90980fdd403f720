/*
 * Holds the database work of the update, from lifting the import lock to changing a chamber's
 * association. Apart from SetChamberAssociation, each function opens its own transactions on the
 * caller's connection and commits them, so several calls cannot be undone together. Errors leave
 * in different ways: ReleaseImportLock logs them and returns false, RunStatement and
 * WriteDatabaseVersion turn them into exceptions with a message for the user, and the two reading
 * functions let DbError through.
 */
#include "UpdateStore.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "store/SystemStore.h"

namespace k4::dbupdate {

namespace {

// The chambers whose association is none of the associations of their
// permit's state; chambers of a plant without a permit are not read.
const char* const kDefectiveAssociations =
    "SELECT   anl_vk.\"AnlVKID\",   anl_erlaubnis.\"DefBundeslaenderID\",  anl_vk.\"DefVerbaendeID\" "
    "FROM   \"tblanl_vk\" anl_vk JOIN   \"tblanl_erlaubnis\" anl_erlaubnis ON   anl_erlaubnis.\"AnlID\" = "
    "anl_vk.\"AnlID\" WHERE   anl_vk.\"DefVerbaendeID\" NOT IN     (       SELECT         "
    "\"DefVerbaendeID\"       FROM         \"tbldef_verbaende\" def_verbaende       WHERE         "
    "def_verbaende.\"DefBundeslaenderID\" = anl_erlaubnis.\"DefBundeslaenderID\"     ) ";

// Keeps NULL apart from the number 0, so that a missing state or association reaches the caller as
// missing.
std::optional<int> optionalInt(const db::Field& field) {
    if (field.isNull())
        return std::nullopt;
    return static_cast<int>(field.asInteger());
}

// The semicolon separates statements in a script and is no part of the statement itself. One is
// removed after trimming, and text without one passes unchanged.
QString withoutClosingSemicolon(const QString& sql) {
    QString statement = sql.trimmed();
    if (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    return statement;
}

} // namespace

// The base class is initialised before the member, so the text is copied into it before the move
// empties the parameter.
StepError::StepError(QString message)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message)) {
}

StatementRefused::StatementRefused(QString statement, QString serverMessage)
    : StepError(QStringLiteral("Die Datenbank hat die Anweisung abgelehnt: ") + statement +
                QStringLiteral("\nFehler: ") + serverMessage)
    , m_statement(std::move(statement))
    , m_serverMessage(std::move(serverMessage)) {
}

bool ReleaseImportLock(db::Connection& connection) {
    try {
        db::Transaction transaction(connection);
        store::SystemStore::clearImportLock(transaction);
        transaction.commit();
        return true;
    } catch (const db::DbError& error) {
        db::logDbError(error);
        return false;
    }
}

std::vector<OtherAttachment> OtherAttachments(db::Connection& connection) {
    db::Transaction transaction(connection, db::TransactionOptions::forReading());
    std::vector<OtherAttachment> attachments = store::SystemStore::otherAttachments(transaction);
    transaction.commit();
    return attachments;
}

void RunStatement(db::Connection& connection, const QString& sql, const db::Params& params) {
    const QString statement = withoutClosingSemicolon(sql);
    try {
        db::Transaction transaction(connection);
        db::exec(transaction, statement, params);
        transaction.commit();
    } catch (const db::DbError& error) {
        throw StatementRefused(statement, error.message().simplified());
    }
}

void WriteDatabaseVersion(db::Connection& connection, const QString& version, const QString& date) {
    const auto write = [&](const QString& key, const QString& value) {
        try {
            db::Transaction transaction(connection);
            store::SystemStore::setIniValueOfKey(transaction, key, value);
            transaction.commit();
        } catch (const db::DbError& error) {
            throw StepError(QStringLiteral("Die Datenbank hat das Schreiben von '") + key +
                            QStringLiteral("' abgelehnt.\nFehler: ") + error.message().simplified());
        }
    };
    // Version and date are committed separately. If the date is refused, the new version is
    // already stored.
    write(QStringLiteral("DatabaseVersion"), version);
    write(QStringLiteral("DatabaseDate"), date);
}

std::vector<DefectiveChamber> DefectiveAssociations(db::Connection& connection) {
    db::Transaction transaction(connection, db::TransactionOptions::forReading());
    // A permit without a state finds no associations in the subquery, and NOT IN over an empty set
    // is true, so its chambers are listed with an empty state. A plant with several permits can
    // list the same chamber more than once.
    const db::Dataset rows = db::select(transaction, QString::fromLatin1(kDefectiveAssociations));
    transaction.commit();
    std::vector<DefectiveChamber> chambers;
    chambers.reserve(static_cast<std::size_t>(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r)
        chambers.push_back({rows.field(r, "AnlVKID").asInteger(),
                            optionalInt(rows.field(r, "DefBundeslaenderID")),
                            optionalInt(rows.field(r, "DefVerbaendeID"))});
    return chambers;
}

bool SetChamberAssociation(db::Connection& connection, qint64 chamberId, int associationId) {
    return connection.execute(
        QStringLiteral("UPDATE \"tblanl_vk\" SET \"DefVerbaendeID\" = ? WHERE \"AnlVKID\" = ?"),
        {associationId, chamberId});
}

} // namespace k4::dbupdate
