/*
 * Compares a newly created database with what the programs expect of it: tables, columns, types,
 * defaults, key generators and the rows it is delivered with. Structure is read from Firebird's
 * system tables through columnsOf and held against the fixed lists here and the checklist
 * catalogue, while the delivered rows are read with plain queries. Most tests use an administrator
 * connection, but key generation runs as the program's own user so that its rights are tested too.
 * The last test stands apart: it runs the creation script as a separate process and examines the
 * demo database it produces.
 */
#include "store/ChecklistCatalogue.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4;
using k4::store::ChecklistCatalogue;
using k4::test::TestDatabase;

namespace {

// Firebird's codes in RDB$FIELDS.RDB$FIELD_TYPE.
enum FieldType { SmallInt = 7, Integer = 8, Float = 10, Int64 = 16, Double = 27, VarChar = 37, Blob = 261 };

// Type and scale come from the domain behind the column, the default from the column itself. The
// initial type 0 matches no FieldType, so a lookup that finds nothing fails every type check.
struct ColumnInfo {
    int type = 0;
    int scale = 0;
    QString defaultSource;
};

// Gives the columns of one table by name. An unknown table yields an empty map rather than an
// error, which is how a missing table is recognised. The name is compared with its exact case, as
// Firebird keeps it for names created in quotes.
QMap<QString, ColumnInfo> columnsOf(db::Connection& connection, const QString& table) {
    db::Transaction transaction(connection);
    // System names are padded with blanks, and without TRIM a lookup by the plain name would miss
    // them. The default is stored as source text, keyword included, so a default of zero reads
    // DEFAULT 0; the cast turns that text blob into an ordinary string.
    const db::Dataset rows = db::select(
        transaction,
        "SELECT TRIM(rf.RDB$FIELD_NAME) AS NAME, f.RDB$FIELD_TYPE AS FTYPE, f.RDB$FIELD_SCALE AS FSCALE, "
        "CAST(rf.RDB$DEFAULT_SOURCE AS VARCHAR(100)) AS DEF "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE rf.RDB$RELATION_NAME = ?",
        {table});
    QMap<QString, ColumnInfo> columns;
    for (int r = 0; r < rows.rowCount(); ++r)
        columns.insert(rows.field(r, "NAME").asString(),
                       {rows.field(r, "FTYPE").asInt(), rows.field(r, "FSCALE").asInt(),
                        rows.field(r, "DEF").asString().trimmed()});
    return columns;
}

// The scale has to be looked at as well, because Firebird stores fixed-point numbers in integer
// types: with a scale of -2 the value 12.34 is held as 1234.
bool isWholeNumber(const ColumnInfo& c) {
    return (c.type == SmallInt || c.type == Integer || c.type == Int64) && c.scale == 0;
}

// A scaled number counts only in its 64-bit form. A SmallInt or Integer with a negative scale
// passes neither this check nor isWholeNumber.
bool isDecimal(const ColumnInfo& c) {
    return c.type == Float || c.type == Double || (c.type == Int64 && c.scale < 0);
}

// Skipping empty parts tolerates doubled blanks where the pieces of a list meet, and turns an
// empty list, as for "tblkfm_mwst", into no words at all, so only the table itself is checked
// there.
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The columns the programs name outside the checklist catalogue, table by table.
const std::pair<const char*, const char*> kTables[] = {
    {"tblsys_ini", "Section SectionKey SectionValue"},
    {"tblsys_status", "Beschreibung Wert_Integer Wert_String"},
    {"tblkunden", "KundenID Nachname Vorname KundenNr IPAdresse LockAn LockWa LockKu"},
    {"tbldef_bundeslaender", "DefBundeslaenderID Bezeichnung Kuerzel"},
    {"tblpersonal", "Nachname Vorname"},
    {"tblkfm_mwst", ""},
    {"tbldef_anl_typen", "DefAnlTypenID Bezeichnung SortierNr BioFelder"},
    {"tbldef_gemeinden", "DefGemeindenID DefBundeslaenderID Bezeichnung Typ Schluessel"},
    {"tbldef_uwb", "DefUWBID DefBundeslaenderID Bezeichnung Typ"},
    {"tbldef_verbaende", "DefVerbaendeID DefBundeslaenderID Bezeichnung VerbandNr"},
    {"tblanl", "AnlID KundenID IstAktiv AnlagenNr VerfahrenBRAnzBehaelter AnlageAusgelegtEW Wartungsvertrag "
               "DatumWartungsvertrag DatumNaechsteWartung Strasse HausNr Laenderkennung PLZ Ort Ortsteil "
               "Ansprechpartner "
               "TelefonNr TourenNr Rechtswert Hochwert Gemarkung Flur Flurstueck Breitengrad Laengengrad "
               "AnmerkungenGesamt "
               "GesamtgroesseVK LastImport IPAdresse LockAn LockWa"},
    {"tblanl_erlaubnis",
     "AnlID ErlaubnisNr DefBundeslaenderID DefUWBID AZ_UWB DatumEinlErlaubnis ErlBefristungErlaubnis "
     "ErlDatumGenehmigung ErlBefristungGenehmigung ErlDatumInbetriebnahme ErlDatumAbnahme "
     "Wartungshaeufigkeit "
     "ErlGefordReinigungsklasse ErlZusReinigungsklasse ErlPHWert ErlPHWertBis ErlBSB5 ErlCSB ErlNGes ErlNH4N "
     "ErlP "
     "ErlAFS ErlASS ErlFaekalcoliform ErlFaekalcoliformExponent Anmerkungen Eigenwartung Wartungsvertrag"},
    {"tblanl_ps", "AnlPSID AnlID KundenID PSNummer Vorhanden Ausfuehrung SchachtDN Pumpenhersteller "
                  "Pumpentyp Pumpenleistung "
                  "Pumpensumpfvolumen Pumpenlaufzeit Anmerkungen"},
    {"tblanl_pufbehaelter", "AnlID PBVorhanden PBAusfuehrung PBSchachtDN PBPuffervolumen PBPumpenhersteller "
                            "PBPumpentyp PBPumpenleistung "
                            "AnmerkungenPB"},
    {"tblanl_bio",
     "AnlBioID AnlID KundenID BioNummer Vorhanden Hersteller Typ DefAnlTypenID K2AnzahlStraenge "
     "K2Gesamtlaenge "
     "K2Stossbeschickung K3AnzahlStraenge K3Gesamtlaenge K3Stossbeschickung K5Oberflaeche K5Beettiefe "
     "K5Stossbeschickung K6Reaktorvolumen K6Membranflaeche K7Belueftet K7Gesamtvolumen K7Oberflaeche K7Tiefe "
     "K8Oberflaeche K8Beettiefe K8Stossbeschickung K9Oberflaeche K9Beettiefe K10Beschickung K10Volumen "
     "K10Ruecklaufverhaeltnis K12Reaktorvolumen K12SpezOberflaeche K12Oberflaeche K13Reaktorvolumen "
     "K13SpezOberflaeche K13Oberflaeche K14Verfahren K14Kenngroesse1Art K14Kenngroesse1Wert "
     "K14Kenngroesse2Art "
     "K14Kenngroesse2Wert K15Reaktorvolumen K15TSGehalt K16Reaktorvolumen K16TSGehalt K16Austauschvolumen "
     "K17Reaktorvolumen K17SpezOberflaeche K17Oberflaeche NetzunabhAlarm SchlammKompost BauaufsZul "
     "BioGueltigBis "
     "BioReinigungsklassen BioZusReinigungsklasse AnmerkungenBiologie"},
    {"tblanl_weitgb",
     "AnlWeitgbID AnlID WeitgbNummer Vorhanden Hersteller Typ Verfahren K1Art K1Volumen K1Material "
     "K1MaterialWert "
     "K2Faellmittel K2Volumen K3Art K3Hersteller K3Typ K4GesamtVolumen K4Oberflaeche K4Teichtiefe "
     "K5Verfahren "
     "K5Kenngroesse1Art K5Kenngroesse1Wert K5Kenngroesse2Art K5Kenngroesse2Wert Anmerkungen BaufaufsZul "
     "Reinigungsklassen GueltigBis"},
    {"tblanl_prbschacht",
     "AnlID ProbeVorhanden ProbeHersteller ProbeTyp ProbeMaterial ProbeNenndurchmesser ProbeAnmerkungen"},
    {"tblanl_einleitung",
     "AnlID EinlEinleitungIn K0OberflGewaessername K1GesamtVolumen K2StrassenBezeichnung K2StrassenName "
     "K3KanalBezeichnung K3KanalGewaessername K4Grundwasser K4K0GrundwGrabenAnzStraenge "
     "K4K0GrundwGrabenGesamtlaenge K4K1GrundwSchachtDurchm K4K1GrundwSchachtVersicker "
     "K4K2GrundwMuldeVersicker "
     "AnmerkungenEinl"},
    {"tblanl_intern", "AnlID IntBezeichnung1 IntDatei1 IntBezeichnung2 IntDatei2 IntBezeichnung3 IntDatei3 "
                      "IntBezeichnung4 IntDatei4 "
                      "IntBezeichnung5 IntDatei5 Anmerkungen"},
    {"tblanl_eigentuemer",
     "AnlID Firma Nachname Vorname Titel Anrede Strasse HausNr Laenderkennung PLZ Ort Ortsteil Anmerkungen"},
    {"tblanl_kfm", "AnlID"},
    {"tblanl_vk",
     "AnlVKID AnlID KundenID VKNummer IstAktiv AbflusslSammelgr EW Haeuslich HaeuslichTyp Gewerblich "
     "GewerblichTyp "
     "Plaetze Mitarbeiter Wasserversorgung AbstandKKA AbstandEinleitung DefGemeindenID KennNrGemeinde "
     "DefVerbaendeID "
     "Bezeichnung Hersteller Art DefAnlVKAusfuehrungenID DefAnlVKUeberlaeufeID Anordnung_unter_Wasserspiegel "
     "Abscheider Nenngroesse Groesse_VK Groesse_VK1 Groesse_VK2 Groesse_VK3 Groesse_VK4 KundeIdentisch "
     "KundenIDVK "
     "Strasse HausNr Laenderkennung PLZ Ort Ortsteil Ansprechpartner TelefonNr Rechtswert Hochwert Gemarkung "
     "Flur "
     "Flurstueck Breitengrad Laengengrad Anmerkungen Eigenentsorger Schlauchlaenge Abfuhrzyklus "
     "WrtAnlVkBetreiberWrtVKID AnlagenNummerVK VertragsDatum"},
    {"tblanl_vk_faekal", "AnlVKFaekalID AnlVKID SollTermin Kammer1 Kammer2 Kammer3 Kammer4 Gesamtmenge "
                         "Abgefahren Status AbfuhrBestellt "
                         "AbfuhrErfolgt GebuehrenbVersendet GebuehrenbEingegangen Comment LastUpdate"},
    {"tblwrt", "WrtID AnlID KundenID Wartungstermin Wartungsbeauftragter ManuellAngelegt BehobeneMaengel "
               "InterneVermerke "
               "LastImport"},
    {"tblwrt_anl_betreiber", "WrtID KundenNr Firma Nachname Vorname Titel Anrede Strasse HausNr "
                             "Laenderkennung PLZ Ort Ortsteil Anmerkungen"},
    {"tblwrt_firmen",
     "WrtID Firma1 Firma2 Strasse HausNr Laenderkennung PLZ Ort DefBundeslaenderID KreisRegion TelefonNr "
     "MobilNr "
     "FaxNr Email Homepage GeschFuehrer Gerichtsstand HRNr StNr ZertFachunt ZugelassenerFachbetrieb "
     "SonstigesZertifikat"},
    {"tblwrt_bio",
     "WrtBioID WrtID KundenID AnlID BioNummer Vorhanden B_SchlammRueckfRL_nE B_SchlammRueckfRL_iO "
     "B_SchlammRueckfRL_oF B_SchlammRueckfRL_Einstellung B_SchlammRueckfRL_ZS"},
    {"tblwrt_weitgb", "WrtWeitgbID WrtID KundenID AnlID WeitgbNummer Vorhanden"},
    {"tblwrt_sonst", "WrtID Bewertung"},
    {"tblwrt_probe",
     "WrtID P_Analyse P_AnalyseVerf P_Wetter1 P_Wetter2 B_Abwassertemperatur B_Abwassertemperatur2 "
     "B_Abwassertemperatur3 B_Abwassertemperatur4 B_O2Gehalt B_O2Gehalt2 B_O2Gehalt3 B_O2Gehalt4 "
     "B_Schlammvolumen "
     "B_Schlammvolumen2 B_Schlammvolumen3 B_Schlammvolumen4 B_TSGehalt B_TSGehalt2 B_TSGehalt3 B_TSGehalt4 "
     "B_Leitfaehigkeit B_Leitfaehigkeit2 B_Leitfaehigkeit3 B_Leitfaehigkeit4 B_pHWert B_pHWert2 B_pHWert3 "
     "B_pHWert4 "
     "P_Transport_Kuehlung4GradC P_Transport_gefroren P_Transport_dunkelhalten P_Transport_Kuevette "
     "P_Abwassertemperatur P_pHWert P_absetzbareStoffe P_abfiltrierbareStoffe P_CSB P_BSB5 P_NH4N "
     "P_Sichttiefe_NKB "
     "P_Nges P_NO2 P_NO3 P_Pges P_TOC P_Faekalcoliform P_FaekalcoliformExponent"},
    {"tblwrt_vk",
     "WrtVKID WrtID AnlID KundenID VKNummer IstAktiv SchlSpiegelMessgK1_nE SchlSpiegelMessgK2_nE "
     "SchlSpiegelMessgK3_nE SchlSpiegelMessgK4_nE SchlSpiegelMessgK1_WT SchlSpiegelMessgK2_WT "
     "SchlSpiegelMessgK3_WT "
     "SchlSpiegelMessgK4_WT SchlSpiegelMessgK1_BodSchl SchlSpiegelMessgK2_BodSchl SchlSpiegelMessgK3_BodSchl "
     "SchlSpiegelMessgK4_BodSchl SchlSpiegelMessgK1_SchwSchl SchlSpiegelMessgK2_SchwSchl "
     "SchlSpiegelMessgK3_SchwSchl "
     "SchlSpiegelMessgK4_SchwSchl Schlammanteil1 Schlammanteil2 Schlammanteil3 Schlammanteil4 SchlammWasser "
     "FaekalSchlAbfErf_sofort FaekalSchlAbfErf_Termin FaekalSchlAbfErf_nE FaekalSchlAbfErf_TermQuartal "
     "FaekalSchlAbfErf_TermJahr FaekalSchlAbfErf_K1 FaekalSchlAbfErf_K2 FaekalSchlAbfErf_K3 "
     "FaekalSchlAbfErf_K4 "
     "LetzteFaekalSchlAbfNV LetzteFaekalSchlAbfMonat LetzteFaekalSchlAbfJahr Selbstentsorger "
     "AnzahlAngschlEinw"},
    {"tblwrt_anl_vk_betreiber",
     "WrtVKID WrtID VKNummer Strasse HausNr Laenderkennung PLZ Ort Ortsteil Nachname TelefonNr"},
};

// Opens a fresh database for each test; the tests therefore do not see rows that another one has
// inserted.
class Schema : public ::testing::Test {
protected:
    void SetUp() override { admin = database.connectAdmin(); }

