#include "exchange/export/uExport.h"
#include "exchange/export/ExportProgress.h"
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
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && ++depth == 2)
            names << reader.name().toString();
        else if (reader.isEndElement())
            --depth;
    }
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
            if (++setsDone == 2)
                exporter.Cancelled = true;
        };
        exporter.OnDone = [&] { done = true; };
        if (onThread) {
            exporter.Start();
            ASSERT_TRUE(exporter.WaitFor(10000));
        } else {
            exporter.WriteTransferFile();
        }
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
    const QByteArray plain = readAll(exporter.FileName);
    // An older archive of that name with another entry.
    QFile::copy(exporter.FileName, dir.filePath("other.xml"));
    ASSERT_TRUE(
        k4::zip::writeSingleEntryArchive(exporter.FileName + ".zip", "Alt.xml", dir.filePath("other.xml")));

    ASSERT_TRUE(exporter.ZipTransferFile());
    EXPECT_FALSE(QFile::exists(exporter.FileName));
    k4::zip::ZipReader reader(exporter.FileName + ".zip");
    const auto entries = reader.entries();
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
    services->messageBoxAnswers.push_back(0x00000400);
    EXPECT_FALSE(exporter.ZipTransferFile());
    EXPECT_TRUE(QFile::exists(exporter.FileName));
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.startsWith("Die Exportdatei konnte nicht gepackt werden."));
    EXPECT_TRUE(services->messageBoxes[0].text.contains(exporter.FileName));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Liste.xml"})); // nothing beside it
}

TEST_F(TExportTest, TheSaveDialogAsksForTheArchiveAndATypedEndIsTakenAsTheNamesEnd) {
    const struct {
        const char* typed;
        const char* archive;
    } cases[] = {
        {"Anlagen", "Anlagen.xml.zip"},
        {"Anlagen.xml", "Anlagen.xml.zip"},
        {"Anlagen.xml.zip", "Anlagen.xml.zip"},
        {"Anlagen.XML", "Anlagen.XML.zip"},
        {"Anlagen.Xml.Zip", "Anlagen.Xml.Zip"},
        {"Anlagen.zip", "Anlagen.zip.xml.zip"},
        {"Anlagen 2024.txt", "Anlagen 2024.txt.xml.zip"},
    };
    for (const auto& c : cases) {
        TExport exporter;
        services->fileAnswers = {dir.filePath(c.typed)};
        EXPECT_EQ(exporter.ChooseFile(), 0) << c.typed;
        EXPECT_EQ(exporter.ArchiveName, dir.filePath(c.archive)) << c.typed;
        EXPECT_EQ(exporter.ArchiveFileName(), dir.filePath(c.archive)) << c.typed;
        EXPECT_TRUE(exporter.FileName.isEmpty()) << "the plain list's name is the caller's";
    }
    TExport exporter;
    services->fileAnswers = {QString()};
    EXPECT_EQ(exporter.ChooseFile(), -1);
    ASSERT_FALSE(services->fileDialogs.empty());
    EXPECT_EQ(services->fileDialogs[0].folder, "Ravek_TransferListe.xml.zip");
    EXPECT_EQ(services->fileDialogs[0].filter, "Klarion / Ravek 4.x Importdatei für Anlagen (*.xml.zip)");
    EXPECT_FALSE(services->fileDialogs[0].confirmOverwrite) << "asked for the archive's name instead";
    EXPECT_TRUE(services->messageBoxes.empty()) << "no file existed";
}

TEST_F(TExportTest, AnExistingArchiveIsReplacedOnlyWhenTheUserAgrees) {
    const QString archive = dir.filePath("Anlagen.xml.zip");
    {
        QFile older(archive);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    // "Nein" shows the dialog again with the archive's name; "Ja" takes it.
    TExport exporter;
    services->fileAnswers = {dir.filePath("Anlagen"), dir.filePath("Anlagen.xml")};
    services->messageBoxAnswers = {0x00010000 /* No */, 0x00004000 /* Yes */};
    EXPECT_EQ(exporter.ChooseFile(), 0);
    EXPECT_EQ(exporter.ArchiveName, archive);
    ASSERT_EQ(services->messageBoxes.size(), 2u);
    EXPECT_EQ(services->messageBoxes[0].text, "Die Datei \"" + QDir::toNativeSeparators(archive) +
                                                  "\" ist bereits vorhanden.\nSoll sie ersetzt werden?");
    ASSERT_EQ(services->fileDialogs.size(), 2u);
    EXPECT_EQ(services->fileDialogs[1].folder, archive);
    EXPECT_EQ(readAll(archive), "older") << "nothing is written while choosing";

    // "Nein" and then a cancelled dialog: no name.
    TExport declined;
    services->fileAnswers = {archive, QString()};
    services->messageBoxAnswers = {0x00010000};
    EXPECT_EQ(declined.ChooseFile(), -1);
    EXPECT_TRUE(declined.ArchiveName.isEmpty());
}

TEST_F(TExportTest, ACancelAfterTheLastRecordLeavesTheListComplete) {
    TExport exporter;
    fill(exporter, 3);
    int setsDone = 0;
    exporter.OnSetDone = [&] {
        if (++setsDone == 3)
            exporter.Cancelled = true;
    };
    exporter.Start();
    ASSERT_TRUE(exporter.WaitFor(10000));
    EXPECT_EQ(exporter.WrittenCount(), 3);
    EXPECT_EQ(exporter.SkippedCount(), 0);
    EXPECT_EQ(recordNames(readAll(exporter.FileName)), QStringList({"Satz1", "Satz2", "Satz3"}));
}

TEST_F(TExportTest, EachRecordIsHandedOverAsWrittenOnTheWritersThread) {
    for (const bool onThread : {false, true}) {
        TExport exporter;
        fill(exporter, 2);
        std::vector<std::pair<int, QByteArray>> handed;
        bool onWriter = true;
        exporter.RecordWritten = [&](int index, const QByteArray& bytes) {
            onWriter = onWriter && (QThread::currentThread() != qApp->thread()) == onThread;
            handed.emplace_back(index, bytes);
        };
        if (onThread) {
            exporter.Start();
            ASSERT_TRUE(exporter.WaitFor(10000));
        } else {
            exporter.WriteTransferFile();
        }
        EXPECT_TRUE(onWriter) << onThread;
        ASSERT_EQ(handed.size(), 2u);
        EXPECT_EQ(handed[0], std::make_pair(0, QByteArray("<Satz1><Nr>1</Nr></Satz1>")));
        EXPECT_EQ(handed[1], std::make_pair(1, QByteArray("<Satz2><Nr>2</Nr></Satz2>")));
    }
}

} // namespace

namespace {

// "Abbrechen" pressed while the last record was written leaves nothing
// unwritten: the export counts as written; a cancel before it does not.
TEST_F(TExportTest, TheProgressRunCountsACancelAfterTheLastRecordAsWritten) {
    for (const int cancelAt : {1, 0}) {
        TExport exporter;
        fill(exporter, 2);
        exporter.RecordWritten = [&](int index, const QByteArray&) {
            if (index == cancelAt)
                exporter.Cancelled = true;
        };
        const ExportRun run = RunWithProgress(exporter, QStringLiteral("Die Anlagen werden exportiert …"));
        EXPECT_EQ(run.outcome, cancelAt == 1 ? ExportRun::Outcome::Written : ExportRun::Outcome::Cancelled)
            << cancelAt;
        EXPECT_EQ(exporter.WrittenCount(), cancelAt + 1);
    }
}

} // namespace
