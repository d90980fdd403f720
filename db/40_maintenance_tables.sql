-- The maintenance ("Wartung") and its detail tables. The 510 checklist
-- columns of tblwrt_vk, tblwrt_bio, tblwrt_weitgb, tblwrt_sonst and
-- tblwrt_probe are not listed here: scripts/create-db adds them right after
-- this file from the checklist catalogue (maintenance/ChecklistCatalogue).
-- Column types: see "Schema" in docs/ARCHITECTURE.md.

CREATE TABLE "tblwrt" (
    "WrtID"                INTEGER NOT NULL,
    "AnlID"                INTEGER NOT NULL,
    "KundenID"             INTEGER DEFAULT -1,
    "Wartungstermin"       VARCHAR(10) DEFAULT '01.01.2000',
    "Wartungsbeauftragter" VARCHAR(100),
    "ManuellAngelegt"      INTEGER DEFAULT 0,
    "BehobeneMaengel"      BLOB SUB_TYPE TEXT,
    "InterneVermerke"      BLOB SUB_TYPE TEXT,
    "LastImport"           TIMESTAMP,
    CONSTRAINT "PK_tblwrt" PRIMARY KEY ("WrtID")
);

-- The plant operator as recorded with one maintenance.
CREATE TABLE "tblwrt_anl_betreiber" (
    "WrtID"          INTEGER NOT NULL,
    "KundenNr"       VARCHAR(100),
    "Firma"          VARCHAR(100),
    "Nachname"       VARCHAR(100),
    "Vorname"        VARCHAR(100),
    "Titel"          VARCHAR(100),
    "Anrede"         VARCHAR(100),
    "Strasse"        VARCHAR(100),
    "HausNr"         VARCHAR(100),
    "Laenderkennung" VARCHAR(100),
    "PLZ"            VARCHAR(100),
    "Ort"            VARCHAR(100),
    "Ortsteil"       VARCHAR(100),
    "Anmerkungen"    BLOB SUB_TYPE TEXT,
    CONSTRAINT "PK_tblwrt_anl_betreiber" PRIMARY KEY ("WrtID")
);

-- The maintenance firm as recorded with one maintenance.
CREATE TABLE "tblwrt_firmen" (
    "WrtID"                   INTEGER NOT NULL,
    "Firma1"                  VARCHAR(100),
    "Firma2"                  VARCHAR(100),
    "Strasse"                 VARCHAR(100),
    "HausNr"                  VARCHAR(100),
    "Laenderkennung"          VARCHAR(100),
    "PLZ"                     VARCHAR(100),
    "Ort"                     VARCHAR(100),
    "DefBundeslaenderID"      INTEGER,
    "KreisRegion"             VARCHAR(100),
    "TelefonNr"               VARCHAR(100),
    "MobilNr"                 VARCHAR(100),
    "FaxNr"                   VARCHAR(100),
    "Email"                   VARCHAR(255),
    "Homepage"                VARCHAR(255),
    "GeschFuehrer"            VARCHAR(100),
    "Gerichtsstand"           VARCHAR(100),
    "HRNr"                    VARCHAR(100),
    "StNr"                    VARCHAR(100),
    "ZertFachunt"             INTEGER DEFAULT 0,
    "ZugelassenerFachbetrieb" INTEGER DEFAULT 0,
    "SonstigesZertifikat"     INTEGER DEFAULT 0,
    CONSTRAINT "PK_tblwrt_firmen" PRIMARY KEY ("WrtID")
);

-- Biological stages 1 to 4 of a maintenance; the five sludge-return columns
-- belong to an item that no grid shows.
CREATE TABLE "tblwrt_bio" (
    "WrtBioID"                      INTEGER NOT NULL,
    "WrtID"                         INTEGER NOT NULL,
    "KundenID"                      INTEGER DEFAULT -1,
    "AnlID"                         INTEGER,
    "BioNummer"                     INTEGER,
    "Vorhanden"                     INTEGER DEFAULT 0,
    "B_SchlammRueckfRL_nE"          INTEGER DEFAULT 0,
    "B_SchlammRueckfRL_iO"          INTEGER DEFAULT 0,
    "B_SchlammRueckfRL_oF"          INTEGER DEFAULT 0,
    "B_SchlammRueckfRL_Einstellung" INTEGER DEFAULT 0,
    "B_SchlammRueckfRL_ZS"          NUMERIC(18,4),
    CONSTRAINT "PK_tblwrt_bio" PRIMARY KEY ("WrtBioID")
);

