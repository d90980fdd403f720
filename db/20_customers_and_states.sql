-- Customers (owners of the record locks), federal states, staff and the
-- commercial lookup that no behaviour uses.
-- Column types: see "Schema" in docs/ARCHITECTURE.md.

CREATE TABLE "tblkunden" (
    "KundenID"       INTEGER NOT NULL,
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
    "TelefonNr"      VARCHAR(100),
    "IPAdresse"      VARCHAR(50) DEFAULT '-',
    "LockAn"         INTEGER DEFAULT 0,
    "LockWa"         INTEGER DEFAULT 0,
    "LockKu"         INTEGER DEFAULT 0,
    CONSTRAINT "PK_tblkunden" PRIMARY KEY ("KundenID")
);

CREATE TABLE "tbldef_bundeslaender" (
    "DefBundeslaenderID" INTEGER NOT NULL,
    "Bezeichnung"        VARCHAR(100),
    "Kuerzel"            VARCHAR(50),
    CONSTRAINT "PK_tbldef_bundeslaender" PRIMARY KEY ("DefBundeslaenderID")
);

CREATE TABLE "tblpersonal" (
    "PersonalID" INTEGER NOT NULL,
    "Nachname"   VARCHAR(100),
    "Vorname"    VARCHAR(100),
    CONSTRAINT "PK_tblpersonal" PRIMARY KEY ("PersonalID")
);

CREATE TABLE "tblkfm_mwst" (
    "KfmMwstID"   INTEGER NOT NULL,
    "Bezeichnung" VARCHAR(100),
    "Satz"        NUMERIC(18,4),
    "GueltigAb"   VARCHAR(10) DEFAULT '01.01.2000',
    CONSTRAINT "PK_tblkfm_mwst" PRIMARY KEY ("KfmMwstID")
);
