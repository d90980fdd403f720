#include "exchange/export/uExport.h"
#include "exchange/export/uTransvoys_Klarion4.h"
#include "exchange/import/uImport.h"
#include "exchange/transfer/uDatabase.h"

#include "exchange/ImportRun.h"
#include "exchange/TransferListWriter.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"
#include "platform/zip/ZipArchive.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::exchange;
using k4::test::ImportRun;
using k4::test::TestDatabase;
using k4::text::Charset;

namespace {

// A plant of the demo data is changed, exported through the plant export as
// the user runs it, imported into another installation through the import
// and exported there again: both exports carry the same records, element by
// element.
class PlantTransferRoundTripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new TestDatabase(TestDatabase::Content::Demo);
        elsewhere = new TestDatabase(TestDatabase::Content::Seeded);
        for (const TestDatabase* database : {home, elsewhere})
            k4::test::installTransferSchema(database->programFolder());
    }
    static void TearDownTestSuite() {
        delete home;
        delete elsewhere;
        home = elsewhere = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        homeAdmin = home->connectAdmin();
        elsewhereAdmin = elsewhere->connectAdmin();
    }

    // A demo plant under a permit number of its own, so each test imports a new plant.
    int plantWithPermit(const QString& permit) {
        const int anl =
            k4::test::valueOf(*homeAdmin, "SELECT MIN(\"AnlID\") FROM \"tblanl\" WHERE \"AnlID\" > ?",
                              {lastPlant})
                .toInt();
        EXPECT_GT(anl, 0) << "the demo data has too few plants";
        lastPlant = anl;
        change(*homeAdmin, "UPDATE \"tblanl_erlaubnis\" SET \"ErlaubnisNr\" = ? WHERE \"AnlID\" = ?",
               {permit, anl});
        return anl;
    }

    static void change(k4::db::Connection& connection, const QString& sql, const k4::db::Params& params) {
        k4::db::Transaction transaction(connection);
        k4::db::exec(transaction, sql, params);
        transaction.commit();
    }

    // Runs the plant export of one plant into dir/name (typed as given) and
    // returns the list inside the archive; the end message names the archive.
    // With replacing, the archive exists and the user agrees to replace it.
    QByteArray exportPlant(const TestDatabase& database, int anl, const QString& typed,
                           bool replacing = false) {
        database.activate();
        services->fileAnswers.push_back(dir.filePath(typed));
        if (replacing)
            services->messageBoxAnswers.push_back(QMessageBox::Yes);
        services->messageBoxAnswers.push_back(QMessageBox::Ok);
        const std::size_t shown = services->messageBoxes.size() + (replacing ? 1 : 0);
        QuickExport(0, {{anl}});
        const QString archive = dir.filePath(k4::exchange::TransferArchiveName(typed));
        EXPECT_EQ(services->messageBoxes.size(), shown + 1);
        if (services->messageBoxes.size() == shown + 1) {
            EXPECT_TRUE(services->messageBoxes.back().text.startsWith(
                QStringLiteral("Die Datei \"%1\" wurde geschrieben; sie enthält 1 Anlage.")
                    .arg(QDir::toNativeSeparators(archive))))
                << services->messageBoxes.back().text.toStdString();
        }
        return k4::zip::ZipReader(archive).read("Ravek_TransferListe.xml").value_or(QByteArray());
    }

    // Imports the archive into the other installation; the new plant's id.
    int importElsewhere(const QString& archive, const QString& permit) {
        elsewhere->activate();
        TDatabase import;
        EXPECT_TRUE(import.Connect(4, elsewhere->connectString()));
        const auto run = ImportRun(import, dir.filePath("import")).importArchive(archive);
        EXPECT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
        EXPECT_EQ(run.Records.size(), 1u);
        for (const auto& record : run.Records)
            EXPECT_EQ(record.Result, ImportRecordResult::Imported);
        return k4::test::valueOf(*elsewhereAdmin,
                                 "SELECT \"AnlID\" FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = ?",
                                 {permit})
            .toInt();
    }

    // The records of a list: everything after the list's start tag. A NULL
    // text column is left out and an empty one written empty, and the import
    // stores either as an empty text, so empty elements are left out here.
    static QString recordsOf(const QByteArray& list) {
        static const QRegularExpression empty(QStringLiteral("<(\\w+)></\\1>"));
        const QString text = k4::text::decode(Charset::Iso8859_15, list);
        const qsizetype start = text.indexOf(QStringLiteral("<TransferListe>"));
        EXPECT_GE(start, 0);
        return text.mid(start).remove(empty);
    }

    // Exports the plant, imports it elsewhere, exports the copy and compares.
    // Returns the copy's id.
    int roundTrip(int anl, const QString& permit, const QString& name) {
        const QByteArray exported = exportPlant(*home, anl, name);
        EXPECT_FALSE(exported.isEmpty());
        const int copy = importElsewhere(dir.filePath(name + ".xml.zip"), permit);
        EXPECT_GT(copy, 0) << "the plant was not imported";
        if (copy <= 0)
            return copy;
        const QByteArray again = exportPlant(*elsewhere, copy, name + "-kopie");
        EXPECT_EQ(recordsOf(again).toStdString(), recordsOf(exported).toStdString());
        return copy;
    }

    QString homeValue(const QString& sql, int anl) { return k4::test::valueOf(*homeAdmin, sql, {anl}); }
    QString copyValue(const QString& sql, int copy) {
        return k4::test::valueOf(*elsewhereAdmin, sql, {copy});
    }

    static TestDatabase* home;
    static TestDatabase* elsewhere;
    static int lastPlant;
    std::unique_ptr<k4::db::Connection> homeAdmin;
    std::unique_ptr<k4::db::Connection> elsewhereAdmin;
    k4::test::ScopedScriptedServices services;
    QTemporaryDir dir;
};

