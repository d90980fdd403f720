-- What a new database must contain of the system tables.

INSERT INTO "tblsys_ini" ("Section", "SectionKey", "SectionValue") VALUES ('General', 'DatabaseVersion', 'Klarion4 1.19');
INSERT INTO "tblsys_ini" ("Section", "SectionKey", "SectionValue") VALUES ('General', 'DatabaseDate', '14.07.2010');
INSERT INTO "tblsys_ini" ("Section", "SectionKey", "SectionValue") VALUES ('Settings', 'SaveAlert', '1');
INSERT INTO "tblsys_ini" ("Section", "SectionKey", "SectionValue") VALUES ('Settings', 'SaveAlertLastSave', '14.01.2008');

INSERT INTO "tblsys_status" ("Beschreibung", "Wert_Integer", "Wert_String") VALUES ('SynBlocking', 0, '');
INSERT INTO "tblsys_status" ("Beschreibung", "Wert_Integer", "Wert_String") VALUES ('Einstellungen', 0, '-');
