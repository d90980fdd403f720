-- Lookup tables filled by the update tool's scripts; their keys are the keys
-- of the lists they come from, so they have no generators.
-- Column types: see "Schema" in docs/ARCHITECTURE.md.

-- Biological process types. BioFelder names the biological checklist rows of
-- the type by their item keys without "B_", each closed by "|" and the whole
-- list opened by "|": "|Lueftung|SchachtAbd|".
CREATE TABLE "tbldef_anl_typen" (
    "DefAnlTypenID" INTEGER NOT NULL,
    "Bezeichnung"   VARCHAR(100),
    "SortierNr"     INTEGER,
    "BioFelder"     VARCHAR(2000),
    CONSTRAINT "PK_tbldef_anl_typen" PRIMARY KEY ("DefAnlTypenID")
);

CREATE TABLE "tbldef_gemeinden" (
    "DefGemeindenID"     INTEGER NOT NULL,
    "DefBundeslaenderID" INTEGER,
    "Bezeichnung"        VARCHAR(100),
    "Typ"                VARCHAR(100),
    "Schluessel"         VARCHAR(50),
    CONSTRAINT "PK_tbldef_gemeinden" PRIMARY KEY ("DefGemeindenID")
);

CREATE TABLE "tbldef_uwb" (
    "DefUWBID"           INTEGER NOT NULL,
    "DefBundeslaenderID" INTEGER,
    "Bezeichnung"        VARCHAR(100),
    "Typ"                VARCHAR(100),
    CONSTRAINT "PK_tbldef_uwb" PRIMARY KEY ("DefUWBID")
);

CREATE TABLE "tbldef_verbaende" (
    "DefVerbaendeID"     INTEGER NOT NULL,
    "DefBundeslaenderID" INTEGER,
    "Bezeichnung"        VARCHAR(100),
    "VerbandNr"          VARCHAR(50),
    CONSTRAINT "PK_tbldef_verbaende" PRIMARY KEY ("DefVerbaendeID")
);
