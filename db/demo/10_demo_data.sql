-- Demo data on top of a new database: staff, two customers, six plants of
-- different process types and states with all their part rows, several
-- maintenances per plant with checklist and sample values, and faecal-sludge
-- removals. Two helper procedures build a plant and a maintenance the way the
-- programs do; they are dropped at the end.

INSERT INTO "tblpersonal" ("Nachname", "Vorname") VALUES ('Brandl', 'Josef');
INSERT INTO "tblpersonal" ("Nachname", "Vorname") VALUES ('Köhler', 'Sabine');
INSERT INTO "tblpersonal" ("Nachname", "Vorname") VALUES ('Oßwald', 'Markus');
INSERT INTO "tblpersonal" ("Nachname", "Vorname") VALUES ('Wendt', 'Claudia');

SET TERM ^ ;

CREATE PROCEDURE DEMO_NEW_PLANT (
    LAND INTEGER, UWB INTEGER, GEMEINDE INTEGER, VERBAND INTEGER, KUNDE INTEGER, ANLTYP INTEGER,
    ERLAUBNIS VARCHAR(50), ORT VARCHAR(50), ORTSTEIL VARCHAR(50), STRASSE VARCHAR(50), HAUSNR VARCHAR(10),
    PLZ VARCHAR(11), EW INTEGER, KAMMERN INTEGER, PUMPEN INTEGER, WEITGB INTEGER, EINLEITUNG INTEGER,
    HAEUFIGKEIT INTEGER, NACHNAME VARCHAR(50), VORNAME VARCHAR(50))
RETURNS (ANLID INTEGER)
AS
    DECLARE N INTEGER;
    DECLARE VOLUME NUMERIC(18,4);
