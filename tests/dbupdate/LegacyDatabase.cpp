/*
 * Prepares and compares databases for the migration tests. One function runs the downgrade script
 * statement by statement over an admin connection; the other reduces a database to a sorted list
 * of texts, drawn from Firebird's system tables and the application's own lookup tables. A test
 * takes the list of a new database, turns the database back, lets the update run and then expects
 * the same list again.
 */
#include "LegacyDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QFile>

#include <stdexcept>

namespace k4::test {

// Throws when the script cannot be opened, so that a test does not go on with a database that was
// never turned back.
void TurnBackTo112(const TestDatabase& database) {
    QFile script(QStringLiteral(K4_SOURCE_DIR "/db/legacy-1.12/from-1.19.sql"));
    if (!script.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read db/legacy-1.12/from-1.19.sql");
    const auto admin = database.connectAdmin();
    // The script has to keep each statement whole on a single line: every line is sent on its own,
    // and blank lines and lines starting with -- are dropped.
    for (const QString& line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
        const QString statement = line.trimmed();
        if (statement.isEmpty() || statement.startsWith(QLatin1String("--")))
            continue;
        // Each statement is committed by itself, because Firebird lets later statements use a new
        // or altered table only after the DDL is committed.
        db::Transaction transaction(*admin);
        db::exec(transaction, statement);
        transaction.commit();
    }
    admin->disconnect();
}

QStringList SchemaAndLookupRows(db::Connection& connection) {
    const char* const queries[] = {
        "SELECT TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME), rf.RDB$FIELD_POSITION, "
        "f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_SCALE, "
        "f.RDB$CHARACTER_LENGTH, "
        "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG), CAST(COALESCE(rf.RDB$DEFAULT_SOURCE, "
        "f.RDB$DEFAULT_SOURCE) "
        "AS VARCHAR(200)) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
        "rf.RDB$FIELD_SOURCE "
        "WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT TRIM(i.RDB$INDEX_NAME), TRIM(i.RDB$RELATION_NAME), i.RDB$UNIQUE_FLAG, i.RDB$INDEX_INACTIVE, "
        "TRIM(s.RDB$FIELD_NAME), s.RDB$FIELD_POSITION FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON "
        "s.RDB$INDEX_NAME = i.RDB$INDEX_NAME WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_INACTIVE, "
        "CAST(RDB$TRIGGER_SOURCE AS VARCHAR(8000)) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT TRIM(RDB$USER), TRIM(RDB$PRIVILEGE), TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES "
        "WHERE RDB$USER = 'APPLICATION'",
        "SELECT 'ini', \"Section\", \"SectionKey\", \"SectionValue\" FROM \"tblsys_ini\"",
        "SELECT 'status', \"Beschreibung\", \"Wert_Integer\", \"Wert_String\" FROM \"tblsys_status\"",
        "SELECT 'typ', \"DefAnlTypenID\", \"Bezeichnung\", \"SortierNr\", \"BioFelder\" FROM "
        "\"tbldef_anl_typen\"",
        "SELECT 'gem', \"DefGemeindenID\", \"DefBundeslaenderID\", \"Bezeichnung\", \"Typ\", \"Schluessel\" "
        "FROM \"tbldef_gemeinden\"",
        "SELECT 'uwb', \"DefUWBID\", \"DefBundeslaenderID\", \"Bezeichnung\", \"Typ\" FROM \"tbldef_uwb\"",
        "SELECT 'verb', \"DefVerbaendeID\", \"DefBundeslaenderID\", \"Bezeichnung\", \"VerbandNr\" "
        "FROM \"tbldef_verbaende\"",
    };
    QStringList items;
    db::Transaction transaction(connection, db::TransactionOptions::forReading());
    for (const char* query : queries) {
        const db::Dataset rows = db::select(transaction, QString::fromLatin1(query));
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList values;
            // A null gets a text of its own, so that it differs from an empty string in the
            // comparison.
            for (int c = 0; c < rows.columnCount(); ++c)
                values << (rows.field(r, c).isNull() ? QStringLiteral("<null>")
                                                     : rows.field(r, c).asString());
            items << values.join(QLatin1Char('|'));
        }
    }
    // The queries have no ORDER BY, so the server may return rows in any order; only the sorted
    // lists can be compared item by item.
    items.sort();
    return items;
}

} // namespace k4::test
