-- Turns a new database of version 1.19 (scripts/create-db) back into one of
-- version 1.12, for the update tool's tests. One statement per line; lines
-- beginning with "--" and empty lines are not statements. create-db does not
-- load this folder.

-- Structure of 1.12: the column's former name, none of the later indexes.
ALTER TABLE "tblanl_vk" ALTER "WrtAnlVkBetreiberWrtVKID" TO "WrtAnlVkBetreiberID"
DROP INDEX "tbldef_verbaende_I2A"
DROP INDEX "tblanl_bio_I2A"
DROP INDEX "tblanl_vk_I2A"
DROP INDEX "tblwrt_probe_I1A"
DROP TRIGGER "tblwrt_Datum"
DROP TRIGGER "tblwrt_probe_Datum"
DROP TRIGGER "tblwrt_sonst_Datum"
DROP TRIGGER "tblwrt_anl_betreiber_Datum"
DROP TRIGGER "tblanl_vk_faekal_Datum"
DROP TABLE "tblwrt_datum"
DROP TABLE "tblanl_vk_faekal_datum"
DROP FUNCTION "DatumAusText"
DROP INDEX "tblwrt_firmen_Firma"
DROP INDEX "tblanl_vk_AnlID_VKNummer"

-- Version rows of 1.12.
UPDATE "tblsys_ini" SET "SectionValue" = 'Klarion4 1.12' WHERE "SectionKey" = 'DatabaseVersion'
UPDATE "tblsys_ini" SET "SectionValue" = '16.03.2009' WHERE "SectionKey" = 'DatabaseDate'

-- Removals of 1.12: planned dates left empty, one of them an obsolete entry
-- (nothing ordered, done or billed), the other one carried out.
INSERT INTO "tblanl_vk_faekal" ("AnlVKFaekalID", "AnlVKID", "SollTermin", "Abgefahren", "Status") VALUES (900001, 900001, '', 0, 0)
INSERT INTO "tblanl_vk_faekal" ("AnlVKFaekalID", "AnlVKID", "SollTermin", "Abgefahren", "Status", "AbfuhrErfolgt") VALUES (900002, 900001, '', 1, 0, '12.05.2009')

-- A chamber operator whose maintenance was deleted.
INSERT INTO "tblwrt_anl_vk_betreiber" ("WrtVKID", "WrtID") VALUES (900001, 900001)

-- Process types before their checklist rows were extended.
UPDATE "tbldef_anl_typen" SET "BioFelder" = '|Lueftung|SchachtAbd|'

-- Thuringia before 2010: no associations yet, the municipality under its
-- former name, an authority that has been merged since and a permit naming
-- it, and a permit without authority.
DELETE FROM "tbldef_verbaende" WHERE "DefBundeslaenderID" = 16
UPDATE "tbldef_gemeinden" SET "Bezeichnung" = 'Hörselberg', "Schluessel" = '63032' WHERE "DefGemeindenID" = 11650
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (11150, 16, 'Landratsamt Eisenach', 'Landratsamt')
INSERT INTO "tblanl_erlaubnis" ("AnlID", "DefBundeslaenderID", "DefUWBID") VALUES (900001, 16, 11150)
INSERT INTO "tblanl_erlaubnis" ("AnlID", "DefBundeslaenderID", "DefUWBID") VALUES (900002, 16, -1)
