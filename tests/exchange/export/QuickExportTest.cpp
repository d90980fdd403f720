/*
 * Runs QuickExport on the demo database with scripted dialog answers and checks the archive, the
 * messages and the files left in the folder. The suite shares one database, while each test has
 * its own connection, services and temporary folder. Answers are queued before the call, since the
 * export takes them while it runs. Successful exports mostly go through exportPlants, whose list
 * is split by records and compared with expectedRecord; the other outcomes call QuickExport
 * directly. The configured port and the schema file are put back after use because later tests
 * need them.
 */
#include "exchange/ExchangeModule.h"
#include "exchange/export/uExport.h"
#include "exchange/export/uTransvoys_Klarion4.h"

#include "exchange/TransferListWriter.h"

#include "core/uMain.h"
#include "exchange/transfer/TransferSchema.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/IniFile.h"
#include "platform/text/Codec.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/zip/ZipArchive.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace k4::exchange;
using namespace k4::core;
using k4::test::TestDatabase;
using k4::text::Charset;

namespace {

// The demo plants, exported as the plant window and the search export them.
class QuickExportTest : public ::testing::Test {
protected:
    // Builds the database once for all tests of the suite. The schema belongs in its program
    // folder because the export looks for it there to check the records.
    static void SetUpTestSuite() {
        database = new TestDatabase(TestDatabase::Content::Demo);
        k4::test::installTransferSchema(database->programFolder());
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }
    // QuickExport is given no connection, so the database it works on has to be made the active
    // one before each test.
    void SetUp() override { database->activate(); }

    // The ids come in ascending order, so front() is the lowest one and an index names the same
    // plant in every test of the suite.
    std::vector<int> plantIds() {
        k4::db::Transaction transaction(*admin);
        const auto rows = k4::db::select(transaction, "SELECT \"AnlID\" FROM \"tblanl\" ORDER BY 1");
        std::vector<int> ids;
        for (int row = 0; row < rows.rowCount(); ++row)
            ids.push_back(rows.field(row, 0).asInt());
        return ids;
    }

    // Exports into dir/name and returns the list read back from the archive;
    // the export ends with its message.
    QByteArray exportPlants(const TQuickExpID& plants, const QString& name = "Anlagen") {
        services->fileAnswers.push_back(dir.filePath(name));
        services->messageBoxAnswers.push_back(QMessageBox::Ok);
        QuickExport(0, plants);
        // This counts the messages since the fixture was created, so a test can call this helper
        // only once and only before other messages appear.
        EXPECT_EQ(services->messageBoxes.size(), 1u);
        if (!services->messageBoxes.empty()) {
            // The icon matters as well as the count: an export whose records could not be checked
            // also ends with a single message, but with a warning icon.
            EXPECT_EQ(services->messageBoxes.back().icon, k4::sys::MessageIcon::Information)
                << services->messageBoxes.back().text.toStdString();
        }
        // For the name "Anlagen" the plain file would be "Anlagen.xml" and the archive is
        // "Anlagen.xml.zip".
        const QString plain = dir.filePath(name + ".xml");
        EXPECT_FALSE(QFile::exists(plain)) << "the plain file remains";
        k4::zip::ZipReader archive(plain + ".zip");
        const auto entries = archive.entries();
        EXPECT_EQ(entries.size(), 1u);
        // The test for an empty list comes first, so that a missing archive fails the expectation
        // instead of reading entries[0] out of range.
        EXPECT_TRUE(!entries.empty() && entries[0].name == "Ravek_TransferListe.xml" && entries[0].deflated);
        const QString extracted = dir.filePath(name + ".extracted.xml");
        EXPECT_TRUE(archive.extract("Ravek_TransferListe.xml", extracted))
            << archive.errorText().toStdString();
        // Checks the file on disk independently of the export's own check, so a record the export
        // let through wrongly would still be noticed here.
        const auto result = validator.validateFile(extracted);
        EXPECT_TRUE(result.valid) << result.messages.join('\n').toStdString();
        QFile file(extracted);
        // A file that cannot be opened gives an empty list, in which the callers then find no
        // records.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The records of a list, each decoded from the list's code page.
    static QStringList records(const QByteArray& list) {
        const QString text = k4::text::decode(Charset::Iso8859_15, list);
        QStringList found;
        const QString start = "<TransferSatz_Anlage>", end = "</TransferSatz_Anlage>";
        // The slice runs from the start tag through the end tag. With a start tag at 100 and its
        // 22-character end tag at 300, the length is 300 + 22 - 100 = 222. The next search begins
        // one character further on, so the same tag is not found twice.
        for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start, at + 1))
            found << text.mid(at, text.indexOf(end, at) + end.size() - at);
        return found;
    }