    // Returns the first field of the first row. A query without a result gives an empty text, so a
    // missing row shows as a failed comparison instead of an access to a row that is not there.
    QString value(const QString& sql, const db::Params& params = {}) {
        db::Transaction transaction(*admin);
        const db::Dataset rows = db::select(transaction, sql, params);
        return rows.isEmpty() ? QString() : rows.field(0, 0).asString();
    }

    // Has to stay above the connection, which is then closed before the database object is
    // destroyed.
    TestDatabase database;
    std::unique_ptr<db::Connection> admin;
};

} // namespace

// Works in one direction only: a table or column that is missing fails, while additional ones in
// the database are accepted.
TEST_F(Schema, HoldsEveryTableAndColumnTheProgramsName) {
    for (const auto& [table, columns] : kTables) {
        // Failures do not end the loop, so one run reports all gaps; a missing table is listed
        // together with each of its columns.
        const QMap<QString, ColumnInfo> existing = columnsOf(*admin, QString::fromLatin1(table));
        EXPECT_FALSE(existing.isEmpty()) << "missing table " << table;
        for (const QString& column : words(columns))
            EXPECT_TRUE(existing.contains(column)) << table << "." << column.toStdString();
    }
}

// Compares catalogue and tables in both directions: every option must have its column, and no
// further column may be recognised as belonging to the catalogue.
TEST_F(Schema, HoldsEveryChecklistColumnWithAFittingType) {
    for (const QString& table : ChecklistCatalogue::tableNames()) {
        const QMap<QString, ColumnInfo> existing = columnsOf(*admin, table);
        // Counts the options met in all families of this table, to be compared with the columns
        // counted from the database's side.
        int checklistColumns = 0;
        for (const store::ChecklistFamilyRecord* family : ChecklistCatalogue::familiesOfTable(table))
            for (const store::TChecklistItemRecord& item : family->Items)
                for (const store::TChecklistOptionRecord& option : item.Options) {
                    // The name belongs to the combination of item and option, so one item leads to
                    // as many columns as it has options.
                    const QString name = item.columnName(option);
                    // Stops the test, because the type checks below would otherwise judge an empty
                    // ColumnInfo and hide the real cause.
                    ASSERT_TRUE(existing.contains(name)) << table.toStdString() << "." << name.toStdString();
                    // The map is const, so the operator returns a copy; the reference keeps that
                    // copy alive until the end of the block.
                    const ColumnInfo& column = existing[name];
                    // Entries take a decimal column, and their default is not examined. Every
                    // other option needs a whole number that starts at 0, so that a new row has
                    // none of them set.
                    if (option.isEntry()) {
                        EXPECT_TRUE(isDecimal(column)) << name.toStdString();
                    } else {
                        EXPECT_TRUE(isWholeNumber(column)) << name.toStdString();
                        EXPECT_EQ(column.defaultSource, "DEFAULT 0") << name.toStdString();
                    }
                    ++checklistColumns;
                }
        // Nothing but the catalogue adds columns of these names.
        int catalogueNamed = 0;
        // Goes through the columns the table really has and asks the catalogue about each.
        for (auto it = existing.cbegin(); it != existing.cend(); ++it)
            catalogueNamed += ChecklistCatalogue::findTableColumn(table, it.key()) ? 1 : 0;
        // Fails for a surplus column and also when two options share a name: the options would
        // then count 2, but the table holds that column once.
        EXPECT_EQ(catalogueNamed, checklistColumns) << table.toStdString();
    }
}

