#include "ReadDates.h"

#include "SchemaObjects.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <vector>

namespace k4::store {

namespace {

// One or two digits of day and month and four of the year, separated by
// points, blanks around them ignored; NULL for any other text and for a day
// the calendar does not have. The variables are quoted: a ":Name" would be a
// parameter to the database layer.
const char* const kReadDateFunction =
    R"(CREATE OR ALTER FUNCTION "DatumAusText" ("Text" VARCHAR(10)) RETURNS DATE
AS
    DECLARE "T" VARCHAR(10);
    DECLARE "P1" INTEGER;
    DECLARE "P2" INTEGER;
BEGIN
    "T" = TRIM(:"Text");
    "P1" = POSITION('.' IN "T");
    "P2" = POSITION('.', "T", "P1" + 1);
    IF ("P1" NOT BETWEEN 2 AND 3 OR "P2" - "P1" NOT BETWEEN 2 AND 3 OR CHAR_LENGTH("T") <> "P2" + 4 OR
        REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE("T",
            '0', ''), '1', ''), '2', ''), '3', ''), '4', ''), '5', ''), '6', ''), '7', ''), '8', ''), '9', '')
            <> '..') THEN
        RETURN NULL;
    RETURN CAST(SUBSTRING("T" FROM "P2" + 1) || '-' || SUBSTRING("T" FROM "P1" + 1 FOR "P2" - "P1" - 1) || '-' ||
                SUBSTRING("T" FROM 1 FOR "P1" - 1) AS DATE);
    WHEN ANY DO
        RETURN NULL;
END)";

const char* const kMaintenanceDates = R"(CREATE TABLE "tblwrt_datum" (
    "WrtID" INTEGER NOT NULL,
    "AnlID" INTEGER NOT NULL,
    "Datum" DATE NOT NULL,
    CONSTRAINT "PK_tblwrt_datum" PRIMARY KEY ("WrtID")
))";

// A plant's maintenances newest first; of two on one day the one entered last.
const char* const kLatestIndex =
    R"(CREATE DESCENDING INDEX "tblwrt_datum_Neueste" ON "tblwrt_datum" ("AnlID", "Datum", "WrtID"))";

// The values of a maintenance that the search shows or tests for a plant's
// latest one, carried in its dated row: the search reaches that row in the
// index step that finds it and reads none of the maintenance's wider rows for
// them. Each comes from a table with one row per maintenance, by "WrtID".
struct CarriedValue {
    const char* source; // the column there
    const char* column; // the column of the dated row
    const char* type;
};
struct CarriedValues {
    const char* table;
    std::vector<CarriedValue> values;
    // The dated row's column that is 1 while the maintenance has its row
    // there and NULL without it; none where no statement asks.
    const char* presence = nullptr;
};
const CarriedValues kCarriedValues[] = {
    {"tblwrt_probe", {{"P_CSB", "P_CSB", "NUMERIC(18,4)"}, {"P_BSB5", "P_BSB5", "NUMERIC(18,4)"}}},
    {"tblwrt_sonst", {{"Bewertung", "Bewertung", "INTEGER"}}},
    {"tblwrt_anl_betreiber", {{"Nachname", "Betreiber", "VARCHAR(100)"}}, "MitBetreiber"},
};

QString quoted(const char* name) {
    return db::quoteIdentifier(QString::fromLatin1(name));
}

// Adds the maintenance's date text and the carried values to the dated rows;
// `last` is the column added last: where it exists, all of them do.
struct CarriedColumns {
    QString sql;
    QString last;
};
CarriedColumns carriedColumns() {
    QStringList added{QStringLiteral("ADD \"Wartungstermin\" VARCHAR(10)")};
    QString last;
    const auto add = [&](const char* column, const char* type) {
        last = QString::fromLatin1(column);
        added << QStringLiteral("ADD %1 %2").arg(quoted(column), QString::fromLatin1(type));
    };
    for (const CarriedValues& source : kCarriedValues) {
        for (const CarriedValue& value : source.values)
            add(value.column, value.type);
        if (source.presence)
            add(source.presence, "SMALLINT");
    }
    return {QStringLiteral("ALTER TABLE \"tblwrt_datum\" ") + added.join(QStringLiteral(", ")), last};
}

const char* const kRemovalDates = R"(CREATE TABLE "tblanl_vk_faekal_datum" (
    "AnlVKFaekalID"         INTEGER NOT NULL,
    "SollTermin"            DATE,
    "AbfuhrBestellt"        DATE,
    "AbfuhrErfolgt"         DATE,
    "GebuehrenbVersendet"   DATE,
    "GebuehrenbEingegangen" DATE,
    CONSTRAINT "PK_tblanl_vk_faekal_datum" PRIMARY KEY ("AnlVKFaekalID")
))";