    // The record of a plant as the record table gives it, from the database.
    QString expectedRecord(int anlId) {
        // The writer's bytes are Windows-1252 while the list is ISO-8859-15. Each is decoded with
        // its own code page, so the comparison is between texts and not between bytes.
        k4::test::TransferRecordWriter writer(*admin);
        return k4::text::decode(Charset::Win1252, writer.plantRecord(anlId));
    }

    static TestDatabase* database;
    // This initializer runs when the fixture object is created, which is after SetUpTestSuite and
    // before SetUp; the shared database therefore exists by then.
    std::unique_ptr<k4::db::Connection> admin = database->connectAdmin();
    k4::test::ScopedScriptedServices services;
    QTemporaryDir dir;
    // The schema comes from K4_PROGRAM_DIR and not from the test database's folder, so this check
    // does not depend on the copy that the export reads.
    k4::xml::SchemaValidator validator{
        QDir(QStringLiteral(K4_PROGRAM_DIR)).filePath(TransferSchemaRelativePath()), Charset::Iso8859_15};
};

TestDatabase* QuickExportTest::database = nullptr;

TEST_F(QuickExportTest, EveryDemoPlantRoundTripsThroughTheArchive) {
    const std::vector<int> ids = plantIds();
    ASSERT_GE(ids.size(), 3u);
    TQuickExpID plants;
    for (int id : ids)
        plants.push_back({id});
    const QByteArray list = exportPlants(plants);
    // Only the beginning is compared; the remainder of the comment after the program name is left
    // open.
    EXPECT_TRUE(
        list.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><!-- Erstellt mit Klarion4 "));
    EXPECT_FALSE(list.contains('\n'));
    EXPECT_FALSE(list.contains('\r'));
    const QStringList written = records(list);
    ASSERT_EQ(written.size(), static_cast<qsizetype>(ids.size()));
    // Record i must belong to plant i, so this also checks that the list keeps the order in which
    // the plants were passed.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(written[i].toStdString(), expectedRecord(ids[i]).toStdString()) << "AnlID " << ids[i];
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text.toStdString(),
              QStringLiteral("Die Datei \"%1\" wurde geschrieben; sie enthält %2 Anlagen.")
                  .arg(QDir::toNativeSeparators(dir.filePath("Anlagen.xml.zip")))
                  .arg(ids.size())
                  .toStdString());
}

TEST_F(QuickExportTest, ThreePlantsComeInTheOrderOfTheList) {
    const std::vector<int> ids = plantIds();
    ASSERT_GE(ids.size(), 3u);
    // The plant window passes the customer too; it changes nothing.
    const QStringList written = records(exportPlants({{ids[2]}, {ids[0], 4711}, {ids[1]}}));
    // The order third, first, second is neither ascending nor descending, so an export that sorted
    // by id either way would fail here.
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0], expectedRecord(ids[2]));
    EXPECT_EQ(written[1], expectedRecord(ids[0]));
    EXPECT_EQ(written[2], expectedRecord(ids[1]));
}

TEST_F(QuickExportTest, EveryCharacterSurvivesOnOneLine) {
    const int id = plantIds().front();
    // The text mixes markup characters, letters within and outside the list's code page, an acute
    // accent (the two escaped bytes are its UTF-8 form) and a line break.
    const QString contact = QString::fromUtf8("O'Brien & Söhne <ß> 5 € 3 ° x\xC2\xB4y „z“\r\nZeile 2");
    {
        k4::db::Transaction transaction(*admin);
        k4::db::exec(transaction, "UPDATE \"tblanl\" SET \"Ansprechpartner\" = ? WHERE \"AnlID\" = ?",
                     {contact, id});
        // The export reads through a connection of its own, so it sees the new text only after the
        // commit. The text stays in the shared database; the other tests still hold because
        // expectedRecord reads the current values.
        transaction.commit();
    }
    const QByteArray list = exportPlants({{id}});
    EXPECT_FALSE(list.contains('\n'));
    // ISO-8859-15 bytes: ö F6, ß DF, € A4, ° B0; the quotes it lacks travel as references.
    EXPECT_TRUE(list.contains("<Ansprechpartner>O&#39;Brien &#38; S\xF6hne &#60;\xDF&#62; 5 \xA4 3 \xB0 "
                              "x&#39;y &#8222;z&#8220;&#13;&#10;Zeile 2</Ansprechpartner>"))
        << list.mid(list.indexOf("<Ansprechpartner>"), 120).toStdString();
    // A reader of the file gets the text back, the accent as an apostrophe.
    QXmlStreamReader reader(list);
    QString readBack;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"Ansprechpartner")
            readBack = reader.readElementText();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // The line break returns as CR LF only because it was written as character references: an XML
    // reader turns a literal CR LF into a single LF.
    EXPECT_EQ(readBack, QString::fromUtf8("O'Brien & Söhne <ß> 5 € 3 ° x'y „z“\r\nZeile 2"));
}

