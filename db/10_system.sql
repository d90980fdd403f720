-- System tables: database-wide settings and status/lock rows.

CREATE TABLE "tblsys_ini" (
    "Section"      VARCHAR(60)  NOT NULL,
    "SectionKey"   VARCHAR(60)  NOT NULL,
    "SectionValue" VARCHAR(255) DEFAULT '' NOT NULL,
    CONSTRAINT "PK_tblsys_ini" PRIMARY KEY ("Section", "SectionKey")
);

CREATE TABLE "tblsys_status" (
    "Beschreibung" VARCHAR(60) NOT NULL,
    "Wert_Integer" INTEGER,
    "Wert_String"  VARCHAR(255),
    CONSTRAINT "PK_tblsys_status" PRIMARY KEY ("Beschreibung")
);