BEGIN
    INSERT INTO "tblanl" ("KundenID", "IstAktiv", "AnlagenNr", "VerfahrenBRAnzBehaelter", "AnlageAusgelegtEW",
        "Wartungsvertrag", "DatumWartungsvertrag", "DatumNaechsteWartung", "Strasse", "HausNr", "Laenderkennung",
        "PLZ", "Ort", "Ortsteil", "Ansprechpartner", "TelefonNr", "TourenNr", "Rechtswert", "Hochwert",
        "Gemarkung", "Flur", "Flurstueck", "Breitengrad", "Laengengrad", "AnmerkungenGesamt")
    VALUES (:KUNDE, 1, 'WV-' || :ERLAUBNIS, :KAMMERN + 1, :EW, 1, '15.03.2008', '01.10.2010', :STRASSE, :HAUSNR,
        'D-', :PLZ, :ORT, :ORTSTEIL, :VORNAME || ' ' || :NACHNAME, '0' || :PLZ || '-4711', 'Tour ' || :LAND,
        '45' || :PLZ, '54' || :PLZ, :ORTSTEIL, '3', '112/' || :HAUSNR, '48°  49´  12,3´´',
        '11°  51´  04,7´´', 'Zufahrt über den Feldweg hinter dem Anwesen ' || :NACHNAME || '.')
    RETURNING "AnlID" INTO :ANLID;

    INSERT INTO "tblanl_erlaubnis" ("AnlID", "ErlaubnisNr", "DefBundeslaenderID", "DefUWBID", "AZ_UWB",
        "DatumEinlErlaubnis", "ErlBefristungErlaubnis", "ErlDatumGenehmigung", "ErlBefristungGenehmigung",
        "ErlDatumInbetriebnahme", "ErlDatumAbnahme", "Wartungshaeufigkeit", "ErlGefordReinigungsklasse",
        "ErlZusReinigungsklasse", "ErlPHWert", "ErlPHWertBis", "ErlBSB5", "ErlCSB", "ErlNH4N", "ErlAFS", "ErlASS",
        "Anmerkungen", "Eigenwartung", "Wartungsvertrag")
    VALUES (:ANLID, :ERLAUBNIS, :LAND, :UWB, '641-' || :ERLAUBNIS, '12.05.2006', '31.12.2026', '02.02.2006',
        '31.12.2026', '01.09.2006', '15.09.2006', :HAEUFIGKEIT, MOD(:ANLID, 3), 0, 6.5, 9.0, 40, 150, 10.5, 50,
        1, 'Erlaubnis mit Auflage zur jährlichen Probenahme.', 0, 1);

    N = 1;
    WHILE (N <= 12) DO
    BEGIN
        VOLUME = IIF(N <= KAMMERN, 1.5 + N * 0.25, NULL);
        INSERT INTO "tblanl_vk" ("AnlID", "KundenID", "VKNummer", "IstAktiv", "AbflusslSammelgr", "EW",
            "Haeuslich", "HaeuslichTyp", "Gewerblich", "GewerblichTyp", "Wasserversorgung", "AbstandKKA",
            "DefGemeindenID", "KennNrGemeinde", "DefVerbaendeID", "Bezeichnung", "Hersteller", "Art",
            "DefAnlVKAusfuehrungenID", "DefAnlVKUeberlaeufeID", "Anordnung_unter_Wasserspiegel", "Abscheider",
            "Groesse_VK", "Groesse_VK1", "Groesse_VK2", "Groesse_VK3", "Groesse_VK4", "KundenIDVK", "Strasse",
            "HausNr", "Laenderkennung", "PLZ", "Ort", "Ortsteil", "Rechtswert", "Hochwert", "Breitengrad",
            "Laengengrad", "Anmerkungen", "Schlauchlaenge", "Abfuhrzyklus", "WrtAnlVkBetreiberWrtVKID",
            "VertragsDatum")
        VALUES (:ANLID, :KUNDE, :N, IIF(:N <= :KAMMERN, 1, 0), 0, IIF(:N <= :KAMMERN, :EW, NULL), 1, 0,
            IIF(:N = 2, 1, 0), IIF(:N = 2, 1, 0), 0, IIF(:N <= :KAMMERN, 18.5, NULL), :GEMEINDE, '', :VERBAND,
            IIF(:N <= :KAMMERN, 'Grube ' || :N, ''), IIF(:N <= :KAMMERN, 'Mall Umweltsysteme', ''), 0,
            IIF(:N <= :KAMMERN, 1, 0), IIF(:N <= :KAMMERN, 1, 0), IIF(:N <= :KAMMERN, 20, NULL),
            IIF(:N = 2, 1, 0), COALESCE(:VOLUME * 3, 0), :VOLUME, :VOLUME, :VOLUME, NULL, -1, :STRASSE, :HAUSNR,
            'D-', :PLZ, :ORT, :ORTSTEIL, '45' || :PLZ, '54' || :PLZ, '48°  49´  12,3´´', '11°  51´  04,7´´',
            '', 1, 2, -1, '01.01.2000');
        N = N + 1;
    END

    N = 1;
    WHILE (N <= 3) DO
    BEGIN
        INSERT INTO "tblanl_ps" ("AnlID", "KundenID", "PSNummer", "Vorhanden", "Ausfuehrung", "SchachtDN",
            "Pumpenhersteller", "Pumpentyp", "Pumpenleistung", "Pumpensumpfvolumen", "Pumpenlaufzeit", "Anmerkungen")
        VALUES (:ANLID, :KUNDE, :N, IIF(:N <= :PUMPEN, 1, 0), 2, IIF(:N <= :PUMPEN, 1000, NULL),
            IIF(:N <= :PUMPEN, 'KSB', ''), IIF(:N <= :PUMPEN, 'Ama-Drainer 301', ''), IIF(:N <= :PUMPEN, 6.0, NULL),
            IIF(:N <= :PUMPEN, 0.6, NULL), IIF(:N <= :PUMPEN, 6.0, NULL), '');
        N = N + 1;
    END

    N = 1;
    WHILE (N <= 4) DO
    BEGIN
        INSERT INTO "tblanl_bio" ("AnlID", "KundenID", "BioNummer", "Vorhanden", "Hersteller", "Typ",
            "DefAnlTypenID", "K2AnzahlStraenge", "K2Gesamtlaenge", "K6Reaktorvolumen", "K7Belueftet",
            "K7Gesamtvolumen", "K7Oberflaeche", "K7Tiefe", "K8Oberflaeche", "K8Beettiefe", "K10Volumen",
            "K10Ruecklaufverhaeltnis", "K12Reaktorvolumen", "K12SpezOberflaeche", "K12Oberflaeche",
            "K15Reaktorvolumen", "K15TSGehalt", "K16Reaktorvolumen", "K16TSGehalt", "K16Austauschvolumen",
            "NetzunabhAlarm", "SchlammKompost", "BauaufsZul", "BioGueltigBis", "BioReinigungsklassen",
            "BioZusReinigungsklasse", "AnmerkungenBiologie")
        VALUES (:ANLID, :KUNDE, :N, IIF(:N = 1, 1, 0), IIF(:N = 1, 'Klärtechnik Süd', ''),
            IIF(:N = 1, 'KT-' || :ANLTYP || '/' || :EW, ''), IIF(:N = 1, :ANLTYP, 1),
            IIF(:ANLTYP = 2 AND :N = 1, 4, NULL), IIF(:ANLTYP = 2 AND :N = 1, 120, NULL),
            IIF(:ANLTYP = 5 AND :N = 1, 3.2, NULL), IIF(:ANLTYP = 6 AND :N = 1, 0, 0),
            IIF(:ANLTYP = 6 AND :N = 1, 180, NULL), IIF(:ANLTYP = 6 AND :N = 1, 150, NULL),
            IIF(:ANLTYP = 6 AND :N = 1, 1.2, NULL), IIF(:ANLTYP IN (7, 8) AND :N = 1, 16, NULL),
            IIF(:ANLTYP IN (7, 8) AND :N = 1, 0.85, NULL), IIF(:ANLTYP = 9 AND :N = 1, 2.4, NULL),
            IIF(:ANLTYP = 9 AND :N = 1, 2, NULL), IIF(:ANLTYP = 10 AND :N = 1, 2.8, NULL),
            IIF(:ANLTYP = 10 AND :N = 1, 140, NULL), IIF(:ANLTYP = 10 AND :N = 1, 390, NULL),
            IIF(:ANLTYP = 13 AND :N = 1, 4.5, NULL), IIF(:ANLTYP = 13 AND :N = 1, 3.5, NULL),
            IIF(:ANLTYP = 14 AND :N = 1, 5.2, NULL), IIF(:ANLTYP = 14 AND :N = 1, 4.0, NULL),
            IIF(:ANLTYP = 14 AND :N = 1, 1.1, NULL), IIF(:N = 1, 1, 0), 0, IIF(:N = 1, 'Z-55.3-' || :ANLID, '0'),
            IIF(:N = 1, '31.12.2012', '01.01.2000'), IIF(:N = 1, 1, 0), 0, '');
        N = N + 1;
    END

    N = 1;
    WHILE (N <= 3) DO
    BEGIN
        INSERT INTO "tblanl_weitgb" ("AnlID", "WeitgbNummer", "Vorhanden", "Hersteller", "Typ", "Verfahren",
            "K1Art", "K1Volumen", "K1Material", "K1MaterialWert", "K3Art", "K3Hersteller", "K3Typ",
            "BaufaufsZul", "Reinigungsklassen", "GueltigBis")
        VALUES (:ANLID, :N, IIF(:N = 1 AND :WEITGB > 0, 1, 0), IIF(:N = 1 AND :WEITGB > 0, 'Aqua Filtertechnik', ''),
            IIF(:N = 1 AND :WEITGB > 0, 'AF-200', ''), IIF(:N = 1 AND :WEITGB > 0, :WEITGB, 1),
            IIF(:N = 1 AND :WEITGB = 1, 'Sandfilter', ''), IIF(:N = 1 AND :WEITGB = 1, 0.8, NULL),
            IIF(:N = 1 AND :WEITGB = 1, 'Quarzsand', ''), IIF(:N = 1 AND :WEITGB = 1, 200, NULL),
            IIF(:N = 1 AND :WEITGB = 3, 'UV-Desinfektion', ''), IIF(:N = 1 AND :WEITGB = 3, 'Sterilux', ''),
            IIF(:N = 1 AND :WEITGB = 3, 'UV 40', ''), '', 0, '01.01.2000');
        N = N + 1;
    END

    INSERT INTO "tblanl_pufbehaelter" ("AnlID", "PBVorhanden", "PBAusfuehrung", "PBSchachtDN", "PBPuffervolumen",
        "PBPumpenhersteller", "PBPumpentyp", "PBPumpenleistung", "AnmerkungenPB")
    VALUES (:ANLID, IIF(:PUMPEN > 1, 1, 0), 2, IIF(:PUMPEN > 1, 1500, NULL), IIF(:PUMPEN > 1, 2.5, NULL),
        IIF(:PUMPEN > 1, 'Grundfos', ''), IIF(:PUMPEN > 1, 'Unilift AP 35', ''), IIF(:PUMPEN > 1, 9.5, NULL), '');

    INSERT INTO "tblanl_prbschacht" ("AnlID", "ProbeVorhanden", "ProbeHersteller", "ProbeTyp", "ProbeMaterial",
        "ProbeNenndurchmesser", "ProbeAnmerkungen")
    VALUES (:ANLID, 1, 'Rewatec', 'PS 400', 4, 400, '');

    INSERT INTO "tblanl_einleitung" ("AnlID", "EinlEinleitungIn", "K0OberflGewaessername", "K3KanalBezeichnung",
        "K3KanalGewaessername", "K4Grundwasser", "K4K0GrundwGrabenAnzStraenge", "K4K0GrundwGrabenGesamtlaenge",
        "AnmerkungenEinl")
    VALUES (:ANLID, :EINLEITUNG, IIF(:EINLEITUNG = 0, 'Mühlbach', ''), IIF(:EINLEITUNG = 3, 'RW-Kanal Nord', ''),
        IIF(:EINLEITUNG = 3, 'Große Laber', ''), 0, IIF(:EINLEITUNG = 4, 2, NULL), IIF(:EINLEITUNG = 4, 24.5, NULL), '');

    INSERT INTO "tblanl_intern" ("AnlID", "IntBezeichnung1", "IntDatei1", "Anmerkungen")
    VALUES (:ANLID, 'Lageplan', '/srv/klarion4/plaene/' || :ERLAUBNIS || '.pdf', 'Schlüssel beim Nachbarn.');

    INSERT INTO "tblanl_eigentuemer" ("AnlID", "Firma", "Nachname", "Vorname", "Titel", "Anrede", "Strasse", "HausNr",
        "Laenderkennung", "PLZ", "Ort", "Ortsteil", "Anmerkungen")
    VALUES (:ANLID, '', :NACHNAME, :VORNAME, '', 'Sehr geehrte Familie, ', :STRASSE, :HAUSNR, 'D-', :PLZ, :ORT,
        :ORTSTEIL, '');

    UPDATE "tblanl" SET "GesamtgroesseVK" = (SELECT SUM("Groesse_VK") FROM "tblanl_vk" WHERE "AnlID" = :ANLID)
    WHERE "AnlID" = :ANLID;
