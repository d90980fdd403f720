#pragma once

// The dates of the stored date texts, as the search and the evaluation chart
// compare and order them. A date text ("dd.mm.yyyy", or a shorter form the
// import writes, such as "1.7.2011") is read once, when its row is written,
// by triggers into tables of their own: "tblwrt_datum" holds every
// maintenance whose date is readable ("WrtID", "AnlID", "Datum"; one dated
// "31.02.2023" has no row there and so never counts as the latest), and
// "tblanl_vk_faekal_datum" the five dates of every removal, NULL where the
// text is no date. A statement that reads them converts no text, so an
// unreadable one can never make it fail, and a plant's latest maintenance is
// one step down the index "tblwrt_datum_Neueste". That row also carries what
// the search shows of a latest maintenance: its date text, its sample's COD
// and BOD5, its rating and its operator's name ("MitBetreiber" 1 while the
// operator row exists), kept by triggers on "tblwrt_probe", "tblwrt_sonst"
// and "tblwrt_anl_betreiber" (NULL without those rows), so the search reads
// none of the maintenance's wider rows for them.

#include <QString>
#include <QStringList>

#include <vector>

namespace k4::db {
class Connection;
}

namespace k4::store {

// The function, tables, index, triggers and grants, each statement whole
// (PSQL bodies included) and without a closing terminator. Repeatable on a
// database that has them: a table or index counts as there when its index
// (`createdIndex`) exists, columns added to a table of an older version when
// the last of them (`addedColumn`) does; everything else is created or
// altered, or granted again.
struct SchemaStatement {
    QString sql;
    QString createdIndex = {};            // when this index exists, the statement has run
    QString table = {}, addedColumn = {}; // when this column of the table exists, the statement has run
    bool leavesAMark() const { return !createdIndex.isEmpty() || !addedColumn.isEmpty(); }
};
std::vector<SchemaStatement> ReadDateSchemaStatements();

// Whether the database has what the statement leaves behind; false for one
// that leaves no mark.
bool SchemaStatementDone(db::Connection& connection, const SchemaStatement& statement);

// Fills the two tables from the rows already stored (after the schema
// statements, on a database that had rows before the triggers).
QStringList ReadDateFillStatements();

// Whether the database has every result of the schema statements that leave
// one. The statements depend on each other (the triggers write the columns
// added before them, the refill needs both), so a database that lacks any
// result runs them all again and refills.
bool ReadDatesComplete(db::Connection& connection);

// Creates and fills what a database of this version still lacks of them (a
// database made before they existed, or before a column was added to them),
// each schema statement committed on its own, as the update tool does; nothing
// when they are complete. Needs the administrator's connection; throws DbError
// when the server refuses.
void EnsureReadDates(db::Connection& connection);

} // namespace k4::store
