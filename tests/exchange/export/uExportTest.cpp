/*
 * Takes TExport through writing, cancelling, pausing, failing and zipping a list file in a
 * temporary folder, with message boxes and file dialogs answered by scripted services. fill() sets
 * the file name, the database and the record roots; after that the list is written either by
 * WriteTransferFile() on the calling thread or by Start() and WaitFor() on a worker. The callbacks
 * that check their thread expect the application's own, also when a worker writes. Zipping works
 * on the plain file an earlier write left behind.
 */
#include "exchange/export/uExport.h"
#include "exchange/transfer/uDatabase.h"

#include "core/uConfig.h"
#include "platform/text/Codec.h"
#include "platform/zip/ZipArchive.h"
#include "support/ScriptedServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace k4::exchange;

namespace {

// A file that cannot be opened reads as empty, which then fails the caller's comparison with the
// expected content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names of the list's records, or an error text when the document is not
// well-formed.
QStringList recordNames(const QByteArray& document) {
    QStringList names;
    QXmlStreamReader reader(document);
    int depth = 0;
    // The list element raises depth to 1, a record to 2 and its Nr to 3, so names are taken at
    // depth 2 alone. A start element at another depth falls through to the end-element test and
    // changes nothing more.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && ++depth == 2)
            names << reader.name().toString();
        else if (reader.isEndElement())
            --depth;
    }
    // The error replaces the names collected so far, so a broken document cannot pass for a
    // shorter list, and the failed comparison prints the reason.
    if (reader.hasError())
        return {QStringLiteral("not well-formed: ") + reader.errorString()};
    return names;
}

// A record root that needs no database: a container with a static text.
std::unique_ptr<TExportSet> record(int number) {
    auto root = std::make_unique<TExportSet>();
    root->ElementName = QStringLiteral("Satz%1").arg(number);
    root->StaticXml = QStringLiteral("<Nr>%1</Nr>").arg(number);
    return root;
}

class TExportTest : public ::testing::Test {
protected:
    // Records are numbered from 1, which gives Satz1, Satz2 and so on; with 0 records the exporter
    // gets its file and database but an empty list.
    void fill(TExport& exporter, int records) {
        exporter.FileName = dir.filePath("Liste.xml");
        exporter.Database = &unconnected;
        for (int i = 1; i <= records; ++i)
            exporter.AddSet(record(i));
    }

    QTemporaryDir dir;
    TDatabase unconnected; // containers read nothing
    k4::test::ScopedScriptedServices services;
};

TEST_F(TExportTest, CancellingAfterTheSecondOfFiveRootsClosesAWellFormedListOfTwo) {
    for (const bool onThread : {false, true}) {
        TExport exporter;
        fill(exporter, 5);
        int setsDone = 0;
        bool done = false;
        exporter.OnSetDone = [&] {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            // Exactly two sets are expected from the worker as well, so the writer must not begin
            // the third before this callback has returned and the flag is seen.
            if (++setsDone == 2)
                exporter.Cancelled = true;
        };
        exporter.OnDone = [&] { done = true; };
        if (onThread) {
            exporter.Start();
            // Nothing else here runs an event loop, so WaitFor itself has to let the callbacks
            // through to the main thread while it waits.
            ASSERT_TRUE(exporter.WaitFor(10000));
        } else {
            exporter.WriteTransferFile();
        }
        // A cancelled export still counts as done: OnDone comes, and the list gets its closing
        // tag.
        EXPECT_TRUE(done) << onThread;
        EXPECT_EQ(setsDone, 2);
        EXPECT_TRUE(exporter.Sets.empty()); // the three left are freed too
        EXPECT_EQ(recordNames(readAll(exporter.FileName)), QStringList({"Satz1", "Satz2"})) << onThread;
    }
}

TEST_F(TExportTest, TheMainProgramNamesItselfOnceAfterTheDeclarationTheLegacyToolNever) {
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>";
    const QByteArray comment =
        "<!-- Erstellt mit Klarion4 (Version " + k4::core::FileVersionText().toLatin1() + ") -->";
    for (const auto variant : {ExportVariant::Klarion4, ExportVariant::Transvoy}) {
        TExport exporter(variant);
        // Without records the file is just the frame, so the whole content can be compared; the
        // empty list is written as a start and an end tag, not as one self-closing tag.
        fill(exporter, 0);
        bool done = false;
        exporter.OnDone = [&] { done = true; };
        exporter.WriteTransferFile();
        EXPECT_TRUE(done);
        const QByteArray expected = declaration +
                                    (variant == ExportVariant::Klarion4 ? comment : QByteArray()) +
                                    "<TransferListe></TransferListe>";
        EXPECT_EQ(readAll(exporter.FileName).toStdString(), expected.toStdString());
    }
}