TestDatabase* PlantTransferRoundTripTest::home = nullptr;
TestDatabase* PlantTransferRoundTripTest::elsewhere = nullptr;
int PlantTransferRoundTripTest::lastPlant = 0;

TEST_F(PlantTransferRoundTripTest, EverySeparatorKindComesBack) {
    const int anl = plantWithPermit("RT-ABSCHEIDER");
    for (const int chamber : {1, 2, 3, 4})
        change(*homeAdmin,
               "UPDATE \"tblanl_vk\" SET \"Abscheider\" = ? WHERE \"AnlID\" = ? AND \"VKNummer\" = ?",
               {chamber - 1, anl, chamber});
    const int copy = roundTrip(anl, "RT-ABSCHEIDER", "Abscheider");
    const QString kinds = "SELECT LIST(\"Abscheider\", ',') FROM (SELECT \"Abscheider\" FROM \"tblanl_vk\" "
                          "WHERE \"AnlID\" = ? AND \"VKNummer\" <= 4 ORDER BY \"VKNummer\")";
    EXPECT_EQ(copyValue(kinds, copy), "0,1,2,3");
}

TEST_F(PlantTransferRoundTripTest, APlantLackingRowsComesBackLackingThem) {
    const int anl = plantWithPermit("RT-ZEILEN");
    change(*homeAdmin, "DELETE FROM \"tblanl_pufbehaelter\" WHERE \"AnlID\" = ?", {anl});
    change(*homeAdmin, "DELETE FROM \"tblanl_einleitung\" WHERE \"AnlID\" = ?", {anl});
    change(*homeAdmin, "DELETE FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 5", {anl});
    const int copy = roundTrip(anl, "RT-ZEILEN", "Zeilen");
    EXPECT_EQ(copyValue("SELECT COUNT(*) FROM \"tblanl_pufbehaelter\" WHERE \"AnlID\" = ?", copy), "0");
    EXPECT_EQ(copyValue("SELECT COUNT(*) FROM \"tblanl_einleitung\" WHERE \"AnlID\" = ?", copy), "0");
    EXPECT_EQ(copyValue("SELECT LIST(\"VKNummer\", ',') FROM (SELECT \"VKNummer\" FROM \"tblanl_vk\" WHERE "
                        "\"AnlID\" = ? ORDER BY \"VKNummer\")",
                        copy),
              "1,2,3,4,6,7,8,9,10,11,12");
}

