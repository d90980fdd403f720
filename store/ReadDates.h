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
// one step down the index "tblwrt_datum_Neueste".

#include <QString>
#include <QStringList>

#include <vector>

namespace k4::store {

// The function, tables, index, triggers and grants, each statement whole
// (PSQL bodies included) and without a closing terminator. Repeatable on a
// database that has them: a table or index counts as there when its index
// (`createdIndex`) exists; everything else is created or altered, or granted again.
struct SchemaStatement {
    QString sql;
    QString createdIndex; // when this index exists, the statement has run
};
std::vector<SchemaStatement> ReadDateSchemaStatements();

// Fills the two tables from the rows already stored (after the schema
// statements, on a database that had rows before the triggers).
QStringList ReadDateFillStatements();

} // namespace k4::store
