/*
 * Exports the demo database through the record trees and compares the result with literal values,
 * from the choice of maintenances over single elements to schema validation and splitting. The
 * tests on records work on the fixture's private copy, change it with SQL where the demo lacks a
 * case, and read the XML back by XPath, so they check what a reader of the file gets and not the
 * objects that wrote it. The last test needs no copy: it builds header pages by hand and checks
 * which file format each is taken for.
 */
#include "LegacyFixture.h"

#include "exchange/import/uImportSAX.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/TransferSchema.h"
#include "exchange/transfer/uDatabase.h"
#include "legacyexport/LegacyDatabase.h"
#include "legacyexport/uExportSet_Klarion2.h"

#include "platform/thread/Worker.h"
#include "platform/xml/XPathDocument.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>

using namespace k4::legacyexport;
using k4::exchange::TDatabase;
using k4::xml::XPathDocument;

namespace {

class LegacyRecordTreeTest : public k4::test::LegacyFixture {};

// Turns the records into tuples, which compare with == and which GoogleTest can print when a list
// differs. Each call opens its own connection, so it sees what execute() has changed since the
// call before.
std::vector<std::tuple<int, int, int>> recordList(const QString& file) {
    TDatabase database;
    EXPECT_TRUE(database.Connect(3, file));
    std::vector<std::tuple<int, int, int>> list;
    for (const LegacyRecord& r : ReadRecordList(database))
        list.emplace_back(r.AnlagenID, r.WartungenID, r.VKCOUNT);
    return list;
}

} // namespace

TEST_F(LegacyRecordTreeTest, RecordListTakesMaintenancesWhoseChecklistRowsMatchThePlantsChambers) {
    using List = std::vector<std::tuple<int, int, int>>;
    // 102 has two checklist rows for three chambers, plant 3 has no chamber, plant 4 is gone.
    EXPECT_EQ(recordList(legacyFile), (List{{1, 101, 3}, {1, 103, 3}, {2, 201, 1}}));

    // 102 gains its third row and joins the list between 101 and 103. 201 now has two rows for the
    // single chamber of plant 2 and drops out: too many rows exclude a maintenance just as too few
    // do.
    execute("INSERT INTO \"tblwartungen_vk\" (\"AnlagenVKID\", \"WartungenID\") VALUES (29, 102)");
    execute("INSERT INTO \"tblwartungen_vk\" (\"AnlagenVKID\", \"WartungenID\") VALUES (42, 201)");
    EXPECT_EQ(recordList(legacyFile), (List{{1, 101, 3}, {1, 102, 3}, {1, 103, 3}}));
}