END^

-- VARIANTE 0, 1, 2 gives a maintenance without, with slight or with serious defects.
CREATE PROCEDURE DEMO_NEW_MAINTENANCE (ANLID INTEGER, DATUM VARCHAR(10), TECHNIKER VARCHAR(100), VARIANTE INTEGER)
RETURNS (WRTID INTEGER)
AS
    DECLARE KUNDE INTEGER;
    DECLARE LAND INTEGER;
BEGIN
    SELECT "KundenID" FROM "tblanl" WHERE "AnlID" = :ANLID INTO :KUNDE;
    SELECT "DefBundeslaenderID" FROM "tblanl_erlaubnis" WHERE "AnlID" = :ANLID INTO :LAND;

    INSERT INTO "tblwrt" ("AnlID", "KundenID", "Wartungstermin", "Wartungsbeauftragter", "ManuellAngelegt",
        "BehobeneMaengel", "InterneVermerke", "LastImport")
    VALUES (:ANLID, :KUNDE, :DATUM, :TECHNIKER, 0,
        DECODE(:VARIANTE, 0, 'Keine Mängel festgestellt.', 1, 'Belüftung nachgestellt, Tauchwand leicht korrodiert.',
            'Kontrollschacht verschlammt, Pumpe ausgefallen; Betreiber informiert.'),
        IIF(:VARIANTE = 2, 'Nachkontrolle in sechs Wochen.', ''), CURRENT_TIMESTAMP)
    RETURNING "WrtID" INTO :WRTID;

    INSERT INTO "tblwrt_sonst" ("WrtID", "Bewertung") VALUES (:WRTID, :VARIANTE);

    INSERT INTO "tblwrt_bio" ("WrtID", "KundenID", "AnlID", "BioNummer", "Vorhanden")
        SELECT :WRTID, :KUNDE, :ANLID, "BioNummer", "Vorhanden" FROM "tblanl_bio" WHERE "AnlID" = :ANLID;
    INSERT INTO "tblwrt_weitgb" ("WrtID", "KundenID", "AnlID", "WeitgbNummer", "Vorhanden")
        SELECT :WRTID, :KUNDE, :ANLID, "WeitgbNummer", "Vorhanden" FROM "tblanl_weitgb" WHERE "AnlID" = :ANLID;
    INSERT INTO "tblwrt_vk" ("WrtID", "AnlID", "KundenID", "VKNummer", "IstAktiv")
        SELECT :WRTID, :ANLID, :KUNDE, "VKNummer", "IstAktiv" FROM "tblanl_vk" WHERE "AnlID" = :ANLID;
    INSERT INTO "tblwrt_anl_betreiber" ("WrtID", "KundenNr", "Firma", "Nachname", "Vorname", "Titel", "Anrede",
        "Strasse", "HausNr", "Laenderkennung", "PLZ", "Ort", "Ortsteil", "Anmerkungen")
        SELECT :WRTID, IIF(:KUNDE > 0, 'K-' || :KUNDE, ''), "Firma", "Nachname", "Vorname", "Titel", "Anrede",
            "Strasse", "HausNr", "Laenderkennung", "PLZ", "Ort", "Ortsteil", ''
        FROM "tblanl_eigentuemer" WHERE "AnlID" = :ANLID;
    INSERT INTO "tblwrt_firmen" ("WrtID", "Firma1", "Firma2", "Strasse", "HausNr", "Laenderkennung", "PLZ", "Ort",
        "DefBundeslaenderID", "KreisRegion", "TelefonNr", "MobilNr", "FaxNr", "Email", "Homepage", "GeschFuehrer",
        "Gerichtsstand", "HRNr", "StNr", "ZertFachunt", "ZugelassenerFachbetrieb", "SonstigesZertifikat")
    VALUES (:WRTID, 'Kläranlagenservice Niederbayern', 'GmbH & Co. KG', 'Industriestraße', '12', 'D-', '93326',
        'Abensberg', :LAND, 'Kelheim', '09443 91230', '0171 5566778', '09443 91239', 'wartung@example.de',
        'www.example.de', 'Georg Aigner', 'Regensburg', 'HRA 4711', '123/456/78901', 1, 0, 0);

    -- Chambers: checklist, sludge levels with their shares, removal request.
    UPDATE "tblwrt_vk" SET
        "Lueftung_iO" = IIF(:VARIANTE = 0, 1, 0), "Lueftung_gering" = IIF(:VARIANTE > 0, 1, 0),
        "Schachtabdeckungen_iO" = 1, "Korrosion_iO" = IIF(:VARIANTE = 0, 1, 0),
        "Korrosion_leicht" = IIF(:VARIANTE = 1, 1, 0), "Korrosion_stark" = IIF(:VARIANTE = 2, 1, 0),
        "Korrosion_Tauchwand" = IIF(:VARIANTE > 0, 1, 0), "ZuAblaufbereich_iO" = 1, "ZuAblaufTauchrohre_iO" = 1,
        "SichtKontrWasserSpK1_iO" = 1, "SichtKontrWasserSpK2_iO" = IIF(:VARIANTE < 2, 1, 0),
        "SichtKontrWasserSpK2_Fettabl" = IIF(:VARIANTE = 2, 1, 0), "SichtKontrWasserSpK3_iO" = 1,
        "SichtKontrWasserSpK4_nE" = 1, "FettAbsch_nE" = IIF("VKNummer" = 2, 0, 1),
        "FettAbsch_UeberpruefFachb" = IIF("VKNummer" = 2 AND :VARIANTE > 0, 1, 0),
        "SchlSpiegelMessgK4_nE" = 1,
        "SchlSpiegelMessgK1_WT" = 150, "SchlSpiegelMessgK2_WT" = 148, "SchlSpiegelMessgK3_WT" = 145,
        "SchlSpiegelMessgK1_BodSchl" = 25 + 15 * :VARIANTE, "SchlSpiegelMessgK2_BodSchl" = 15 + 10 * :VARIANTE,
        "SchlSpiegelMessgK3_BodSchl" = 10 + 5 * :VARIANTE,
        "SchlSpiegelMessgK1_SchwSchl" = 5 + 5 * :VARIANTE, "SchlSpiegelMessgK2_SchwSchl" = 3,
        "SchlSpiegelMessgK3_SchwSchl" = 0,
        "FaekalSchlAbfErf_Termin" = IIF(:VARIANTE = 1, 1, 0), "FaekalSchlAbfErf_sofort" = IIF(:VARIANTE = 2, 1, 0),
        "FaekalSchlAbfErf_nE" = IIF(:VARIANTE = 0, 1, 0),
        "FaekalSchlAbfErf_TermQuartal" = IIF(:VARIANTE = 1, 4, NULL),
        "FaekalSchlAbfErf_TermJahr" = IIF(:VARIANTE = 1, 2010, NULL),
        "FaekalSchlAbfErf_K1" = IIF(:VARIANTE > 0, 1, 0), "FaekalSchlAbfErf_K2" = IIF(:VARIANTE > 0, 1, 0),
        "LetzteFaekalSchlAbfMonat" = 5, "LetzteFaekalSchlAbfJahr" = 2009, "AnzahlAngschlEinw" = 4
    WHERE "WrtID" = :WRTID AND "IstAktiv" = 1;
    UPDATE "tblwrt_vk" SET
        "Schlammanteil1" = ("SchlSpiegelMessgK1_BodSchl" + "SchlSpiegelMessgK1_SchwSchl") * 100 / "SchlSpiegelMessgK1_WT",
        "Schlammanteil2" = ("SchlSpiegelMessgK2_BodSchl" + "SchlSpiegelMessgK2_SchwSchl") * 100 / "SchlSpiegelMessgK2_WT",
        "Schlammanteil3" = ("SchlSpiegelMessgK3_BodSchl" + "SchlSpiegelMessgK3_SchwSchl") * 100 / "SchlSpiegelMessgK3_WT",
        "Schlammanteil4" = 0
    WHERE "WrtID" = :WRTID AND "IstAktiv" = 1;
    UPDATE "tblwrt_vk" SET "SchlammWasser" = ("Schlammanteil1" + "Schlammanteil2" + "Schlammanteil3") / 3
    WHERE "WrtID" = :WRTID AND "IstAktiv" = 1;

    -- First biological stage: the common rows and a few counter readings.
    UPDATE "tblwrt_bio" SET
        "B_Lueftung_iO" = 1, "B_SchachtAbd_iO" = IIF(:VARIANTE < 2, 1, 0), "B_SchachtAbd_schadh" = IIF(:VARIANTE = 2, 1, 0),
        "B_Korrosion_iO" = IIF(:VARIANTE = 0, 1, 0), "B_Korrosion_leicht" = IIF(:VARIANTE > 0, 1, 0),
        "B_AblDichtigk_iO" = 1, "B_AblDichtigk1_iO" = 1, "B_Beschickung_iO" = 1,
        "B_Beschickung_ZS" = 1520.5 + 480 * :VARIANTE, "B_BelKompressor_iO" = IIF(:VARIANTE < 2, 1, 0),
        "B_BelKompressor_Membrane" = IIF(:VARIANTE = 2, 1, 0), "B_BelKompressor_Kohle" = 6 - :VARIANTE,
        "B_BelKompressor_ZS" = 8760 + 1200 * :VARIANTE, "B_DruckBelueft_iO" = 1, "B_Nachklaerung_iO" = 1,
        "B_SchlammRueckf_iO" = 1, "B_SchlammRueckf_ZS" = 2300, "B_UeberschSchlAbz_iO" = 1, "B_Pflanzenb_iO" = 1,
        "B_Draenage_iO" = 1, "B_VertSchacht_iO" = 1, "B_Abwassert_Verkrautung" = IIF(:VARIANTE > 0, 1, 0),
        "B_TauchK_iO" = 1, "B_GetrMotor_ZS" = 12040.5, "B_FuellKp_iO" = 1, "B_Tropfkoerp_iO" = 1,
        "B_HWasserAlarm_iO" = 1, "B_Stoermelder_iO" = IIF(:VARIANTE < 2, 1, 0),
        "B_Stoermelder_HupeDef" = IIF(:VARIANTE = 2, 1, 0), "B_Einzaeunung_iO" = 1, "B_KlarwAbzug_iO" = 1,
        "B_KlarwAbzug_ZS" = 950, "B_SchwimmerSpar_iO" = 1
    WHERE "WrtID" = :WRTID AND "BioNummer" = 1;
    UPDATE "tblwrt_bio" SET "B_SchlammRueckfRL_nE" = 1 WHERE "WrtID" = :WRTID;

    -- Further treatment where the plant has one.
    UPDATE "tblwrt_weitgb" SET
        "F_Lueftung_iO" = 1, "F_SchachtAbd_iO" = 1, "F_Korrosion_iO" = 1, "F_Beschickung_iO" = 1,
        "F_Beschickung_ZS" = 640.5, "F_FiltK_iO" = IIF(:VARIANTE = 0, 1, 0),
        "F_FiltK_FiltMatVerschl" = IIF(:VARIANTE > 0, 1, 0), "F_AblDicht_iO" = 1, "F_Rueckl_nE" = 1,
        "F_HochwAl_iO" = 1, "F_Stoerm_iO" = 1, "H_UVLampe_iO" = 1, "H_UVLampe_ZS" = 3100, "H_Beschickung_iO" = 1
    WHERE "WrtID" = :WRTID AND "Vorhanden" = 1;

    -- Pump shaft 1, control and discharge.
    UPDATE "tblwrt_sonst" SET
        "PS1_Schacht_iO" = 1, "PS1_Pumpe_iO" = IIF(:VARIANTE < 2, 1, 0), "PS1_Pumpe_oF" = IIF(:VARIANTE = 2, 1, 0),
        "PS1_Pumpe_ZS" = 410 + 95 * :VARIANTE, "PS1_HWasserAlarm_iO" = 1,
        "PS2_Schacht_nE" = 1, "PS2_Pumpe_nE" = 1, "PS2_HWasserAlarm_nE" = 1,
        "PS3_Schacht_nE" = 1, "PS3_Pumpe_nE" = 1, "PS3_HWasserAlarm_nE" = 1,
        "PB_Behaelter_iO" = 1, "PB_FoerdP_iO" = 1, "PB_FoerdP_ZS" = 180, "PB_Hochalarm_iO" = 1, "PB_Stoermeld_iO" = 1,
        "SK_BeschPumpe_nE" = 1, "SK_Hochalarm_nE" = 1, "SK_Fuellgrad_nE" = 1, "SK_EntlSep_nE" = 1,
        "SK_EntlKomp_nE" = 1,
        "KE_BetrTagebuch_iO" = IIF(:VARIANTE = 0, 1, 0), "KE_BetrTagebuch_nG" = IIF(:VARIANTE > 0, 1, 0),
        "KE_StMelder_iO" = 1, "KE_DurchflIDM_nE" = 1, "KE_NetzunabhStrUeb_iO" = 1,
        "KE_KontrollSch_iO" = IIF(:VARIANTE < 2, 1, 0), "KE_KontrollSch_Verschl" = IIF(:VARIANTE = 2, 1, 0),
        "KE_EinlStelle_iO" = 1
    WHERE "WrtID" = :WRTID;

    INSERT INTO "tblwrt_probe" ("WrtID", "P_Analyse", "P_AnalyseVerf", "P_Wetter1", "P_Wetter2",
        "B_Abwassertemperatur", "B_O2Gehalt", "B_Schlammvolumen", "B_TSGehalt", "B_Leitfaehigkeit", "B_pHWert",
        "P_Transport_Kuehlung4GradC", "P_Transport_dunkelhalten", "P_Abwassertemperatur", "P_pHWert",
        "P_absetzbareStoffe", "P_CSB", "P_BSB5", "P_NH4N", "P_Sichttiefe_NKB", "P_Nges", "P_NO3", "P_Pges",
        "P_GeruchsP_ohne", "P_GeruchsP_faulig", "P_Faerbung_keine", "P_Faerbung_braun", "P_Truebung_schwach",
        "P_Truebung_stark", "P_Schwimmstoffe_keine", "P_Schwimmstoffe_viel")
    VALUES (:WRTID, MOD(:WRTID, 4), 0, MOD(:WRTID, 2), 1, 14.5, 2.1 - 0.6 * :VARIANTE, 250 + 100 * :VARIANTE,
        3.25, 850, 7.2, 1, 1, 13.5, 7.4 - 0.2 * :VARIANTE, 0.1 + 0.4 * :VARIANTE, 55 + 60 * :VARIANTE + MOD(:WRTID, 9),
        12 + 15 * :VARIANTE, 4.5 + 6 * :VARIANTE, 60 - 20 * :VARIANTE, 18.5, 9.25, 5.5,
        IIF(:VARIANTE = 0, 1, 0), IIF(:VARIANTE = 2, 1, 0), IIF(:VARIANTE = 0, 1, 0), IIF(:VARIANTE = 2, 1, 0),
        IIF(:VARIANTE < 2, 1, 0), IIF(:VARIANTE = 2, 1, 0), IIF(:VARIANTE < 2, 1, 0), IIF(:VARIANTE = 2, 1, 0));