// Dates are kept as text in day.month.year form, so the database itself does not enforce a date
// type for them. A row inserted without a date therefore has to get the agreed text from the
// column's default.
TEST_F(Schema, DateColumnsAreTextsThatDefaultToTheNoDateValue) {
    const std::pair<const char*, const char*> dates[] = {
        {"tblanl", "DatumWartungsvertrag DatumNaechsteWartung"},
        {"tblanl_erlaubnis",
         "DatumEinlErlaubnis ErlBefristungErlaubnis ErlDatumGenehmigung ErlBefristungGenehmigung "
         "ErlDatumInbetriebnahme ErlDatumAbnahme"},
        {"tblanl_bio", "BioGueltigBis"},
        {"tblanl_weitgb", "GueltigBis"},
        {"tblanl_vk", "VertragsDatum"},
        {"tblanl_vk_faekal",
         "SollTermin AbfuhrBestellt AbfuhrErfolgt GebuehrenbVersendet GebuehrenbEingegangen"},
        {"tblwrt", "Wartungstermin"},
    };
    for (const auto& [table, columns] : dates) {
        const QMap<QString, ColumnInfo> existing = columnsOf(*admin, QString::fromLatin1(table));
        for (const QString& column : words(columns)) {
            // A column that does not exist gives type 0 here, so it fails as a wrong type without
            // a separate check for its presence.
            EXPECT_EQ(existing.value(column).type, VarChar) << table << "." << column.toStdString();
            // The quotes belong to the source text of the default and have to be part of the
            // comparison.
            EXPECT_EQ(existing.value(column).defaultSource, "DEFAULT '01.01.2000'")
                << table << "." << column.toStdString();
        }
    }
}