// The dated row of the maintenance `row` (NEW, or an alias of a row of
// "tblwrt" or of one with its columns): its columns, and their values with the
// date `date` and the carried values read from their tables.
struct DatedRow {
    QString columns;
    QString values;
};
DatedRow datedRow(const QString& row, const QString& date) {
    DatedRow dated{QStringLiteral("\"WrtID\", \"AnlID\", \"Datum\", \"Wartungstermin\""),
                   QStringLiteral("%1.\"WrtID\", %1.\"AnlID\", %2, %1.\"Wartungstermin\"").arg(row, date)};
    const auto carry = [&](const char* column, const QString& source, const char* table) {
        dated.columns += QStringLiteral(", ") + quoted(column);
        dated.values += QStringLiteral(", (SELECT FIRST 1 %1 FROM %2 WHERE \"WrtID\" = %3.\"WrtID\")")
                            .arg(source, quoted(table), row);
    };
    for (const CarriedValues& source : kCarriedValues) {
        for (const CarriedValue& value : source.values)
            carry(value.column, quoted(value.source), source.table);
        if (source.presence)
            carry(source.presence, QStringLiteral("1"), source.table);
    }
    return dated;
}

// A change that leaves the plant and the date text as they were (the
// maintenance window saves every row it shows) reads nothing anew.
QString maintenanceTrigger() {
    const DatedRow dated = datedRow(QStringLiteral("NEW"), QStringLiteral(":\"D\""));
    return QStringLiteral(
               R"(CREATE OR ALTER TRIGGER "tblwrt_Datum" FOR "tblwrt" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
    DECLARE "D" DATE;
BEGIN
    IF (UPDATING) THEN
        IF (NEW."WrtID" = OLD."WrtID" AND NEW."AnlID" = OLD."AnlID" AND
            NEW."Wartungstermin" IS NOT DISTINCT FROM OLD."Wartungstermin") THEN
            EXIT;
    IF (NOT INSERTING) THEN
        DELETE FROM "tblwrt_datum" WHERE "WrtID" = OLD."WrtID";
    IF (NOT DELETING) THEN BEGIN
        "D" = "DatumAusText"(NEW."Wartungstermin");
        IF ("D" IS NOT NULL) THEN
            INSERT INTO "tblwrt_datum" (%1)
            VALUES (%2);
    END
END)")
        .arg(dated.columns, dated.values);
}

// Keeps the carried values of `source` in the dated row of their maintenance;
// a save that leaves them as they were writes nothing.
QString carriedValuesTrigger(const CarriedValues& source) {
    QStringList unchanged{QStringLiteral("NEW.\"WrtID\" = OLD.\"WrtID\"")};
    QStringList cleared;
    QStringList taken;
    for (const CarriedValue& value : source.values) {
        unchanged << QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1").arg(quoted(value.source));
        cleared << quoted(value.column) + QStringLiteral(" = NULL");
        taken << QStringLiteral("%1 = NEW.%2").arg(quoted(value.column), quoted(value.source));
    }
    if (source.presence) {
        cleared << quoted(source.presence) + QStringLiteral(" = NULL");
        taken << quoted(source.presence) + QStringLiteral(" = 1");
    }
    return QStringLiteral(
               R"(CREATE OR ALTER TRIGGER %1 FOR %2 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    IF (UPDATING) THEN
        IF (%3) THEN
            EXIT;
    IF (DELETING OR (UPDATING AND NEW."WrtID" <> OLD."WrtID")) THEN
        UPDATE "tblwrt_datum" SET %4 WHERE "WrtID" = OLD."WrtID";
    IF (NOT DELETING) THEN
        UPDATE "tblwrt_datum" SET %5 WHERE "WrtID" = NEW."WrtID";
END)")
        .arg(db::quoteIdentifier(QString::fromLatin1(source.table) + QStringLiteral("_Datum")),
             quoted(source.table), unchanged.join(QStringLiteral(" AND ")),
             cleared.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")));
}

const char* const kRemovalTrigger = R"(CREATE OR ALTER TRIGGER "tblanl_vk_faekal_Datum" FOR "tblanl_vk_faekal"
    ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
    IF (NOT INSERTING) THEN
        DELETE FROM "tblanl_vk_faekal_datum" WHERE "AnlVKFaekalID" = OLD."AnlVKFaekalID";
    IF (NOT DELETING) THEN
        INSERT INTO "tblanl_vk_faekal_datum" ("AnlVKFaekalID", "SollTermin", "AbfuhrBestellt", "AbfuhrErfolgt",
                                              "GebuehrenbVersendet", "GebuehrenbEingegangen")
        VALUES (NEW."AnlVKFaekalID", "DatumAusText"(NEW."SollTermin"), "DatumAusText"(NEW."AbfuhrBestellt"),
                "DatumAusText"(NEW."AbfuhrErfolgt"), "DatumAusText"(NEW."GebuehrenbVersendet"),
                "DatumAusText"(NEW."GebuehrenbEingegangen"));
END)";