END^

EXECUTE BLOCK AS
    DECLARE HUBER INTEGER;
    DECLARE GEMEINDE INTEGER;
    DECLARE ANL INTEGER;
    DECLARE WRT INTEGER;
    DECLARE VK INTEGER;
BEGIN
    INSERT INTO "tblkunden" ("KundenNr", "Nachname", "Vorname", "Strasse", "HausNr", "PLZ", "Ort", "IPAdresse")
    VALUES ('K-1001', 'Huber', 'Andreas', 'Dürnbucher Straße', '7', '93326', 'Abensberg', '-')
    RETURNING "KundenID" INTO :HUBER;
    INSERT INTO "tblkunden" ("KundenNr", "Nachname", "Vorname", "Strasse", "HausNr", "PLZ", "Ort", "IPAdresse")
    VALUES ('K-1002', 'Schäfer', 'Monika', 'Zum Hochwald', '3', '66687', 'Wadern', '-')
    RETURNING "KundenID" INTO :GEMEINDE;

    -- Bayern, activated sludge, customer Huber.
    EXECUTE PROCEDURE DEMO_NEW_PLANT (9, 901, 9101, 254, :HUBER, 13, 'KEH-2006-014', 'Abensberg', 'Arnhofen',
        'Dürnbucher Straße', '7', '93326', 6, 3, 1, 1, 3, 1, 'Huber', 'Andreas') RETURNING_VALUES :ANL;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '12.03.2009', 'Brandl, Josef', 0) RETURNING_VALUES :WRT;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '21.09.2009', 'Brandl, Josef', 1) RETURNING_VALUES :WRT;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '18.03.2010', 'Köhler, Sabine', 0) RETURNING_VALUES :WRT;
    SELECT "AnlVKID" FROM "tblanl_vk" WHERE "AnlID" = :ANL AND "VKNummer" = 1 INTO :VK;
    INSERT INTO "tblanl_vk_faekal" ("AnlVKID", "SollTermin", "Kammer1", "Kammer2", "Kammer3", "Kammer4",
        "Gesamtmenge", "Abgefahren", "Status", "AbfuhrBestellt", "AbfuhrErfolgt", "GebuehrenbVersendet",
        "GebuehrenbEingegangen")
    VALUES (:VK, '01.10.2009', 1.75, 1.75, 0, 0, 3.5, 3.4, 4, '14.09.2009', '02.10.2009', '20.10.2009', '05.11.2009');
    INSERT INTO "tblanl_vk_faekal" ("AnlVKID", "SollTermin", "Kammer1", "Kammer2", "Kammer3", "Kammer4",
        "Gesamtmenge", "Status")
    VALUES (:VK, '01.10.2010', 1.75, 1.75, 1.75, 0, 5.25, 0);

    -- Bayern, SBR plant without customer, buffer tank and two pump shafts.
    EXECUTE PROCEDURE DEMO_NEW_PLANT (9, 902, 9104, 256, -1, 14, 'LA-2007-233', 'Essenbach', 'Mirskofen',
        'Am Kirchberg', '21a', '84051', 8, 2, 2, 0, 0, 2, 'Gruber', 'Theresia') RETURNING_VALUES :ANL;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '05.03.2009', 'Oßwald, Markus', 1) RETURNING_VALUES :WRT;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '07.09.2009', 'Oßwald, Markus', 2) RETURNING_VALUES :WRT;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '08.03.2010', 'Oßwald, Markus', 1) RETURNING_VALUES :WRT;
    SELECT "AnlVKID" FROM "tblanl_vk" WHERE "AnlID" = :ANL AND "VKNummer" = 1 INTO :VK;
    INSERT INTO "tblanl_vk_faekal" ("AnlVKID", "SollTermin", "Kammer1", "Kammer2", "Kammer3", "Kammer4",
        "Gesamtmenge", "Abgefahren", "Status", "AbfuhrBestellt", "AbfuhrErfolgt")
    VALUES (:VK, '15.09.2009', 1.75, 1.75, 1.75, 0, 5.25, 5.0, 2, '20.08.2009', '16.09.2009');

    -- Thüringen, vertical-flow reed bed with UV hygienisation.
    EXECUTE PROCEDURE DEMO_NEW_PLANT (16, 11157, 11650, 1601, -1, 8, 'WAK-2008-0042', 'Hörselberg-Hainich',
        'Behringen', 'Hauptstraße', '44', '99820', 4, 2, 1, 3, 0, 1, 'Möller', 'Jens') RETURNING_VALUES :ANL;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '24.06.2009', 'Wendt, Claudia', 0) RETURNING_VALUES :WRT;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '29.06.2010', 'Wendt, Claudia', 1) RETURNING_VALUES :WRT;

    -- Mecklenburg-Vorpommern, pond, one maintenance every 24 months.
    EXECUTE PROCEDURE DEMO_NEW_PLANT (13, 1301, 13101, 1301, -1, 6, 'LRO-2005-117', 'Kröpelin', 'Schmadebeck',
        'Dorfstraße', '9', '18236', 12, 3, 0, 0, 0, 50, 'Lüdtke', 'Heinz') RETURNING_VALUES :ANL;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '10.05.2008', 'Brandl, Josef', 1) RETURNING_VALUES :WRT;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '03.05.2010', 'Köhler, Sabine', 2) RETURNING_VALUES :WRT;
    SELECT "AnlVKID" FROM "tblanl_vk" WHERE "AnlID" = :ANL AND "VKNummer" = 2 INTO :VK;
    INSERT INTO "tblanl_vk_faekal" ("AnlVKID", "SollTermin", "Kammer1", "Kammer2", "Kammer3", "Kammer4",
        "Gesamtmenge", "Status", "AbfuhrBestellt")
    VALUES (:VK, '05.05.2010', 2.0, 2.0, 2.0, 0, 6.0, 1, '04.05.2010');

    -- Niedersachsen, trickling filter with sand filtration, discharge into groundwater.
    EXECUTE PROCEDURE DEMO_NEW_PLANT (3, 301, 3101, 301, -1, 9, 'EL-2006-3310', 'Haren (Ems)', 'Altenberge',
        'Emsweg', '2', '49733', 5, 2, 1, 1, 4, 1, 'Többen', 'Gerd') RETURNING_VALUES :ANL;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '14.04.2009', 'Wendt, Claudia', 0) RETURNING_VALUES :WRT;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '20.04.2010', 'Wendt, Claudia', 0) RETURNING_VALUES :WRT;

    -- Saarland, rotating biological contactor, customer Schäfer.
    EXECUTE PROCEDURE DEMO_NEW_PLANT (10, 1001, 10101, 1001, :GEMEINDE, 10, 'MZG-2004-078', 'Wadern', 'Dagstuhl',
        'Zum Hochwald', '3', '66687', 10, 3, 1, 0, 0, 2, 'Schäfer', 'Monika') RETURNING_VALUES :ANL;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '11.02.2009', 'Köhler, Sabine', 1) RETURNING_VALUES :WRT;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '12.08.2009', 'Köhler, Sabine', 0) RETURNING_VALUES :WRT;
    EXECUTE PROCEDURE DEMO_NEW_MAINTENANCE (:ANL, '09.02.2010', 'Köhler, Sabine', 1) RETURNING_VALUES :WRT;
    SELECT "AnlVKID" FROM "tblanl_vk" WHERE "AnlID" = :ANL AND "VKNummer" = 1 INTO :VK;
    INSERT INTO "tblanl_vk_faekal" ("AnlVKID", "SollTermin", "Kammer1", "Kammer2", "Kammer3", "Kammer4",
        "Gesamtmenge", "Status")
    VALUES (:VK, '01.07.2010', 1.75, 1.75, 0, 0, 3.5, 0);
END^

SET TERM ; ^

DROP PROCEDURE DEMO_NEW_MAINTENANCE;
DROP PROCEDURE DEMO_NEW_PLANT;