TEST_F(LegacyRecordTreeTest, RecordsCarryTheLegacyValuesAsMapped) {
    const XPathDocument list(writeTransferFile());
    ASSERT_TRUE(list.isLoaded()) << list.messages().join('\n').toStdString();
    ASSERT_EQ(list.count("/TransferListe/TransferSatz_Wartung"), 3);

    // The sets are added in the order of the record list, so record 1 is maintenance 101 of plant
    // 1 and record 3 is maintenance 201 of plant 2. Record 2, maintenance 103, is only counted.
    const QString first = "/TransferListe/TransferSatz_Wartung[1]/";
    const QString third = "/TransferListe/TransferSatz_Wartung[3]/";
    // The %1 stands for the position of the chamber, counted from 1 as XPath does. arg() returns a
    // new string and leaves the pattern as it is, so one pattern serves all rows of the tables
    // below.
    const QString chamber = first + "Anlage_Vorklaerung[%1]/";
    const QString checklist = chamber + "Wartung_Vorklaerung/";
    const QString stage = first + "Anlage_BiologischesVerfahren[%1]/";
    const QString apostrophe = "'";
    // The parser has already resolved the character references, so plain apostrophes are expected
    // here; the raw bytes are checked at the end of the test.
    const QString noCoordinate = QString::fromUtf8("00°  00'  00,0''");
    // Numbers are compared as text, so their decimals count too: a chamber size reads 4.500, the
    // total size 12.3. A sludge reading has room for three digits and no decimals, which turns
    // 12.6 into 13 and 1000 into 0.
    const struct {
        QString path;
        QString expected;
    } values[] = {
        {first + "Version", "4.05"},
        // The plant.
        {first + "Anlage_Allgemein/AnlagenNr", "WV-0001"},
        {first + "Anlage_Allgemein/VerfahrenBRAnzBehaelter", "1"}, // 0 tanks mean one
        {first + "Anlage_Allgemein/GesamtgroesseVK", "12.3"},
        {first + "Anlage_Allgemein/AnlageAusgelegtEW", "8"},
        {first + "Anlage_Allgemein/Laenderkennung", "D-"},
        {first + "Anlage_Allgemein/Breitengrad", noCoordinate},
        {first + "Anlage_Erlaubnis/ErlaubnisNr", "E-2005-001"},
        {first + "Anlage_Erlaubnis/DefUWBID", "17"},
        {first + "Anlage_Erlaubnis/ErlDatumAbnahme", "01.01.2000"},
        {first + "Anlage_Erlaubnis/Wartungsvertrag", "1"},
        // Chambers in id order, whatever the order of the rows.
        {chamber.arg(1) + "Bezeichnung", "Kammer A"},
        {chamber.arg(3) + "Bezeichnung", "Kammer C"},
        {chamber.arg(1) + "IstAktiv", "1"},
        {chamber.arg(1) + "Groesse_VK", "4.500"},
        {chamber.arg(1) + "Abscheider", "1"},
        {chamber.arg(3) + "Abscheider", "0"},
        {chamber.arg(1) + "Haeuslich", "0"}, // a commercial building
        {chamber.arg(1) + "Gewerblich", "1"},
        {chamber.arg(1) + "GewerblichTyp", "2"},
        {chamber.arg(1) + "KennNrGemeinde", "12 0 54 321"},
        {chamber.arg(1) + "Rechtswert", "0000000"},
        {chamber.arg(1) + "Anlage_VorklaerungBetreiber/Nachname", "O" + apostrophe + "Brien"},
        // Dummies 4 to 12 carry the operator too.
        {chamber.arg(4) + "VKNummer", "4"},
        {chamber.arg(4) + "IstAktiv", "0"},
        {chamber.arg(12) + "Anlage_VorklaerungBetreiber/Strasse", "Lindenweg"},
        {checklist.arg(12) + "LetzteFaekalSchlAbfNV", "1"},
        {checklist.arg(12) + "IstAktiv", "0"},
        // Checklist rows paired by position: row 21 with chamber A.
        {checklist.arg(1) + "SchlSpiegelMessgK1_WT", "13"},      // 12.6
        {checklist.arg(1) + "SchlSpiegelMessgK1_BodSchl", "0"},  // 1000
        {checklist.arg(1) + "SchlSpiegelMessgK1_SchwSchl", "0"}, // 2345.5
        {checklist.arg(2) + "SchlSpiegelMessgK1_WT", "999"},
        {checklist.arg(1) + "Schlammanteil1", "33.33"},
        {checklist.arg(1) + "SchlammWasser", "12.50"},
        {checklist.arg(1) + "FaekalSchlAbfErf_TermJahr", "2006"},
        {checklist.arg(1) + "LetzteFaekalSchlAbfJahr", "2005"},
        {checklist.arg(2) + "FaekalSchlAbfErf_TermQuartal", "2"},
        {checklist.arg(2) + "Lueftung_nE", "1"},
        {checklist.arg(2) + "Korrosion_leicht", "0"}, // never taken from the legacy row
        {checklist.arg(3) + "FaekalSchlAbfErf_Termin", "1"},
        // Stages: process type 0 of the second generation.
        {stage.arg(1) + "DefAnlTypenID", "1"},
        {stage.arg(1) + "Hersteller", "Klaerwerk GmbH"},
        {stage.arg(2) + "Vorhanden", "0"},
        {stage.arg(2) + "DefAnlTypenID", "0"},
        {stage.arg(2) + "Wartung_BiologischesVerfahren/Vorhanden", "0"},
        {stage.arg(3) + "DefAnlTypenID", "1"},
        {stage.arg(1) + "Wartung_BiologischesVerfahren/B_Lueftung_iO", "1"},
        {stage.arg(1) + "Wartung_BiologischesVerfahren/B_BtrStdZaehler_ZS", "345.7"},
        {stage.arg(1) + "Wartung_BiologischesVerfahren/B_SchlammRueckf_ZS", "12.0"},
        {first + "Anlage_WeitergehendeBehandlung[3]/Verfahren", "5"},
        {first + "Anlage_Einleitung/EinlEinleitungIn", "4"},
        // Operator, maintenance, samples, checklist, firm.
        {first + "Anlage_Betreiber/Vorname", "Anna"},
        {first + "Wartung_Allgemein/BehobeneMaengel", "Deckel ersetzt"},
        {first + "Wartung_Probenahme/P_pHWert", "7.3"},
        {first + "Wartung_Probenahme/P_NO2", "0.046"},
        {first + "Wartung_Probenahme/P_NO3", "2.35"},
        {first + "Wartung_Probenahme/P_CSB", "85.5"},
        {first + "Wartung_Probenahme/P_Transport_Kuehlung4GradC", "1"},
        {first + "Wartung_Probenahme/P_AnalyseVerf", "1"},
        {first + "Wartung_Sonstiges/Bewertung", "1"},
        {first + "Wartung_Sonstiges/PS1_Schacht_nE", "1"},
        {first + "Wartung_Sonstiges/PS1_Pumpe_oF", "1"},
        {first + "Wartung_Sonstiges/KE_EinlStelle_AblNUngeh", "1"},
        {first + "Wartung_Sonstiges/KE_Pumpe_ZS", "1234.6"},
        {first + "Wartung_Sonstiges/KE_DurchflIDM_ZS", "17.0"},
        {first + "Wartung_Sonstiges/PS2_Schacht_nE", "0"},
        {first + "Wartung_Firma/Firma1", "Klaertechnik Nord GmbH"},
        {first + "Wartung_Firma/StNr", "041/123/45678"},
        {first + "Wartung_Firma/SonstigesZertifikat", "0"}, // NULL
        {first + "Wartung_Firma/ZertFachunt", "1"},
        // Plant 2: process type 3, one chamber, no operator, no firm.
        {third + "Anlage_BiologischesVerfahren[1]/DefAnlTypenID", "3"},
        {third + "Anlage_BiologischesVerfahren[2]/DefAnlTypenID", "14"},
        {third + "Anlage_BiologischesVerfahren[2]/Vorhanden", "1"},
        {third + "Anlage_Vorklaerung[1]/Haeuslich", "1"},
        {third + "Anlage_Vorklaerung[1]/HaeuslichTyp", "1"},
        {third + "Anlage_Vorklaerung[2]/IstAktiv", "0"},
        {third + "Anlage_Einleitung/EinlEinleitungIn", "0"}, // AbleitungIn 2
    };
    // EXPECT instead of ASSERT lets the loop run to its end, so one wrong element does not hide
    // the others; the printed path tells which row failed.
    for (const auto& v : values)
        EXPECT_EQ(list.stringValue(v.path), v.expected) << v.path.toStdString();

    // Counting shows that an element is left out altogether. A path without a position counts over
    // all parents: the 12 chambers of record 1 with one operator each give 12, while only 3 of
    // them have IstAktiv 1, the real chambers of plant 1.
    const struct {
        QString path;
        int count;
    } counts[] = {
        {first + "Anlage_Vorklaerung", 12},
        {first + "Anlage_Vorklaerung/Anlage_VorklaerungBetreiber", 12},
        {first + "Anlage_Vorklaerung[IstAktiv='1']", 3},
        {first + "Anlage_Pumpenschacht", 3},
        {first + "Anlage_BiologischesVerfahren/Wartung_BiologischesVerfahren", 4},
        // A removal quarter or month of 0 is no element.
        {checklist.arg(1) + "FaekalSchlAbfErf_TermQuartal", 0},
        {checklist.arg(1) + "LetzteFaekalSchlAbfMonat", 0},
        // Dummies: no readings, shares or sizes.
        {checklist.arg(4) + "SchlSpiegelMessgK1_WT", 0},
        {checklist.arg(4) + "Schlammanteil1", 0},
        {chamber.arg(4) + "Groesse_VK", 0},
        {stage.arg(2) + "Wartung_BiologischesVerfahren/B_BtrStdZaehler_ZS", 0},
        // Elements that 4.05 lacks.
        {chamber.arg(1) + "EW", 0},
        {checklist.arg(1) + "AnzahlAngschlEinw", 0},
        {third + "Anlage_Betreiber", 0},
        {third + "Anlage_Vorklaerung/Anlage_VorklaerungBetreiber", 0},
        {third + "Wartung_Firma", 0},
    };
    for (const auto& c : counts)
        EXPECT_EQ(list.count(c.path), c.count) << c.path.toStdString();

    // The degree text's acute accents reach the file as the apostrophe's reference.
    QFile raw(dir.filePath("Ravek_TransferListe.xml"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Compares bytes and not parsed text, which also pins the encoding: the degree sign must be
    // the single byte B0, where UTF-8 would need two bytes.
    EXPECT_TRUE(raw.readAll().contains("<Breitengrad>00\xb0  00&#39;  00,0&#39;&#39;</Breitengrad>"));
}

// Validity and acceptance are two separate questions here. The records say 4.05 and only 4.06 is
// registered as supported, so each one comes back as not accepted, and yet its split file has to
// pass the schema.
TEST_F(LegacyRecordTreeTest, RecordsPassTheSchemaAndTheMainProgramsImportRefusesThem) {
    // The schema wants the firm of every maintenance record; a maintenance
    // without a firm row gives a record without one (see above).
    execute("INSERT INTO \"tblfirma\" (\"WartungenID\", \"Firmenname\") VALUES (201, 'Seedorfer "
            "Wartungsdienst')");
    const QString listFile = writeTransferFile();
    const QString splitFolder = dir.filePath("split");
    ASSERT_TRUE(QDir().mkpath(splitFolder));

    // The splitter as the import window sets it up: 4.06 records only.
    k4::exchange::TImportSAX splitter;
    splitter.AddSupportedType({"TransferSatz_Anlage", "4.06", true});
    splitter.AddSupportedType({"TransferSatz_Wartung", "4.06", false});
    splitter.ListFile = listFile;
    splitter.SplitFolder = splitFolder;
    QList<k4::exchange::TImportSetRecord> found;
    // CurrentRecord() is read inside the callback, while the reported record is the current one,
    // and a copy is kept so that the checks can wait until the splitter is done.
    splitter.SetFoundCallback([&] { found << splitter.CurrentRecord(); });
    QEventLoop loop;
    // Queues the quit for the loop instead of calling it directly. If the splitter ends before
    // loop.exec() is reached, the queued call is still delivered there, whereas a direct quit()
    // would be lost and the loop would run on.
    splitter.Thread().onFinished = [&] { QTimer::singleShot(0, &loop, &QEventLoop::quit); };
    // Limits the loop to 60 seconds even if no end is reported. Since the loop can therefore stop
    // for either reason, the wait() after it decides whether the thread is really done before the
    // results are read.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    splitter.Start();
    loop.exec();
    ASSERT_TRUE(splitter.Thread().wait(5000));

    // With an empty list the loop below would pass without checking anything, so the number is
    // settled first: maintenances 101, 103 and 201.
    ASSERT_EQ(found.size(), 3);
    // This program folder is fixed at build time and holds the schema; the folder the fixture
    // creates for the test starts out empty.
    const QString schema =
        QDir(QStringLiteral(K4_PROGRAM_DIR)).filePath(k4::exchange::TransferSchemaRelativePath());
    for (const auto& record : found) {
        EXPECT_EQ(record.Version, "4.05");
        EXPECT_FALSE(record.Accepted); // "nicht unterstützt!"
        // A refused record gets a split file as well; without its name there would be nothing to
        // validate.
        ASSERT_FALSE(record.SplitFile.isEmpty());
        // Every element 4.05 lacks is optional in the schema.
        EXPECT_TRUE(k4::exchange::ValidateXmlFile(record.SplitFile, schema))
            << record.SplitFile.toStdString();
    }
}

TEST(LegacyFileFormatTest, TheHeaderPageTellsTheFormat) {
    QTemporaryDir dir;
    // The hash of the bytes serves as file name, so different pages get different files. Leaving
    // the lambda destroys the QFile, which writes out and closes the file before FileFormatOf()
    // opens it.
    const auto file = [&](const QByteArray& bytes) {
        const QString path = dir.filePath(QString::number(qHash(bytes)));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    };
    // Apart from the 1 in byte 0 the page is zero, so the results for the hand-made pages differ
    // through bytes 18 and 19 alone.
    const auto header = [](unsigned char odsLow, unsigned char odsHigh) {
        QByteArray bytes(1024, '\0');
        bytes[0] = 1;
        bytes[18] = static_cast<char>(odsLow);
        bytes[19] = static_cast<char>(odsHigh);
        return bytes;
    };
    // A low byte of 12 is the current format, 11 and 10 are older, and 13 is newer; the 10 also
    // comes with a high byte of 0. Plain text and a path without a file both give NoDatabase, so a
    // caller cannot tell these two apart by the result.
    EXPECT_EQ(FileFormatOf(file(header(12, 0x80))), LegacyFileFormat::Current);
    EXPECT_EQ(FileFormatOf(file(header(11, 0x80))), LegacyFileFormat::Older);
    EXPECT_EQ(FileFormatOf(file(header(10, 0))), LegacyFileFormat::Older);
    EXPECT_EQ(FileFormatOf(file(header(13, 0x80))), LegacyFileFormat::Newer);
    EXPECT_EQ(FileFormatOf(file("kein Datenbankinhalt")), LegacyFileFormat::NoDatabase);
    EXPECT_EQ(FileFormatOf(dir.filePath("fehlt.gdb")), LegacyFileFormat::NoDatabase);
    // A file the engine made itself.
    EXPECT_EQ(FileFormatOf(QString::fromLocal8Bit(qgetenv("KLARION4_TEST_LEGACY_TEMPLATE"))),
              LegacyFileFormat::Current);
}