// For each table two rows are inserted without a key and one with a key, and the key that comes
// back is compared.
TEST_F(Schema, ARowWithoutKeyTakesTheGeneratorsNextValueAndAGivenKeyStays) {
    // One table with its key column. The filler column must be enough for an insert by itself,
    // with all other columns left to their defaults.
    struct Case {
        const char* table;
        const char* key;
        const char* column; // a column to fill, so that the insert names one
        QVariant value;
    };
    const Case cases[] = {
        {"tblkunden", "KundenID", "Nachname", "Neu"},
        {"tblpersonal", "PersonalID", "Nachname", "Neu"},
        {"tblkfm_mwst", "KfmMwstID", "Bezeichnung", "Neu"},
        {"tblanl", "AnlID", "AnlagenNr", "Neu"},
        {"tblanl_ps", "AnlPSID", "AnlID", 1},
        {"tblanl_bio", "AnlBioID", "AnlID", 1},
        {"tblanl_weitgb", "AnlWeitgbID", "AnlID", 1},
        {"tblanl_kfm", "AnlKfmID", "AnlID", 1},
        {"tblanl_vk", "AnlVKID", "AnlID", 1},
        {"tblanl_vk_faekal", "AnlVKFaekalID", "AnlVKID", 1},
        {"tblwrt", "WrtID", "AnlID", 1},
        {"tblwrt_bio", "WrtBioID", "WrtID", 1},
        {"tblwrt_weitgb", "WrtWeitgbID", "WrtID", 1},
        {"tblwrt_vk", "WrtVKID", "WrtID", 1},
    };
    // The program's own user does it, so the grants are tested as well.
    db::Connection application;
    application.connect(database.applicationParams());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The generator's name follows from the table's: "tblanl_ps" goes with Gen_tblanl_ps. A
        // generator named otherwise would fail in the first query.
        const QString generator = QStringLiteral("Gen_%1").arg(QLatin1String(c.table));
        // Adding 0 reads the generator without using up a value, so asking does not disturb the
        // insert that follows.
        const QString next = QStringLiteral("SELECT GEN_ID(\"%1\", 0) + 1 FROM RDB$DATABASE").arg(generator);
        db::Transaction transaction(application);
        for (int round = 0; round < 2; ++round) {
            // Read anew in each round: at 7 the first insert must return 8, and with the generator
            // then at 8 the second must return 9.
            const qint64 expected = db::select(transaction, next).field(0, 0).asInteger();
            // RETURNING delivers the key in the form it was stored, after the database has filled
            // it in.
            const db::Dataset inserted =
                db::select(transaction,
                           QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?) RETURNING \"%3\"")
                               .arg(c.table, c.column, c.key),
                           {c.value});
            EXPECT_EQ(inserted.field(0, 0).asInteger(), expected);
        }
        // The key is now named first and bound as the parameter, while the filler takes the number
        // written in the statement; Firebird converts it where that column is a text.
        const db::Dataset given = db::select(
            transaction,
            QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\") VALUES (?, 424242) RETURNING \"%2\"")
                .arg(c.table, c.key, c.column),
            {424242});
        // If the generator were used regardless of the given key, a value following the earlier
        // rows would come back instead.
        EXPECT_EQ(given.field(0, 0).asInteger(), 424242);
        transaction.commit();
    }
    // The generators the import's identifier lookup reads exist for the program's user.
    db::Transaction transaction(application);
    // Reading needs the right to use the generator even with a step of 0. Gen_tblkfm_rechnungen is
    // tested only here, as its table is not among the cases above.
    for (const char* generator : {"Gen_tblkunden", "Gen_tblanl", "Gen_tblwrt", "Gen_tblwrt_vk",
                                  "Gen_tblanl_vk_faekal", "Gen_tblkfm_rechnungen"})
        EXPECT_NO_THROW(db::select(
            transaction, QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE").arg(generator)))
            << generator;
}

// These rows must be present before a user enters anything; customer -1, for instance, is the one
// a newly created plant refers to.
TEST_F(Schema, NewDatabaseCarriesTheSystemRowsTheCustomerMinusOneAndTheFederalStates) {
    const std::pair<const char*, const char*> ini[] = {{"DatabaseVersion", "Klarion4 1.19"},
                                                       {"DatabaseDate", "14.07.2010"},
                                                       {"SaveAlert", "1"},
                                                       {"SaveAlertLastSave", "14.01.2008"}};
    for (const auto& [key, expected] : ini)
        EXPECT_EQ(value("SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?", {key}),
                  expected);
    EXPECT_EQ(value("SELECT \"Wert_Integer\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'SynBlocking'"),
              "0");
    EXPECT_EQ(value("SELECT \"Wert_String\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'Einstellungen'"),
              "-");
    // The text is the address, a dash, followed by the three lock columns, each 0. A null in any
    // of the four would make the whole text null and fail the comparison.
    EXPECT_EQ(value("SELECT \"IPAdresse\" || \"LockAn\" || \"LockWa\" || \"LockKu\" FROM \"tblkunden\" "
                    "WHERE \"KundenID\" = -1"),
              "-000");

    // The numbers matter as much as the names, because other rows refer to them: a new plant's
    // permit starts with state 9.
    const std::pair<int, const char*> states[] = {{1, "Schleswig-Holstein SH"},
                                                  {2, "Hamburg HH"},
                                                  {3, "Niedersachsen NI"},
                                                  {4, "Bremen HB"},
                                                  {5, "Nordrhein-Westfalen NW"},
                                                  {6, "Hessen HE"},
                                                  {7, "Rheinland-Pfalz RP"},
                                                  {8, "Baden-Württemberg BW"},
                                                  {9, "Bayern BY"},
                                                  {10, "Saarland SL"},
                                                  {11, "Berlin BE"},
                                                  {12, "Brandenburg BB"},
                                                  {13, "Mecklenburg-Vorpommern MV"},
                                                  {14, "Sachsen SN"},
                                                  {15, "Sachsen-Anhalt ST"},
                                                  {16, "Thüringen TH"}};
    // Together with the loop this fixes the table's content: the loop finds the sixteen expected
    // states, and the count excludes any others.
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tbldef_bundeslaender\""), "16");
    for (const auto& [id, text] : states)
        EXPECT_EQ(value("SELECT \"Bezeichnung\" || ' ' || \"Kuerzel\" FROM \"tbldef_bundeslaender\" "
                        "WHERE \"DefBundeslaenderID\" = ?",
                        {id}),
                  QString::fromUtf8(text));
}

