-- What a new database brings besides the system rows: the customer row -1,
-- the federal states, the biological process types and a small selection of
-- water authorities, municipalities and wastewater associations. The
-- nationwide lists are not part of this installation.

-- Owner of the record locks of every plant without a customer.
INSERT INTO "tblkunden" ("KundenID", "KundenNr", "Nachname", "Vorname", "IPAdresse", "LockAn", "LockWa", "LockKu")
    VALUES (-1, '', '', '', '-', 0, 0, 0);

INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (1, 'Schleswig-Holstein', 'SH');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (2, 'Hamburg', 'HH');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (3, 'Niedersachsen', 'NI');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (4, 'Bremen', 'HB');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (5, 'Nordrhein-Westfalen', 'NW');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (6, 'Hessen', 'HE');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (7, 'Rheinland-Pfalz', 'RP');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (8, 'Baden-Württemberg', 'BW');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (9, 'Bayern', 'BY');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (10, 'Saarland', 'SL');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (11, 'Berlin', 'BE');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (12, 'Brandenburg', 'BB');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (13, 'Mecklenburg-Vorpommern', 'MV');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (14, 'Sachsen', 'SN');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (15, 'Sachsen-Anhalt', 'ST');
INSERT INTO "tbldef_bundeslaender" ("DefBundeslaenderID", "Bezeichnung", "Kuerzel") VALUES (16, 'Thüringen', 'TH');

-- The fifteen process types in the order of the stage's kind pages. BioFelder
-- lists the biological checklist rows that a stage of the type has.
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (1, 1,
    'Mehrkammergrube (nur Vorklärung)',
    '|Lueftung|SchachtAbd|Korrosion|AblDichtigk|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (2, 2,
    'Untergrundverrieselung',
    '|Lueftung|SchachtAbd|Korrosion|VertSchacht|Stossbesch|Rieselrohr|Draenage|HWasserAlarm|Stoermelder|AblDichtigk1|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (3, 3,
    'Filtergraben',
    '|Lueftung|SchachtAbd|Korrosion|VertSchacht|Stossbesch|Filtergraben|Draenage|HWasserAlarm|Stoermelder|AblDichtigk1|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (4, 4,
    'Filterkörperanlage',
    '|Lueftung|SchachtAbd|Korrosion|Beschickung|VertSystem|Filterk|Stossbesch1|HWasserAlarm|Stoermelder|AblDichtigk1|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (5, 5,
    'Membranbelebungsanlage',
    '|Lueftung|SchachtAbd|Korrosion|BelKompressor|DruckBelueft|Filtereinheit|UeberschSchlAbz|PumpeBetrStdZ|HWasserAlarm|Stoermelder|AblDichtigk|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (6, 6,
    'Teichanlage',
    '|Lueftung|Tauchbelueftung|VertSchacht|Schoepfwerk|Abwassert|Einzaeunung|AblDichtigk1|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (7, 7,
    'Pflanzenkläranlage, horizontal durchströmt',
    '|Lueftung|SchachtAbd|VertSchacht|Stossbesch|Pflanzenb|Draenage|Einzaeunung|AblDichtigk1|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (8, 8,
    'Pflanzenkläranlage, vertikal durchströmt',
    '|Lueftung|SchachtAbd|VertSchacht|Beschickung|VertSystem|Pflanzenb|Draenage|HWasserAlarm|Stoermelder|AblDichtigk1|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (9, 9,
    'Tropfkörperanlage',
    '|Lueftung|SchachtAbd|Korrosion|Beschickung|VertEinrichtungT|Tropfkoerp|FuellKp|Ruecklauf|Nachklaerung|HWasserAlarm|Stoermelder|AblDichtigk|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (10, 10,
    'Rotationstauchkörperanlage',
    '|Lueftung|SchachtAbd|Korrosion|GetrMotor|BtrStdZaehler|TauchK|SchlammRueckf|Nachklaerung|Stoermelder|AblDichtigk|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (11, 11,
    'Festbettanlage',
    '|Lueftung|SchachtAbd|Korrosion|BelKompressor|Tauchbelueftung|DruckBelueft|FuellKpFestbett|SchlammRueckf|Nachklaerung|HWasserAlarm|Stoermelder|AblDichtigk|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (12, 12,
    'Sonstiges Verfahren',
    '|Lueftung|SchachtAbd|Korrosion|SchwimmerSpar|HebeKreis|PumpeBetrStdZ|HWasserAlarm|Stoermelder|AblDichtigk|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (13, 13,
    'Belebungsanlage (Durchlaufbetrieb)',
    '|Lueftung|SchachtAbd|Korrosion|BelKompressor|Tauchbelueftung|DruckBelueft|SchlammRueckf|Nachklaerung|UeberschSchlAbz|HWasserAlarm|Stoermelder|AblDichtigk|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (14, 14,
    'SBR-Anlage (Aufstaubetrieb)',
    '|Lueftung|SchachtAbd|Korrosion|SchwimmerSpar|Beschickung|BelKompressor|DruckBelueft|KlarwAbzug|UeberschSchlAbz|BtrStdZaehler|HWasserAlarm|Stoermelder|AblDichtigk|');