-- Further treatments 1 to 3 of a maintenance.
CREATE TABLE "tblwrt_weitgb" (
    "WrtWeitgbID"  INTEGER NOT NULL,
    "WrtID"        INTEGER NOT NULL,
    "KundenID"     INTEGER DEFAULT -1,
    "AnlID"        INTEGER,
    "WeitgbNummer" INTEGER,
    "Vorhanden"    INTEGER DEFAULT 0,
    CONSTRAINT "PK_tblwrt_weitgb" PRIMARY KEY ("WrtWeitgbID")
);

-- Other checks of a maintenance and its rating (NULL while unrated).
CREATE TABLE "tblwrt_sonst" (
    "WrtID"     INTEGER NOT NULL,
    "Bewertung" INTEGER,
    CONSTRAINT "PK_tblwrt_sonst" PRIMARY KEY ("WrtID")
);

-- The sample of a maintenance and the measurements of its biological stages;
-- one row per maintenance (unique index "tblwrt_probe_I1A").
CREATE TABLE "tblwrt_probe" (
    "WrtID"                      INTEGER NOT NULL,
    "P_Analyse"                  INTEGER DEFAULT 0,
    "P_AnalyseVerf"              INTEGER DEFAULT 0,
    "P_Wetter1"                  INTEGER DEFAULT 0,
    "P_Wetter2"                  INTEGER DEFAULT 0,
    "B_Abwassertemperatur"       NUMERIC(18,4),
    "B_Abwassertemperatur2"      NUMERIC(18,4),
    "B_Abwassertemperatur3"      NUMERIC(18,4),
    "B_Abwassertemperatur4"      NUMERIC(18,4),
    "B_O2Gehalt"                 NUMERIC(18,4),
    "B_O2Gehalt2"                NUMERIC(18,4),
    "B_O2Gehalt3"                NUMERIC(18,4),
    "B_O2Gehalt4"                NUMERIC(18,4),
    "B_Schlammvolumen"           NUMERIC(18,4),
    "B_Schlammvolumen2"          NUMERIC(18,4),
    "B_Schlammvolumen3"          NUMERIC(18,4),
    "B_Schlammvolumen4"          NUMERIC(18,4),
    "B_TSGehalt"                 NUMERIC(18,4),
    "B_TSGehalt2"                NUMERIC(18,4),
    "B_TSGehalt3"                NUMERIC(18,4),
    "B_TSGehalt4"                NUMERIC(18,4),
    "B_Leitfaehigkeit"           NUMERIC(18,4),
    "B_Leitfaehigkeit2"          NUMERIC(18,4),
    "B_Leitfaehigkeit3"          NUMERIC(18,4),
    "B_Leitfaehigkeit4"          NUMERIC(18,4),
    "B_pHWert"                   NUMERIC(18,4),
    "B_pHWert2"                  NUMERIC(18,4),
    "B_pHWert3"                  NUMERIC(18,4),
    "B_pHWert4"                  NUMERIC(18,4),
    "P_Transport_Kuehlung4GradC" INTEGER DEFAULT 0,
    "P_Transport_gefroren"       INTEGER DEFAULT 0,
    "P_Transport_dunkelhalten"   INTEGER DEFAULT 0,
    "P_Transport_Kuevette"       INTEGER DEFAULT 0,
    "P_Abwassertemperatur"       NUMERIC(18,4),
    "P_pHWert"                   NUMERIC(18,4),
    "P_absetzbareStoffe"         NUMERIC(18,4),
    "P_abfiltrierbareStoffe"     NUMERIC(18,4),
    "P_CSB"                      NUMERIC(18,4),
    "P_BSB5"                     NUMERIC(18,4),
    "P_NH4N"                     NUMERIC(18,4),
    "P_Sichttiefe_NKB"           NUMERIC(18,4),
    "P_Nges"                     NUMERIC(18,4),
    "P_NO2"                      NUMERIC(18,4),
    "P_NO3"                      NUMERIC(18,4),
    "P_Pges"                     NUMERIC(18,4),
    "P_TOC"                      NUMERIC(18,4),
    "P_Faekalcoliform"           NUMERIC(18,4),
    "P_FaekalcoliformExponent"   INTEGER
);