// BioFelder lists, between vertical bars, the checklist rows that belong to a process type. The
// test checks the list's form, its names and that searching it gives clear answers.
TEST_F(Schema, ProcessTypesFollowTheKindPagesAndNameOnlyBiologicalRows) {
    db::Transaction transaction(*admin);
    const db::Dataset types = db::select(
        transaction,
        "SELECT \"DefAnlTypenID\", \"BioFelder\" FROM \"tbldef_anl_typen\" ORDER BY \"SortierNr\"");
    // Ends the test on a different number, since the loop below derives the expected type from the
    // position in the list.
    ASSERT_EQ(types.rowCount(), 15);
    QStringList bioKeys;
    // The lists name a row without the first two characters of its item key, so these are cut off
    // before comparing.
    for (const auto& item : ChecklistCatalogue::family(store::ChecklistFamily::Bio).Items)
        bioKeys << item.ItemKey.mid(2);
    for (int r = 0; r < types.rowCount(); ++r) {
        SCOPED_TRACE(r);
        // Type 1 is what a new stage carries; the list order is the order of the kind pages.
        EXPECT_EQ(types.field(r, "DefAnlTypenID").asInt(), r + 1);
        const QString fields = types.field(r, "BioFelder").asString();
        // The outer bars are what lets a search for |key| find the first and last names too: in
        // |A|B| both |A| and |B| occur, in A|B neither does.
        EXPECT_TRUE(fields.startsWith('|') && fields.endsWith('|')) << fields.toStdString();
        for (const QString& key : fields.split('|', Qt::SkipEmptyParts))
            EXPECT_TRUE(bioKeys.contains(key)) << key.toStdString();
        // Both searches the programs use give the same answer for every row, in any letter case.
        for (const QString& key : bioKeys) {
            // The strict search, with bars on both sides, is the yardstick for the two looser
            // ones.
            const bool named = fields.contains('|' + key + '|');
            // Without the leading bar a key could also match the end of a longer one: Bar| is
            // found in |FooBar|. The test fails as soon as the names allow such a mix-up.
            EXPECT_EQ(fields.contains(key + '|'), named) << key.toStdString();
            EXPECT_EQ(fields.contains(key + '|', Qt::CaseInsensitive), named) << key.toStdString();
        }
    }
}