TEST_F(PlantTransferRoundTripTest, TextsComeBackWithEveryCharacterTheControlCharacterAsABlank) {
    const int anl = plantWithPermit("RT-TEXTE");
    // Windows-1252 holds the typographic quotes, the half and the oe ligature;
    // ISO-8859-15 holds only the ligature, the others travel as references.
    const QString contact = QString::fromUtf8("„Müller“ – ½ Œuvre € ‰ x\vy 'a´b' <c> & d\r\ne\tf");
    change(*homeAdmin, "UPDATE \"tblanl\" SET \"Ansprechpartner\" = ?, \"Ort\" = ? WHERE \"AnlID\" = ?",
           {contact,
            QString::fromUtf8("Weiß\x01"
                              "bach"),
            anl});
    const QByteArray exported = exportPlant(*home, anl, "Texte");
    EXPECT_TRUE(
        exported.contains("<Ansprechpartner>&#8222;M\xFCller&#8220; &#8211; &#189; \xBCuvre \xA4 &#8240; x y "
                          "&#39;a&#39;b&#39; &#60;c&#62; &#38; d&#13;&#10;e\tf</Ansprechpartner>"))
        << exported.mid(exported.indexOf("<Ansprechpartner>"), 200).toStdString();
    const QString endMessage = services->messageBoxes.back().text;
    EXPECT_TRUE(endMessage.endsWith("\n\n2 Steuerzeichen in den Texten wurden durch Leerzeichen ersetzt."))
        << endMessage.toStdString();

    const int copy = importElsewhere(dir.filePath("Texte.xml.zip"), "RT-TEXTE");
    ASSERT_GT(copy, 0);
    EXPECT_EQ(copyValue("SELECT \"Ansprechpartner\" FROM \"tblanl\" WHERE \"AnlID\" = ?", copy).toStdString(),
              QString::fromUtf8("„Müller“ – ½ Œuvre € ‰ x y 'a'b' <c> & d\r\ne\tf").toStdString());
    EXPECT_EQ(copyValue("SELECT \"Ort\" FROM \"tblanl\" WHERE \"AnlID\" = ?", copy), "Weiß bach");
    // Exported again, the copy gives the same records.
    EXPECT_EQ(recordsOf(exportPlant(*elsewhere, copy, "Texte-kopie")).toStdString(),
              recordsOf(exported).toStdString());
}

TEST_F(PlantTransferRoundTripTest, ANullInAColumnWithADefaultIsExportedAndImported) {
    const int anl = plantWithPermit("RT-NULL");
    change(*homeAdmin,
           "UPDATE \"tblanl_vk\" SET \"Abscheider\" = NULL, \"IstAktiv\" = NULL WHERE \"AnlID\" = ?", {anl});
    change(*homeAdmin, "UPDATE \"tblanl_erlaubnis\" SET \"Wartungshaeufigkeit\" = NULL WHERE \"AnlID\" = ?",
           {anl});
    const QByteArray exported = exportPlant(*home, anl, "Null");
    EXPECT_FALSE(exported.contains("<Abscheider>"));
    const int copy = importElsewhere(dir.filePath("Null.xml.zip"), "RT-NULL");
    ASSERT_GT(copy, 0);
    // The absent values leave the columns to their defaults.
    EXPECT_EQ(copyValue("SELECT MIN(\"Abscheider\") || '/' || MAX(\"Abscheider\") FROM \"tblanl_vk\" WHERE "
                        "\"AnlID\" = ?",
                        copy),
              "0/0");
}

TEST_F(PlantTransferRoundTripTest, TheUsersPlainFileOfTheNameStaysUntouched) {
    const int anl = plantWithPermit("RT-DATEI");
    const QString plain = dir.filePath("Anlagen.xml");
    {
        QFile mine(plain);
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("meine eigene Liste");
    }
    // The second export finds the first one's archive and asks before replacing it.
    for (const QString typed : {"Anlagen", "Anlagen.xml"}) {
        const QByteArray list = exportPlant(*home, anl, typed, typed == "Anlagen.xml");
        EXPECT_TRUE(list.contains("<ErlaubnisNr>RT-DATEI</ErlaubnisNr>")) << typed.toStdString();
        QFile mine(plain);
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), "meine eigene Liste") << typed.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"Anlagen.xml", "Anlagen.xml.zip"}));
}

} // namespace
