#include "ReadDates.h"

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

const char* const kRemovalDates = R"(CREATE TABLE "tblanl_vk_faekal_datum" (
    "AnlVKFaekalID"         INTEGER NOT NULL,
    "SollTermin"            DATE,
    "AbfuhrBestellt"        DATE,
    "AbfuhrErfolgt"         DATE,
    "GebuehrenbVersendet"   DATE,
    "GebuehrenbEingegangen" DATE,
    CONSTRAINT "PK_tblanl_vk_faekal_datum" PRIMARY KEY ("AnlVKFaekalID")
))";

// A change that leaves the plant and the date text as they were (the
// maintenance window saves every row it shows) reads nothing anew.
const char* const kMaintenanceTrigger =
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
            INSERT INTO "tblwrt_datum" ("WrtID", "AnlID", "Datum") VALUES (NEW."WrtID", NEW."AnlID", :"D");
    END
END)";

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
    return {
        {text(kReadDateFunction), {}},
        {text(kMaintenanceDates), QStringLiteral("PK_tblwrt_datum")},
        {text(kLatestIndex), QStringLiteral("tblwrt_datum_Neueste")},
        {text(kRemovalDates), QStringLiteral("PK_tblanl_vk_faekal_datum")},
        {text(kMaintenanceTrigger), {}},
        {text(kRemovalTrigger), {}},
        {text(kFirmIndex), QStringLiteral("tblwrt_firmen_Firma")},
        {QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"tblwrt_datum\" TO USER APPLICATION"), {}},
        {QStringLiteral(
             "GRANT SELECT, INSERT, UPDATE, DELETE ON \"tblanl_vk_faekal_datum\" TO USER APPLICATION"),
         {}},
        {QStringLiteral("GRANT EXECUTE ON FUNCTION \"DatumAusText\" TO USER APPLICATION"), {}},
    };
}

QStringList ReadDateFillStatements() {
    return {
        QStringLiteral("DELETE FROM \"tblwrt_datum\""),
        QStringLiteral(
            "INSERT INTO \"tblwrt_datum\" (\"WrtID\", \"AnlID\", \"Datum\") SELECT \"WrtID\", \"AnlID\", "
            "\"Datum\" FROM (SELECT \"WrtID\", \"AnlID\", \"DatumAusText\"(\"Wartungstermin\") AS "
            "\"Datum\" FROM \"tblwrt\") WHERE \"Datum\" IS NOT NULL"),
        QStringLiteral("DELETE FROM \"tblanl_vk_faekal_datum\""),
        QStringLiteral("INSERT INTO \"tblanl_vk_faekal_datum\" SELECT \"AnlVKFaekalID\", "
                       "\"DatumAusText\"(\"SollTermin\"), \"DatumAusText\"(\"AbfuhrBestellt\"), "
                       "\"DatumAusText\"(\"AbfuhrErfolgt\"), \"DatumAusText\"(\"GebuehrenbVersendet\"), "
                       "\"DatumAusText\"(\"GebuehrenbEingegangen\") FROM \"tblanl_vk_faekal\""),
    };
}

} // namespace k4::store