TEST_F(Schema, LookupListsOfSeveralStatesAndTheAssociationOfNewChambers) {
    // Association 254 is the default of every new chamber, so it must exist, and it belongs to
    // state 9, the default of a new permit.
    EXPECT_EQ(value("SELECT \"DefBundeslaenderID\" FROM \"tbldef_verbaende\" WHERE \"DefVerbaendeID\" = 254"),
              "9");
    for (const char* table : {"tbldef_uwb", "tbldef_gemeinden", "tbldef_verbaende"}) {
        SCOPED_TRACE(table);
        // Entries of a single state would not show whether a list is narrowed down to the chosen
        // one, so at least four different states are required.
        EXPECT_GE(
            value(QStringLiteral("SELECT COUNT(DISTINCT \"DefBundeslaenderID\") FROM \"%1\"").arg(table))
                .toInt(),
            4);
        // State 9 needs entries in each of the lists, since new plants start there.
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"DefBundeslaenderID\" = 9").arg(table))
                    .toInt() > 0,
            true);
    }
    // Checks for null separately, because a comparison with a text is never true for null and such
    // rows would go uncounted.
    EXPECT_EQ(
        value(
            "SELECT COUNT(*) FROM \"tbldef_gemeinden\" WHERE \"Schluessel\" = '' OR \"Schluessel\" IS NULL"),
        "0");
}