-- Chambers 1 to 12 of a maintenance: sludge-level measurement, shares,
-- removal request and the last removal.
CREATE TABLE "tblwrt_vk" (
    "WrtVKID"                      INTEGER NOT NULL,
    "WrtID"                        INTEGER NOT NULL,
    "AnlID"                        INTEGER,
    "KundenID"                     INTEGER DEFAULT -1,
    "VKNummer"                     INTEGER,
    "IstAktiv"                     INTEGER DEFAULT 0,
    "SchlSpiegelMessgK1_nE"        INTEGER DEFAULT 0,
    "SchlSpiegelMessgK2_nE"        INTEGER DEFAULT 0,
    "SchlSpiegelMessgK3_nE"        INTEGER DEFAULT 0,
    "SchlSpiegelMessgK4_nE"        INTEGER DEFAULT 0,
    "SchlSpiegelMessgK1_WT"        NUMERIC(18,4),
    "SchlSpiegelMessgK2_WT"        NUMERIC(18,4),
    "SchlSpiegelMessgK3_WT"        NUMERIC(18,4),
    "SchlSpiegelMessgK4_WT"        NUMERIC(18,4),
    "SchlSpiegelMessgK1_BodSchl"   NUMERIC(18,4),
    "SchlSpiegelMessgK2_BodSchl"   NUMERIC(18,4),
    "SchlSpiegelMessgK3_BodSchl"   NUMERIC(18,4),
    "SchlSpiegelMessgK4_BodSchl"   NUMERIC(18,4),
    "SchlSpiegelMessgK1_SchwSchl"  NUMERIC(18,4),
    "SchlSpiegelMessgK2_SchwSchl"  NUMERIC(18,4),
    "SchlSpiegelMessgK3_SchwSchl"  NUMERIC(18,4),
    "SchlSpiegelMessgK4_SchwSchl"  NUMERIC(18,4),
    "Schlammanteil1"               NUMERIC(18,4),
    "Schlammanteil2"               NUMERIC(18,4),
    "Schlammanteil3"               NUMERIC(18,4),
    "Schlammanteil4"               NUMERIC(18,4),
    "SchlammWasser"                NUMERIC(18,4),
    "FaekalSchlAbfErf_sofort"      INTEGER DEFAULT 0,
    "FaekalSchlAbfErf_Termin"      INTEGER DEFAULT 0,
    "FaekalSchlAbfErf_nE"          INTEGER DEFAULT 0,
    "FaekalSchlAbfErf_TermQuartal" INTEGER,
    "FaekalSchlAbfErf_TermJahr"    INTEGER,
    "FaekalSchlAbfErf_K1"          INTEGER DEFAULT 0,
    "FaekalSchlAbfErf_K2"          INTEGER DEFAULT 0,
    "FaekalSchlAbfErf_K3"          INTEGER DEFAULT 0,
    "FaekalSchlAbfErf_K4"          INTEGER DEFAULT 0,
    "LetzteFaekalSchlAbfNV"        INTEGER DEFAULT 0,
    "LetzteFaekalSchlAbfMonat"     INTEGER,
    "LetzteFaekalSchlAbfJahr"      INTEGER,
    "Selbstentsorger"              INTEGER DEFAULT 0,
    "AnzahlAngschlEinw"            INTEGER,
    CONSTRAINT "PK_tblwrt_vk" PRIMARY KEY ("WrtVKID")
);

-- The operator of each chamber as an imported maintenance records it; the key
-- is the chamber row of that maintenance.
CREATE TABLE "tblwrt_anl_vk_betreiber" (
    "WrtVKID"        INTEGER NOT NULL,
    "WrtID"          INTEGER NOT NULL,
    "VKNummer"       INTEGER,
    "Strasse"        VARCHAR(100),
    "HausNr"         VARCHAR(100),
    "Laenderkennung" VARCHAR(100),
    "PLZ"            VARCHAR(100),
    "Ort"            VARCHAR(100),
    "Ortsteil"       VARCHAR(100),
    "Nachname"       VARCHAR(100),
    "TelefonNr"      VARCHAR(100),
    CONSTRAINT "PK_tblwrt_anl_vk_betreiber" PRIMARY KEY ("WrtVKID")
);