// The maintenance firm as the search's list of firms shows it, for finding
// the maintenances of one firm without reading every firm row.
const char* const kFirmIndex = R"(CREATE INDEX "tblwrt_firmen_Firma" ON "tblwrt_firmen"
    COMPUTED BY (COALESCE("Firma1", '') || ' ' || COALESCE("Firma2", '')))";

} // namespace

std::vector<SchemaStatement> ReadDateSchemaStatements() {
    const auto text = [](const char* sql) { return QString::fromUtf8(sql); };
    const auto grant = [](const char* what) {
        return QStringLiteral("GRANT %1 TO USER APPLICATION").arg(what);
    };
    const CarriedColumns carried = carriedColumns();
    std::vector<SchemaStatement> statements = {
        {.sql = text(kReadDateFunction)},
        {.sql = text(kMaintenanceDates), .createdIndex = QStringLiteral("PK_tblwrt_datum")},
        {.sql = text(kLatestIndex), .createdIndex = QStringLiteral("tblwrt_datum_Neueste")},
        {.sql = text(kRemovalDates), .createdIndex = QStringLiteral("PK_tblanl_vk_faekal_datum")},
        {.sql = carried.sql, .table = QStringLiteral("tblwrt_datum"), .addedColumn = carried.last},
        {.sql = maintenanceTrigger()},
    };
    for (const CarriedValues& source : kCarriedValues)
        statements.push_back({.sql = carriedValuesTrigger(source)});
    statements.push_back({.sql = text(kRemovalTrigger)});
    statements.push_back({.sql = text(kFirmIndex), .createdIndex = QStringLiteral("tblwrt_firmen_Firma")});
    for (const char* what : {R"(SELECT, INSERT, UPDATE, DELETE ON "tblwrt_datum")",
                             R"(SELECT, INSERT, UPDATE, DELETE ON "tblanl_vk_faekal_datum")",
                             R"(EXECUTE ON FUNCTION "DatumAusText")"})
        statements.push_back({.sql = grant(what)});
    return statements;
}

QStringList ReadDateFillStatements() {
    const DatedRow dated = datedRow(QStringLiteral("w"), QStringLiteral("w.\"Datum\""));
    return {
        QStringLiteral("DELETE FROM \"tblwrt_datum\""),
        QStringLiteral(
            "INSERT INTO \"tblwrt_datum\" (%1) SELECT %2 FROM (SELECT \"WrtID\", \"AnlID\", "
            "\"Wartungstermin\", \"DatumAusText\"(\"Wartungstermin\") AS \"Datum\" FROM \"tblwrt\") w "
            "WHERE w.\"Datum\" IS NOT NULL")
            .arg(dated.columns, dated.values),
        QStringLiteral("DELETE FROM \"tblanl_vk_faekal_datum\""),
        QStringLiteral("INSERT INTO \"tblanl_vk_faekal_datum\" SELECT \"AnlVKFaekalID\", "
                       "\"DatumAusText\"(\"SollTermin\"), \"DatumAusText\"(\"AbfuhrBestellt\"), "
                       "\"DatumAusText\"(\"AbfuhrErfolgt\"), \"DatumAusText\"(\"GebuehrenbVersendet\"), "
                       "\"DatumAusText\"(\"GebuehrenbEingegangen\") FROM \"tblanl_vk_faekal\""),
    };
}

bool SchemaStatementDone(db::Connection& connection, const SchemaStatement& statement) {
    if (!statement.createdIndex.isEmpty())
        return IndexExists(connection, statement.createdIndex);
    if (!statement.addedColumn.isEmpty())
        return ColumnExists(connection, statement.table, statement.addedColumn);
    return false;
}

bool ReadDatesComplete(db::Connection& connection) {
    const std::vector<SchemaStatement> schema = ReadDateSchemaStatements();
    return std::all_of(schema.begin(), schema.end(), [&connection](const SchemaStatement& statement) {
        return !statement.leavesAMark() || SchemaStatementDone(connection, statement);
    });
}

void EnsureReadDates(db::Connection& connection) {
    if (ReadDatesComplete(connection))
        return;
    for (const SchemaStatement& statement : ReadDateSchemaStatements()) {
        if (SchemaStatementDone(connection, statement))
            continue;
        db::Transaction transaction(connection);
        db::exec(transaction, statement.sql);
        transaction.commit();
    }
    db::Transaction filling(connection);
    for (const QString& fill : ReadDateFillStatements())
        db::exec(filling, fill);
    filling.commit();
}

} // namespace k4::store