// Uses the script instead of TestDatabase, so the call, its exit code and its output are tested
// along with the data.
TEST(DemoDatabase, LoadsSixPlantsWithAllPartsMaintenancesAndRemovals) {
    // Removes the folder with the database file when the test ends, also after a failed assertion.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file is opened by the database server, not by this process, so the folder has to be made
    // accessible before the script creates the file there.
    test::shareWithServer(folder.path());
    const QString file = folder.filePath("demo.fdb");
    QProcess createDb;
    createDb.start(QStringLiteral(K4_SOURCE_DIR "/scripts/create-db"), {"--demo", file});
    // Waits up to two minutes. The result is also false when the script cannot be started, so the
    // exit code below is read only after a finished run.
    ASSERT_TRUE(createDb.waitForFinished(120000));
    ASSERT_EQ(createDb.exitCode(), 0) << createDb.readAllStandardError().toStdString();
    // A successful run must print nothing on standard output; messages of a failed one are shown
    // from standard error above.
    EXPECT_TRUE(createDb.readAllStandardOutput().isEmpty());

    db::Connection connection;
    db::ConnectParams params;
    // Server and path are joined with a colon, Firebird's form for a file on a given server.
    params.database = qEnvironmentVariable("KLARION4_TEST_SERVER") + ':' + file;
    params.user = QStringLiteral("SYSDBA");
    params.password = test::adminPassword();
    connection.connect(params);
    {
        db::Transaction transaction(connection);
        // A COUNT without grouping always gives exactly one row, so the first field can be read
        // without checking for an empty result.
        auto count = [&](const QString& sql) { return db::select(transaction, sql).field(0, 0).asInt(); };
        EXPECT_GE(count("SELECT COUNT(*) FROM \"tblanl\""), 6);
        // Looks at stage 1 alone, so six different types mean at least six plants of different
        // kinds, not one plant with several stages.
        EXPECT_GE(
            count(
                "SELECT COUNT(DISTINCT b.\"DefAnlTypenID\") FROM \"tblanl_bio\" b WHERE b.\"BioNummer\" = 1"),
            6);
        EXPECT_GE(count("SELECT COUNT(DISTINCT \"DefBundeslaenderID\") FROM \"tblanl_erlaubnis\""), 4);
        // Every plant has its full set of part rows.
        const std::pair<const char*, int> parts[] = {{"tblanl_erlaubnis", 1},  {"tblanl_vk", 12},
                                                     {"tblanl_ps", 3},         {"tblanl_bio", 4},
                                                     {"tblanl_weitgb", 3},     {"tblanl_pufbehaelter", 1},
                                                     {"tblanl_prbschacht", 1}, {"tblanl_einleitung", 1},
                                                     {"tblanl_intern", 1},     {"tblanl_eigentuemer", 1}};
        // Counts the plants whose number of part rows differs from the expected one, so 0 means
        // that all have the full set. A total would not do: 11 chambers at one plant and 13 at
        // another would still add up.
        for (const auto& [table, rows] : parts)
            EXPECT_EQ(
                count(QStringLiteral("SELECT COUNT(*) FROM \"tblanl\" a WHERE (SELECT COUNT(*) FROM \"%1\" p "
                                     "WHERE p.\"AnlID\" = a.\"AnlID\") <> %2")
                          .arg(table)
                          .arg(rows)),
                0)
                << table;
        // Every plant has maintenances, every maintenance its full set of detail rows.
        EXPECT_EQ(count("SELECT COUNT(*) FROM \"tblanl\" a WHERE (SELECT COUNT(*) FROM \"tblwrt\" w "
                        "WHERE w.\"AnlID\" = a.\"AnlID\") < 2"),
                  0);
        // The same check one level down, with the rows each maintenance must have in its detail
        // tables.
        const std::pair<const char*, int> details[] = {
            {"tblwrt_vk", 12},   {"tblwrt_bio", 4},           {"tblwrt_weitgb", 3}, {"tblwrt_sonst", 1},
            {"tblwrt_probe", 1}, {"tblwrt_anl_betreiber", 1}, {"tblwrt_firmen", 1}};
        for (const auto& [table, rows] : details)
            EXPECT_EQ(
                count(QStringLiteral("SELECT COUNT(*) FROM \"tblwrt\" w WHERE (SELECT COUNT(*) FROM \"%1\" d "
                                     "WHERE d.\"WrtID\" = w.\"WrtID\") <> %2")
                          .arg(table)
                          .arg(rows)),
                0)
                << table;
        // Checklist and sample values, ratings, removals, and a lock row for every customer.
        EXPECT_GT(count("SELECT COUNT(*) FROM \"tblwrt_vk\" WHERE \"Lueftung_iO\" = 1"), 0);
        EXPECT_GT(count("SELECT COUNT(*) FROM \"tblwrt_bio\" WHERE \"B_Beschickung_ZS\" IS NOT NULL"), 0);
        EXPECT_GT(count("SELECT COUNT(*) FROM \"tblwrt_probe\" WHERE \"P_CSB\" IS NOT NULL"), 0);
        // All three ratings must occur; DISTINCT leaves out nulls, so an unrated maintenance does
        // not count as one of them.
        EXPECT_EQ(count("SELECT COUNT(DISTINCT \"Bewertung\") FROM \"tblwrt_sonst\""), 3);
        EXPECT_GE(count("SELECT COUNT(*) FROM \"tblanl_vk_faekal\""), 3);
        // A text that is no date makes the cast raise an error and the query fail, while a missing
        // date is counted; either way the test notices it.
        EXPECT_EQ(
            count("SELECT COUNT(*) FROM \"tblanl_vk_faekal\" WHERE CAST(\"SollTermin\" AS DATE) IS NULL"), 0);
        // UNION merges the customers of plants and maintenances without duplicates, and each needs
        // its own row in "tblkunden", where the lock columns are.
        EXPECT_EQ(
            count("SELECT COUNT(*) FROM (SELECT \"KundenID\" FROM \"tblanl\" UNION SELECT \"KundenID\" FROM "
                  "\"tblwrt\") k WHERE NOT EXISTS (SELECT 1 FROM \"tblkunden\" c WHERE c.\"KundenID\" = "
                  "k.\"KundenID\")"),
            0);
    }
    // The block above has ended the transaction by now. Disconnecting here also releases the file
    // before the temporary folder is removed.
    connection.disconnect();
}
