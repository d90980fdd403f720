-- The system table of a second-generation database as far as the legacy
-- export reads it, with the version it exports. The tables of plants and
-- maintenances come first, from build/bin/k4_legacy_schema_sql.
CREATE TABLE "tblsys_ini" (
    "Section" VARCHAR(50),
    "SectionKey" VARCHAR(50) NOT NULL,
    "SectionValue" VARCHAR(100));

INSERT INTO "tblsys_ini" ("Section", "SectionKey", "SectionValue") VALUES ('General', 'DatabaseVersion', 'Klarion 1.26');
INSERT INTO "tblsys_ini" ("Section", "SectionKey", "SectionValue") VALUES ('General', 'DatabaseDate', '01.06.2005');
