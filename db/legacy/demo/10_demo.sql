-- A small second-generation database: three plants and their maintenances.
-- Exported are maintenances 101 and 103 of plant 1 (three chambers, three
-- checklist rows) and 201 of plant 2 (one chamber, neither operator nor firm);
-- 102 has one checklist row too few, plant 3 has no chamber, plant 4 does not exist.
-- The file is UTF-8; scripts/create-legacy-db stores its texts as Windows-1252
-- bytes, as the second generation did (umlauts of 103's operator and firm).

INSERT INTO "tblanlagen" ("AnlagenID", "IstAktiv", "Wartungsvertragnummer", "VerfahrenBRAnzBehaelter", "Strasse", "HausNr", "PLZ", "Ort", "Ansprechpartner", "TelefonNr", "Gemarkung", "Flur", "Flurstueck", "Rechtswert", "Hochwert", "DatumWartungsvertrag", "AnlageAusgelegtFuer", "GesamtgroesseVK", "DatumNaechsteWartung", "Bundesland", "UWB", "AZ_UWB", "Erlaubnisnummer", "Wartungshaeufigkeit", "GebaeudeArt", "GewerbebetriebTyp", "Gemeinde", "KennnrGemeinde", "VerfahrenBRHersteller", "VerfahrenBRTyp", "AnlagenTypenID", "AbleitungIn")
VALUES (1, 1, 'WV-0001', 0, 'Hauptstrasse', '12a', '12345', 'Musterdorf', 'Herr Lehmann', '0331 123456', 'Musterdorf', '3', '117/2', '4512345', '5812345', '15.03.2005', 8, 12.34, '15.09.2006', 4, 17, 'UWB-17/05', 'E-2005-001', 2, 4, 2, 120, '12 0 54 321', 'Klaerwerk GmbH', 'KW 8', 0, 0);
INSERT INTO "tblanlagen" ("AnlagenID", "IstAktiv", "Wartungsvertragnummer", "VerfahrenBRAnzBehaelter", "Strasse", "HausNr", "PLZ", "Ort", "DatumWartungsvertrag", "AnlageAusgelegtFuer", "GesamtgroesseVK", "DatumNaechsteWartung", "Bundesland", "UWB", "Erlaubnisnummer", "Wartungshaeufigkeit", "GebaeudeArt", "GewerbebetriebTyp", "Gemeinde", "AnlagenTypenID", "AbleitungIn")
VALUES (2, 1, 'WV-0002', 2, 'Am Bach', '3', '12346', 'Seedorf', '01.04.2004', 4, 6, '01.10.2006', 4, 17, 'E-2004-014', 1, 1, 0, 121, 3, 2);
INSERT INTO "tblanlagen" ("AnlagenID", "IstAktiv", "Wartungsvertragnummer", "DatumWartungsvertrag", "DatumNaechsteWartung", "AnlagenTypenID")
VALUES (3, 0, 'WV-0003', '01.01.2003', '01.01.2007', 1);

-- Chambers, not inserted in id order: the export pairs them by ascending id.
INSERT INTO "tblanlagen_vk" ("VKID", "AnlagenID", "Bezeichnung", "Ausfuehrung_VK", "Ueberlaeufe_VK", "Anordnung_unter_Wasserspiegel", "Fettabscheider_vorhanden", "Groesse_VK", "Groesse_VK1", "Groesse_VK2")
VALUES (13, 1, 'Kammer C', 3, 2, 0.5, 0, 2, 1, 1);
INSERT INTO "tblanlagen_vk" ("VKID", "AnlagenID", "Bezeichnung", "Ausfuehrung_VK", "Ueberlaeufe_VK", "Fettabscheider_vorhanden", "Groesse_VK", "Groesse_VK1", "Groesse_VK2")
VALUES (11, 1, 'Kammer A', 2, 1, 1, 4.5, 2.25, 2.25);
INSERT INTO "tblanlagen_vk" ("VKID", "AnlagenID", "Bezeichnung", "Ausfuehrung_VK", "Ueberlaeufe_VK", "Fettabscheider_vorhanden", "Groesse_VK", "Groesse_VK1")
VALUES (12, 1, 'Kammer B', 2, 1, 0, 5.84, 5.84);
INSERT INTO "tblanlagen_vk" ("VKID", "AnlagenID", "Bezeichnung", "Ausfuehrung_VK", "Groesse_VK", "Groesse_VK1")
VALUES (31, 2, 'Mehrkammergrube', 1, 6, 6);
-- A chamber of a plant that no longer exists.
INSERT INTO "tblanlagen_vk" ("VKID", "AnlagenID", "Bezeichnung") VALUES (51, 4, 'Kammer X');

INSERT INTO "tblwartungen" ("WartungenID", "AnlagenID", "Wartungstermin", "Wartungsbeauftragter", "behobeneMaengel", "Bewertung", "P_Transport_Kuehlung4GradC", "P_Abwassertemperatur", "P_pHWert", "P_CSB", "P_BSB5", "P_NO2", "P_NO3", "S_Schacht_nE", "S_Hebeanlage_PumpeOF", "S_Pumpe_BetrStZ", "S_DurchlKontrIDM_ZS", "S_EinleitgsSt_AblNichtUngeh")
VALUES (101, 1, '15.03.2006', 'Max Muster', 'Deckel ersetzt', 1, 1, 11.25, 7.25, 85.5, 21, 0.0456, 2.345, 1, 1, 1234.56, 17.04, 1);
INSERT INTO "tblwartungen" ("WartungenID", "AnlagenID", "Wartungstermin", "Wartungsbeauftragter", "Bewertung")
VALUES (102, 1, '20.09.2006', 'Max Muster', 0);
INSERT INTO "tblwartungen" ("WartungenID", "AnlagenID", "Wartungstermin", "Wartungsbeauftragter", "behobeneMaengel", "Bewertung")
VALUES (103, 1, '12.03.2007', 'Eva Beispiel', 'Zulauf gespült, Deckel ´neu´ gesetzt', 2);
INSERT INTO "tblwartungen" ("WartungenID", "AnlagenID", "Wartungstermin", "Wartungsbeauftragter", "Bewertung")
VALUES (201, 2, '02.05.2006', 'Eva Beispiel', 0);
INSERT INTO "tblwartungen" ("WartungenID", "AnlagenID", "Wartungstermin", "Wartungsbeauftragter")
VALUES (301, 3, '01.06.2006', 'Max Muster');
INSERT INTO "tblwartungen" ("WartungenID", "AnlagenID", "Wartungstermin", "Wartungsbeauftragter")
VALUES (401, 4, '01.07.2006', 'Max Muster');

-- Checklist rows of the chambers, also not in id order.
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID", "Lueftung_iO", "SchlSpiegelMessgK1_WT", "SchlSpiegelMessgK1_BodSchl", "FaekalSchlAbfErf_TermQuartal", "FaekalSchlAbfErf_TermJahr", "FaekalSchlAbfErf_Termin")
VALUES (23, 101, 1, 80, 20, 4, 2006, 1);
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID", "Lueftung_iO", "SchlSpiegelMessgK1_WT", "SchlSpiegelMessgK1_BodSchl", "SchlSpiegelMessgK1_SchwSchl", "Schlammanteil1", "SchlammWasser", "FaekalSchlAbfErf_TermQuartal", "FaekalSchlAbfErf_TermJahr", "LetzteFaekalSchlAbfMonat", "LetzteFaekalSchlAbfJahr")
VALUES (21, 101, 1, 12.6, 1000, 2345.5, 33.333, 12.5, 0, 2006, 0, 2005);
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID", "Lueftung_nE", "SchlSpiegelMessgK1_WT", "FaekalSchlAbfErf_TermQuartal", "FaekalSchlAbfErf_TermJahr")
VALUES (22, 101, 1, 999.4, 2, 2007);
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID") VALUES (24, 102);
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID") VALUES (25, 102);
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID", "Lueftung_iO") VALUES (26, 103, 1);
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID", "Lueftung_iO") VALUES (27, 103, 1);
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID", "Lueftung_iO") VALUES (28, 103, 1);
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID", "Lueftung_oF") VALUES (41, 201, 1);
INSERT INTO "tblwartungen_vk" ("AnlagenVKID", "WartungenID") VALUES (61, 401);

INSERT INTO "tblwartungen_bio" ("WartungenID", "B_Lueftung_iO", "B_BtrStdZaehler_ZS", "B_SchlammRueckf_ZS") VALUES (101, 1, 345.67, 12);
INSERT INTO "tblwartungen_bio" ("WartungenID", "B_Lueftung_iO") VALUES (103, 1);
INSERT INTO "tblwartungen_bio" ("WartungenID", "B_Draenage_oF") VALUES (201, 1);

INSERT INTO "tblkunden" ("WartungenID", "Firma", "Nachname", "Vorname", "Anrede", "Strasse", "HausNr", "PLZ", "Ort")
VALUES (101, NULL, 'O''Brien', 'Anna', 'Frau', 'Lindenweg', '7', '12345', 'Musterdorf');
INSERT INTO "tblkunden" ("WartungenID", "Nachname", "Vorname", "Anrede", "Strasse", "HausNr", "PLZ", "Ort")
VALUES (103, 'Müller', 'Jörg', 'Herr', 'Straße am Anger', '7', '12345', 'Musterdorf');

INSERT INTO "tblfirma" ("WartungenID", "Firmenname", "Firmenname2", "Strasse", "HausNr", "PLZ", "Ort", "BundeslandID", "Land_Region", "TelefonNr", "Email", "BL_SteuerNr", "Guetergemeinschaft", "ZugelassenerFachbetrieb", "SonstigesZertifikat")
VALUES (101, 'Klaertechnik Nord GmbH', 'Wartung und Service', 'Industriestrasse', '5', '12300', 'Kreisstadt', 4, 'Nord', '0331 987654', 'info@example.org', '041/123/45678', 1, 1, NULL);
INSERT INTO "tblfirma" ("WartungenID", "Firmenname", "Firmenname2", "Strasse", "HausNr", "PLZ", "Ort", "BundeslandID", "Guetergemeinschaft", "ZugelassenerFachbetrieb", "SonstigesZertifikat")
VALUES (103, 'Klaertechnik Nord GmbH', 'Öko-Service ÄÖÜ äöü ß', 'Industriestrasse', '5', '12300', 'Kreisstadt', 4, 0, 1, 2);