TEST_F(TExportTest, AnErrorOnTheWorkerReachesOnErrorAndNothingIsDone) {
    TExport exporter;
    fill(exporter, 1);
    auto failing = std::make_unique<TExportSet>();
    failing->ElementName = "Kaputt";
    // A node with a SelectSql has to read the database, unlike the static containers before and
    // after it, so the failure falls on the second of three sets.
    failing->SelectSql = "SELECT 1 FROM RDB$DATABASE"; // the wrapper is not connected
    exporter.AddSet(std::move(failing));
    exporter.AddSet(record(3));
    bool done = false;
    QString error;
    exporter.OnDone = [&] { done = true; };
    exporter.OnError = [&](const QString& message) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        error = message;
    };
    exporter.Start();
    ASSERT_TRUE(exporter.WaitFor(10000));
    EXPECT_FALSE(done);
    EXPECT_FALSE(error.isEmpty());
    // What was written so far stays, unfinished.
    EXPECT_TRUE(readAll(exporter.FileName).endsWith("<Satz1><Nr>1</Nr></Satz1>"));
}

TEST_F(TExportTest, APauseFromOnSetDoneHoldsTheWriterUntilResumed) {
    TExport exporter;
    fill(exporter, 3);
    int setsDone = 0;
    exporter.OnSetDone = [&] {
        if (++setsDone == 1)
            exporter.Pause();
    };
    exporter.Start();
    // A timeout is the expected result: the writer is held after the first set, and the count
    // staying at 1 shows that it did not run on. After Resume the same export finishes the other
    // two sets.
    EXPECT_FALSE(exporter.WaitFor(200));
    EXPECT_EQ(setsDone, 1);
    exporter.Resume();
    ASSERT_TRUE(exporter.WaitFor(10000));
    EXPECT_EQ(setsDone, 3);
}

TEST_F(TExportTest, TheArchiveHoldsOneDeflatedEntryAndReplacesTheOlderOne) {
    TExport exporter;
    fill(exporter, 2);
    exporter.WriteTransferFile();
    // The bytes are read now because a successful ZipTransferFile removes the plain file.
    const QByteArray plain = readAll(exporter.FileName);
    // An older archive of that name with another entry.
    QFile::copy(exporter.FileName, dir.filePath("other.xml"));
    ASSERT_TRUE(
        k4::zip::writeSingleEntryArchive(exporter.FileName + ".zip", "Alt.xml", dir.filePath("other.xml")));

    ASSERT_TRUE(exporter.ZipTransferFile());
    EXPECT_FALSE(QFile::exists(exporter.FileName));
    k4::zip::ZipReader reader(exporter.FileName + ".zip");
    const auto entries = reader.entries();
    // One entry means the older archive was replaced; had the new entry been added to it, Alt.xml
    // would be here too. The assertion also guards the index below.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Ravek_TransferListe.xml");
    EXPECT_TRUE(entries[0].deflated);
    EXPECT_EQ(reader.read("Ravek_TransferListe.xml").value_or(QByteArray()), plain);
    EXPECT_TRUE(services->messageBoxes.empty());
}

TEST_F(TExportTest, AFailedZipKeepsThePlainFileAndSaysSo) {
    TExport exporter;
    fill(exporter, 1);
    exporter.WriteTransferFile();
    ASSERT_TRUE(QDir(dir.path()).mkdir("Liste.xml.zip")); // the archive's name is taken by a folder
    // The answer has to be queued before the call, since the message box comes up inside
    // ZipTransferFile.
    services->messageBoxAnswers.push_back(0x00000400);
    EXPECT_FALSE(exporter.ZipTransferFile());
    EXPECT_TRUE(QFile::exists(exporter.FileName));
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.startsWith("Die Exportdatei konnte nicht gepackt werden."));
    EXPECT_TRUE(services->messageBoxes[0].text.contains(exporter.FileName));
    // The blocking folder is not listed among files, so a half-written archive left behind would
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Liste.xml"})); // nothing beside it
}

TEST_F(TExportTest, TheSaveDialogsNameGetsXmlAppendedInEveryCase) {
    TExport exporter;
    // The answers are used in order. Anlagen becomes Anlagen.xml, and Anlagen.xml becomes
    // Anlagen.xml.xml, because the ending is added without looking for one already there; the
    // third call reports -1.
    services->fileAnswers = {dir.filePath("Anlagen"), dir.filePath("Anlagen.xml"), QString()};
    EXPECT_EQ(exporter.ChooseFile(), 0);
    EXPECT_EQ(exporter.FileName, dir.filePath("Anlagen.xml"));
    EXPECT_EQ(exporter.ChooseFile(), 0);
    EXPECT_EQ(exporter.FileName, dir.filePath("Anlagen.xml.xml"));
    EXPECT_EQ(exporter.ChooseFile(), -1);
    ASSERT_EQ(services->fileDialogs.size(), 3u);
    EXPECT_EQ(services->fileDialogs[0].folder, "Ravek_TransferListe");
    EXPECT_EQ(services->fileDialogs[0].filter, "Klarion / Ravek 4.x Importdatei für Anlagen (*.xml)");
}

} // namespace