INSERT INTO "tbldef_anl_typen" ("DefAnlTypenID", "SortierNr", "Bezeichnung", "BioFelder") VALUES (15, 15,
    'Wirbelbettanlage',
    '|Lueftung|SchachtAbd|Korrosion|BelKompressor|DruckBelueft|FuellKp|SchlammRueckf|Nachklaerung|HWasserAlarm|Stoermelder|AblDichtigk|');

-- Lower water authorities.
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (301, 3, 'Landkreis Emsland', 'Landkreis');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (302, 3, 'Landkreis Cuxhaven', 'Landkreis');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (901, 9, 'Landratsamt Kelheim', 'Landratsamt');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (902, 9, 'Landratsamt Landshut', 'Landratsamt');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (903, 9, 'Stadt Regensburg', 'kreisfreie Stadt');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (1001, 10, 'Landesamt für Umwelt- und Arbeitsschutz', 'Landesamt');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (1301, 13, 'Landkreis Rostock', 'Landkreis');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (1302, 13, 'Landkreis Vorpommern-Greifswald', 'Landkreis');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (11157, 16, 'Landratsamt Wartburgkreis', 'Landratsamt');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (11158, 16, 'Landratsamt Gotha', 'Landratsamt');
INSERT INTO "tbldef_uwb" ("DefUWBID", "DefBundeslaenderID", "Bezeichnung", "Typ") VALUES (11159, 16, 'Stadt Eisenach', 'Stadt');

-- Municipalities; the key is the district and municipality part of the
-- official municipality key.
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (3101, 3, 'Haren (Ems)', 'Stadt', '454021');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (3102, 3, 'Twist', 'Gemeinde', '454054');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (9101, 9, 'Abensberg', 'Stadt', '273112');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (9102, 9, 'Kelheim', 'Stadt', '273137');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (9103, 9, 'Mainburg', 'Stadt', '273147');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (9104, 9, 'Essenbach', 'Markt', '274126');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (9105, 9, 'Ergolding', 'Markt', '274124');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (10101, 10, 'Wadern', 'Stadt', '42117');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (10102, 10, 'Perl', 'Gemeinde', '44115');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (13101, 13, 'Kröpelin', 'Stadt', '72060');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (13102, 13, 'Loitz', 'Stadt', '75078');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (11650, 16, 'Hörselberg-Hainich', 'Gemeinde', '63098');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (11651, 16, 'Nessetal', 'Gemeinde', '67092');
INSERT INTO "tbldef_gemeinden" ("DefGemeindenID", "DefBundeslaenderID", "Bezeichnung", "Typ", "Schluessel") VALUES (11652, 16, 'Eisenach', 'Stadt', '56000');

-- Wastewater associations; 254 is the association of a new chamber.
INSERT INTO "tbldef_verbaende" ("DefVerbaendeID", "DefBundeslaenderID", "Bezeichnung", "VerbandNr") VALUES (254, 9, 'Zweckverband zur Abwasserbeseitigung im Labertal', '9254');
INSERT INTO "tbldef_verbaende" ("DefVerbaendeID", "DefBundeslaenderID", "Bezeichnung", "VerbandNr") VALUES (255, 9, 'Abwasserzweckverband Mittlere Abens', '9255');
INSERT INTO "tbldef_verbaende" ("DefVerbaendeID", "DefBundeslaenderID", "Bezeichnung", "VerbandNr") VALUES (256, 9, 'Zweckverband Isar-Vils', '9256');
INSERT INTO "tbldef_verbaende" ("DefVerbaendeID", "DefBundeslaenderID", "Bezeichnung", "VerbandNr") VALUES (301, 3, 'Wasserverband Hümmling', '3301');
INSERT INTO "tbldef_verbaende" ("DefVerbaendeID", "DefBundeslaenderID", "Bezeichnung", "VerbandNr") VALUES (1001, 10, 'Entsorgungsverband Saar', '10001');
INSERT INTO "tbldef_verbaende" ("DefVerbaendeID", "DefBundeslaenderID", "Bezeichnung", "VerbandNr") VALUES (1301, 13, 'Zweckverband Kühlung', '13301');
INSERT INTO "tbldef_verbaende" ("DefVerbaendeID", "DefBundeslaenderID", "Bezeichnung", "VerbandNr") VALUES (1601, 16, 'Trink- und Abwasserverband Eisenach-Erbstromtal', '16001');
INSERT INTO "tbldef_verbaende" ("DefVerbaendeID", "DefBundeslaenderID", "Bezeichnung", "VerbandNr") VALUES (1602, 16, 'Wasser- und Abwasser-Zweckverband Gotha und Landkreisgemeinden', '16002');