TEST_F(QuickExportTest, ACancelledDialogEndsQuietly) {
    // An empty file name stands for the cancelled dialog. No message answer is queued, since no
    // message may follow.
    services->fileAnswers.push_back(QString());
    QuickExport(0, {{plantIds().front()}});
    EXPECT_TRUE(services->messageBoxes.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(QuickExportTest, AFailedConnectionStopsWithAMessageAndWritesNothing) {
    // The configuration names a port where no server listens.
    k4::sys::IniFile ini(QDir(database->programFolder()).filePath("daten/Klarion4.ini"));
    // The port is remembered because the configuration belongs to the shared database.
    const QString port = ini.value("Network", "ServerPort");
    ini.setValue("Network", "ServerPort", "1");
    ASSERT_TRUE(ini.save());
    services->fileAnswers.push_back(dir.filePath("Anlagen"));
    services->messageBoxAnswers.push_back(0x00000400);
    QuickExport(0, {{plantIds().front()}});
    // The port is restored before the checks: a failing ASSERT leaves the test at once, and the
    // later tests would then find no server.
    ini.setValue("Network", "ServerPort", port);
    ASSERT_TRUE(ini.save());
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text, "Keine Verbindung zur Datenbank. Es wurde nichts exportiert.");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace

namespace {

TEST_F(QuickExportTest, ALongExportShowsItsProgressAndCancelsWithoutLeavingAFile) {
    const int id = plantIds().front();
    // One plant repeated 400 times makes the export long enough for the progress dialog without
    // needing 400 plants in the database.
    const TQuickExpID plants(400, std::vector<int>{id});
    QString shownLabel;
    // The user presses "Abbrechen" once the progress dialog has appeared; until
    // then the program takes no input.
    QTimer watch;
    // QuickExport does not return until the export ends, so the click has to come from a timer
    // that fires while the export processes events. Once shownLabel is filled, later ticks skip
    // the dialog and the button is pressed only once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (!dialog || !dialog->isVisible() || !shownLabel.isEmpty())
                continue;
            EXPECT_EQ(dialog->windowTitle(), "Export");
            EXPECT_TRUE(dialog->isModal());
            // The label is read before the click, while the dialog is still showing its progress.
            shownLabel = dialog->labelText();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == "Abbrechen")
                    button->click();
        }
    });
    watch.start(20);
    services->fileAnswers.push_back(dir.filePath("Anlagen"));
    QuickExport(0, plants);
    watch.stop();
    EXPECT_TRUE(shownLabel.startsWith("Die Anlagen werden exportiert …\n")) << shownLabel.toStdString();
    EXPECT_TRUE(shownLabel.endsWith(" von 400")) << shownLabel.toStdString();
    // Cancelling is the user's own decision, so it ends without a message, just as cancelling the
    // file dialog does.
    EXPECT_TRUE(services->messageBoxes.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace

namespace {

TEST_F(QuickExportTest, AFolderThatCannotBeWrittenEndsWithAMessage) {
    // The subfolder "fehlt" does not exist, so no file can be created in it.
    services->fileAnswers.push_back(dir.filePath("fehlt/Anlagen"));
    services->messageBoxAnswers.push_back(0x00000400);
    QuickExport(0, {{plantIds().front()}});
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text.toStdString(),
              QStringLiteral("Im Ordner \"%1\" kann keine Datei angelegt werden. Es wurde nichts exportiert.")
                  .arg(QDir::toNativeSeparators(dir.filePath("fehlt")))
                  .toStdString());
    // Folders are listed too, which shows that the export did not create the missing one.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace

namespace {

TEST_F(QuickExportTest, TheCoreHookReachesTheExportOnceTheModuleIsRegistered) {
    TfrmMain main;
    // Without a registered export the call returns false and opens no dialog, so no answers are
    // queued for it.
    EXPECT_FALSE(main.ExportPlants({{1}}));
    RegisterExchangeModule(main);
    ASSERT_TRUE(main.PlantExportRegistered());
    const int id = plantIds().front();
    services->fileAnswers.push_back(dir.filePath("Hook"));
    services->messageBoxAnswers.push_back(QMessageBox::Ok);
    // The first number of the inner list is the plant id; the -1 behind it must not keep the plant
    // from being exported.
    EXPECT_TRUE(main.ExportPlants({{id, -1}}));
    EXPECT_EQ(k4::zip::ZipReader(dir.filePath("Hook.xml.zip")).entries().size(), 1u);
}

} // namespace

namespace {

// A record that the import would refuse is named before the file is kept,
// and the user decides.
TEST_F(QuickExportTest, ARecordTheSchemaRefusesIsNamedAndTheUserDecides) {
    const std::vector<int> ids = plantIds();
    ASSERT_GE(ids.size(), 2u);
    // The plant is exported in second place, which is why the warning below calls it "Anlage 2":
    // the number is its position in the list, not its id.
    const int faulty = ids[1];
    {
        k4::db::Transaction transaction(*admin);
        // A contract date in a form of its own, which the date column (text) takes.
        k4::db::exec(transaction,
                     "UPDATE \"tblanl_vk\" SET \"VertragsDatum\" = '1.1.2000' WHERE \"AnlID\" = ? AND "
                     "\"VKNummer\" = 3",
                     {faulty});
        transaction.commit();
    }
    const QString number =
        k4::test::valueOf(*admin, "SELECT \"AnlagenNr\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {faulty});
    const QString permit = k4::test::valueOf(
        *admin, "SELECT \"ErlaubnisNr\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", {faulty});
    // The warning names a plant by the numbers it has. With both, the two parts are joined by a
    // comma; an empty number is left out.
    QStringList plant;
    if (!number.isEmpty())
        plant << QStringLiteral("Anlagen-Nr. „%1“").arg(number);
    if (!permit.isEmpty())
        plant << QStringLiteral("Erlaubnis-Nr. „%1“").arg(permit);
    const QString warning =
        QStringLiteral("Ein Satz der Exportdatei entspricht nicht dem Schema der Transferdateien; "
                       "jeder Import wird ihn abweisen:\n- Anlage 2 (%1): Element „VertragsDatum“\n\n"
                       "Soll die Datei trotzdem gespeichert werden?")
            .arg(plant.join(", "));

    // "Nein": nothing is kept.
    services->fileAnswers.push_back(dir.filePath("Anlagen"));
    services->messageBoxAnswers.push_back(QMessageBox::No);
    QuickExport(0, {{ids[0]}, {faulty}});
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text.toStdString(), warning.toStdString());
    EXPECT_EQ(services->messageBoxes[0].icon, k4::sys::MessageIcon::Warning);
    // Hidden entries are included so that a leftover temporary file would be noticed as well.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // "Ja": the file is kept as written.
    services->fileAnswers.push_back(dir.filePath("Anlagen"));
    services->messageBoxAnswers.push_back(QMessageBox::Yes);
    services->messageBoxAnswers.push_back(QMessageBox::Ok);
    QuickExport(0, {{ids[0]}, {faulty}});
    // The messages of both runs add up: one warning from the first, then a warning and an end
    // message from the second, at indexes 1 and 2.
    ASSERT_EQ(services->messageBoxes.size(), 3u);
    EXPECT_EQ(services->messageBoxes[1].text, warning);
    EXPECT_TRUE(services->messageBoxes[2].text.endsWith("sie enthält 2 Anlagen."));
    EXPECT_EQ(k4::zip::ZipReader(dir.filePath("Anlagen.xml.zip")).entries().size(), 1u);

    // The shared row gets a date with two-digit day and month, so that other tests exporting this
    // plant do not meet the form refused above.
    k4::db::Transaction transaction(*admin);
    k4::db::exec(
        transaction,
        "UPDATE \"tblanl_vk\" SET \"VertragsDatum\" = '01.01.2000' WHERE \"AnlID\" = ? AND \"VKNummer\" = 3",
        {faulty});
    transaction.commit();
}

// Without a readable schema the records cannot be checked: the export still
// ends, and its message says so.
TEST_F(QuickExportTest, WithoutTheSchemaTheEndMessageSaysTheRecordsWereNotChecked) {
    const QString schema = QDir(database->programFolder()).filePath(TransferSchemaRelativePath());
    // Renaming hides the schema from the export but not from the fixture's validator. If it fails,
    // the test stops before anything has changed.
    ASSERT_TRUE(QFile::rename(schema, schema + ".weg"));
    services->fileAnswers.push_back(dir.filePath("Anlagen"));
    services->messageBoxAnswers.push_back(QMessageBox::Ok);
    QuickExport(0, {{plantIds().front()}});
    // The schema returns before the checks, so that a failing ASSERT cannot leave the later tests
    // without it.
    QFile::rename(schema + ".weg", schema);
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    // The file is kept without a question, and the warning icon sets this ending apart from a
    // checked export. exportPlants expects the information icon and so cannot be used here.
    EXPECT_EQ(services->messageBoxes[0].icon, k4::sys::MessageIcon::Warning);
    EXPECT_TRUE(services->messageBoxes[0].text.endsWith(
        QStringLiteral("\n\nDie Sätze wurden nicht geprüft: das Schema der Transferdateien \"%1\" kann nicht "
                       "gelesen werden.")
            .arg(QDir::toNativeSeparators(schema))))
        << services->messageBoxes[0].text.toStdString();
    EXPECT_EQ(k4::zip::ZipReader(dir.filePath("Anlagen.xml.zip")).entries().size(), 1u);
}

} // namespace
