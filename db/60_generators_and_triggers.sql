-- Generators and keys. Every table with a surrogate key has a generator
-- "Gen_<table>" stepping by 1 and a BEFORE INSERT trigger "<table>_BI" that
-- gives a row inserted without its key the generator's next value; a row that
-- brings its key keeps it. The import relies on exactly this: it reads
-- GEN_ID(generator, 0) + 1 as the key the next row will get.

SET TERM ^ ;
EXECUTE BLOCK AS
    DECLARE tbl VARCHAR(63);
    DECLARE keycol VARCHAR(63);
BEGIN
    FOR SELECT t, k FROM (
              SELECT 'tblkunden' AS t, 'KundenID' AS k FROM RDB$DATABASE
        UNION ALL SELECT 'tblpersonal', 'PersonalID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblkfm_mwst', 'KfmMwstID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblanl', 'AnlID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblanl_ps', 'AnlPSID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblanl_bio', 'AnlBioID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblanl_weitgb', 'AnlWeitgbID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblanl_kfm', 'AnlKfmID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblanl_vk', 'AnlVKID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblanl_vk_faekal', 'AnlVKFaekalID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblwrt', 'WrtID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblwrt_bio', 'WrtBioID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblwrt_weitgb', 'WrtWeitgbID' FROM RDB$DATABASE
        UNION ALL SELECT 'tblwrt_vk', 'WrtVKID' FROM RDB$DATABASE
    ) INTO :tbl, :keycol
    DO BEGIN
        EXECUTE STATEMENT 'CREATE SEQUENCE "Gen_' || tbl || '"';
        EXECUTE STATEMENT
            'CREATE TRIGGER "' || tbl || '_BI" FOR "' || tbl || '" ACTIVE BEFORE INSERT POSITION 0 AS ' ||
            'BEGIN IF (NEW."' || keycol || '" IS NULL) THEN NEW."' || keycol || '" = GEN_ID("Gen_' || tbl || '", 1); END';
    END
END^
SET TERM ; ^

-- The import's identifier lookup also knows the invoice generator of the
-- commercial tables.
CREATE SEQUENCE "Gen_tblkfm_rechnungen";

-- Indexes of the version history, under their historical names, and the
-- lookups by plant and maintenance.
CREATE INDEX "tbldef_verbaende_I2A" ON "tbldef_verbaende" ("DefBundeslaenderID");
CREATE INDEX "tblanl_bio_I2A" ON "tblanl_bio" ("AnlID");
CREATE INDEX "tblanl_vk_I2A" ON "tblanl_vk" ("VKNummer");
CREATE UNIQUE INDEX "tblwrt_probe_I1A" ON "tblwrt_probe" ("WrtID");
CREATE INDEX "tblanl_vk_AnlID" ON "tblanl_vk" ("AnlID");
CREATE INDEX "tblanl_ps_AnlID" ON "tblanl_ps" ("AnlID");
CREATE INDEX "tblanl_weitgb_AnlID" ON "tblanl_weitgb" ("AnlID");
CREATE INDEX "tblanl_kfm_AnlID" ON "tblanl_kfm" ("AnlID");
CREATE INDEX "tblanl_erlaubnis_ErlaubnisNr" ON "tblanl_erlaubnis" ("ErlaubnisNr");
CREATE INDEX "tblanl_vk_faekal_AnlVKID" ON "tblanl_vk_faekal" ("AnlVKID");
CREATE INDEX "tblwrt_AnlID" ON "tblwrt" ("AnlID");
CREATE INDEX "tblwrt_bio_WrtID" ON "tblwrt_bio" ("WrtID");
CREATE INDEX "tblwrt_weitgb_WrtID" ON "tblwrt_weitgb" ("WrtID");
CREATE INDEX "tblwrt_vk_WrtID" ON "tblwrt_vk" ("WrtID");
CREATE INDEX "tblwrt_vk_AnlID" ON "tblwrt_vk" ("AnlID");
CREATE INDEX "tblwrt_anl_vk_betreiber_WrtID" ON "tblwrt_anl_vk_betreiber" ("WrtID");
CREATE INDEX "tbldef_gemeinden_Land" ON "tbldef_gemeinden" ("DefBundeslaenderID");
CREATE INDEX "tbldef_uwb_Land" ON "tbldef_uwb" ("DefBundeslaenderID");
