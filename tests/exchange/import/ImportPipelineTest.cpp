/*
 * Imports transfer lists made from the demo database's own maintenance record and compares what
 * RunImport reports with what the database then holds. For each case three copies of the record
 * get their own permit numbers, the middle copy or the whole list is spoilt, and the result is
 * zipped and imported. The cases run one after another on the same database, so permit numbers
 * must not repeat and the expected number of plants is carried along. A separate test, without a
 * database, covers MoveToArchive and its refusals.
 */
#include "exchange/import/ImportPipeline.h"

#include "exchange/search/SearchStatements.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/zip/ZipArchive.h"

#include "exchange/ImportRun.h"
#include "exchange/TransferListWriter.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace k4::exchange;
using k4::test::TestDatabase;
using k4::test::TransferRecordWriter;

namespace {

// The record with the text of the first element of that name replaced.
QByteArray withElement(QByteArray record, const QByteArray& element, const QByteArray& text) {
    // The tag is matched without attributes, and the new text goes in as raw bytes without
    // escaping. That is why a caller can pass a character reference such as &#321; and have the
    // parser resolve it.
    const QByteArray open = "<" + element + ">";
    const qsizetype at = record.indexOf(open);
    EXPECT_GE(at, 0) << element.toStdString();
    // For <ErlaubnisNr>7</ErlaubnisNr> the opening tag is 13 bytes long, so value points at the 7,
    // and the distance to the closing tag, here 1, is the length to replace.
    const qsizetype value = at + open.size();
    return record.replace(value, record.indexOf("</" + element + ">", value) - value, text);
}

// These are compared with record.Status letter for letter, so a changed wording in the pipeline
// has to be changed here too.
const QString kImported = QStringLiteral("importiert.");
const QString kDiscarded = QStringLiteral("verworfen!");
const QString kInvalid = QStringLiteral("nicht valide!");

class ImportPipelineTest : public ::testing::Test {
protected:
    ImportPipelineTest()
        : database(TestDatabase::Content::Demo) {}

    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        database.activate();
        // The schema has to be in the program folder before an import runs, as records are checked
        // against it.
        k4::test::installTransferSchema(database.programFolder());
        admin = database.connectAdmin();
        ASSERT_TRUE(import.Connect(4, database.connectString()));
    }

    QString value(const QString& sql, const k4::db::Params& params = {}) {
        return k4::test::valueOf(*admin, sql, params);
    }
    // The first maintenance as the record of a plant the database does not know.
    QByteArray maintenance(const QByteArray& permit) {
        // The lowest WrtID gives the same source record on each call; the copies differ in their
        // permit number, by which the test finds them again.
        const int wrt = value("SELECT MIN(\"WrtID\") FROM \"tblwrt\"").toInt();
        return withElement(TransferRecordWriter(*admin).maintenanceRecord(wrt), "ErlaubnisNr", permit);
    }
    // The count goes through admin, a connection apart from import, so it shows what the run
    // committed and not what it merely wrote.
    int plantsWithPermit(const QByteArray& permit) {
        return value("SELECT COUNT(*) FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = ?", {QString(permit)})
            .toInt();
    }
    // Writes the list to a plain file first, because the zip function packs from a path, then
    // stores it under the entry name used for transfer lists. Returns the path of the archive.
    QString archive(const QString& name, const QByteArray& list) {
        const QString plain = files.filePath(name + QStringLiteral(".list"));
        k4::test::writeTransferFile(plain, list);
        const QString zip = files.filePath(name + QStringLiteral(".xml.zip"));
        EXPECT_TRUE(k4::zip::writeSingleEntryArchive(zip, QStringLiteral("Ravek_TransferListe.xml"), plain));
        return zip;
    }
    // The search of every plant with its latest maintenance still reads every row.
    int plantsFound() {
        const SearchStatement search = anlagenStatement({});
        k4::db::Transaction transaction(*admin);
        return k4::db::select(transaction, search.sql, search.params).rowCount();
    }

    // Declared first and so destroyed last, after the connections admin and import have gone.
    TestDatabase database;
    QTemporaryDir files;
    std::unique_ptr<k4::db::Connection> admin;
    TDatabase import;
};

} // namespace

// Each file holds a good record, one the case spoils (or the damage) and
// another good one; the run says what became of every record and of the file.
TEST_F(ImportPipelineTest, EveryRecordAndTheRunSayWhatBecameOfThem) {
    // One way to spoil a file and what must come of it. An empty reasonHas leaves the reason
    // unchecked, while an empty problemHas demands that no problem is reported at all.
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray& spoilt)> spoil; // the middle record
        std::function<QByteArray(QByteArray list)> damage;         // the whole list
        ImportLimits limits;
        QStringList statuses; // of the records found, in order
        QString reasonHas;    // in the middle record's reason
        QString problemHas;   // in the file's, the split's or the build's problem
        std::function<void(QByteArray& archive)> spoilArchive = {};
    };
    const auto same = [](const QByteArray& record) { return record; };
    const auto whole = [](QByteArray list) { return list; };
    // 20 * 1024 is 20480 bytes, which the unpacked list of three records exceeds; the other limits
    // keep their defaults.
    ImportLimits small;
    small.EntryBytes = 20 * 1024;
    // Text that packs no better than plain text does, so the archive's own bounds let it through.
    QByteArray longText(9 * 1024 * 1024, 'x');
    // bounded(26) gives 0 to 25, hence the letters a to z. A run of 9 MiB of the same letter would
    // pack to almost nothing; the letters themselves do not matter, so no seed is kept.
    for (char& c : longText)
        c = static_cast<char>('a' + QRandomGenerator::global()->bounded(26));
    const Case cases[] = {
        {"broken after record 2",
         same,
         [](QByteArray list) {
             // The inner search finds the first closing tag, and starting one byte after it makes
             // the outer search find the second.
             const qsizetype second =
                 list.indexOf("</TransferSatz_Wartung>", list.indexOf("</TransferSatz_Wartung>") + 1);
             // sizeof counts the terminating zero of the literal, hence the -1: the tag has 23
             // characters, sizeof gives 24. The stray end tag so lands directly behind the second
             // record, which leaves two complete records ahead of the damage and a third that is
             // not reached.
             return list.insert(second + qsizetype(sizeof "</TransferSatz_Wartung>") - 1, "</Falsch>");
         },
         {},
         {kImported, kImported},
         {},
         "nicht wohlgeformt"},
        {"processing instruction after record 2",
         same,
         [](QByteArray list) {
             const qsizetype second =
                 list.indexOf("</TransferSatz_Wartung>", list.indexOf("</TransferSatz_Wartung>") + 1);
             // A processing instruction is well-formed XML, so this case differs from the one
             // above: the parser could read on, yet the list is refused from here. The two records
             // before it stay imported.
             return list.insert(second + qsizetype(sizeof "</TransferSatz_Wartung>") - 1,
                                "<?klarion weiter?>");
         },
         {},
         {kImported, kImported},
         {},
         "Verarbeitungsanweisung"},
        {"no calendar date",
         [](const QByteArray& r) { return withElement(r, "Wartungstermin", "31.02.2023"); },
         whole,
         {},
         {kImported, kDiscarded, kImported},
         "Wartungstermin",
         {}},
        {"quarter 0",
         [](QByteArray r) {
             // The demo rows leave the term out; it stands before "sofort" in the record.
             if (!r.contains("<FaekalSchlAbfErf_TermQuartal>"))
                 r.replace(r.indexOf("<FaekalSchlAbfErf_sofort>"), 0,
                           "<FaekalSchlAbfErf_TermQuartal>1</FaekalSchlAbfErf_TermQuartal>"
                           "<FaekalSchlAbfErf_TermJahr>2024</FaekalSchlAbfErf_TermJahr>");
             // Termin becomes 1 and sofort 0 first; the quarter set to 0 afterwards is the fault
             // under test. withElement needs an element to replace, which is why a missing quarter
             // is inserted above.
             r = withElement(withElement(r, "FaekalSchlAbfErf_Termin", "1"), "FaekalSchlAbfErf_sofort", "0");
             return withElement(r, "FaekalSchlAbfErf_TermQuartal", "0");
         },
         whole,
         {},
         {kImported, kDiscarded, kImported},
         "FaekalSchlAbfErf_TermQuartal",
         {}},
        {"number out of range in a check",
         [](const QByteArray& r) { return withElement(r, "Wartungshaeufigkeit", "99999999999"); },
         whole,
         {},
         {kImported, kDiscarded, kImported},
         {},
         {}},
        {"character outside Windows-1252",
         [](const QByteArray& r) { return withElement(r, "Wartungsbeauftragter", "&#321;ukasz"); },
         whole,
         {},
         {kImported, kDiscarded, kImported},
         "Wartungsbeauftragter",
         {}},
        {"an element the schema does not know",
         [](const QByteArray& r) {
             // The copy is needed because replace changes its object in place and r is const. The
             // unknown element fails the schema check and gives "nicht valide!", whereas the
             // faulty values above pass it and give "verworfen!".
             return QByteArray(r).replace("<Version>4.06</Version>",
                                          "<Version>4.06</Version><Unbekannt>1</Unbekannt>");
         },
         whole,
         {},
         {kImported, kInvalid, kImported},
         "Schema",
         {}},
        {"element text over the cap",
         [&](const QByteArray& r) { return withElement(r, "Wartungsbeauftragter", longText); },
         whole,
         {},
         {kImported, kInvalid, kImported},
         "Wartungsbeauftragter",
         {}},
        {"entry over the size cap", same, whole, small, {}, {}, "größer als erlaubt"},
        // Every byte unpacks; only the checksum at the end tells the damage.
        {"checksum wrong",
         same,
         whole,
         {},
         {},
         {},
         "keine lesbare Transferliste",
         [](QByteArray& archive) {
             // A zip file states the checksum twice, in the local header (PK 03 04, offset 14) and
             // in the central directory (PK 01 02, offset 16). Both get the same change, so the
             // fault does not come down to one copy contradicting the other.
             for (const QByteArray& signature : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
                 const qsizetype crc = archive.indexOf(signature) + (signature[2] == 3 ? 14 : 16);
                 archive[crc] = static_cast<char>(archive[crc] ^ 0x5A);
             }
         }},
    };
    // Taken before the first case; expectedPlants grows from here by one for each record reported
    // as imported.
    const int plantsBefore = plantsFound();
    int expectedPlants = plantsBefore;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // The third case, for example, uses PIPE-3-A, PIPE-3-B and PIPE-3-C. Rows of earlier cases
        // stay in the database, so a repeated number would spoil the counts below.
        const QByteArray first = "PIPE-" + QByteArray::number(n) + "-A";
        const QByteArray middle = "PIPE-" + QByteArray::number(n) + "-B";
        const QByteArray last = "PIPE-" + QByteArray::number(n) + "-C";
        // The middle record is spoilt before the list is put together, the list as a whole
        // afterwards.
        const QByteArray list = c.damage(
            k4::test::transferList({maintenance(first), c.spoil(maintenance(middle)), maintenance(last)}));
        const QString file = archive(QStringLiteral("Fall%1").arg(n), list);
        if (c.spoilArchive) {
            QFile zip(file);
            ASSERT_TRUE(zip.open(QIODevice::ReadWrite));
            QByteArray bytes = zip.readAll();
            c.spoilArchive(bytes);
            // readAll leaves the position at the end, so it has to go back to 0. The changed bytes
            // have the old length and overwrite the file exactly; the QFile closes with this
            // block, before the import opens the archive.
            ASSERT_TRUE(zip.seek(0));
            ASSERT_EQ(zip.write(bytes), bytes.size());
        }
        const ImportRunOutcome run = RunImport(import, file, true, c.limits);

        QStringList statuses;
        for (const ImportPipelineRecord& record : run.Records)
            statuses << record.Status;
        EXPECT_EQ(statuses, c.statuses);
        if (!c.reasonHas.isEmpty()) {
            ASSERT_EQ(run.Records.size(), 3u);
            EXPECT_TRUE(run.Records[1].Reason.contains(c.reasonHas)) << run.Records[1].Reason.toStdString();
        }
        // The stages report in separate fields; joined, they can be checked without saying which
        // one found the fault.
        const QString problem = run.FileProblem + run.SplitProblem + run.BuildProblem;
        if (c.problemHas.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(c.problemHas)) << problem.toStdString();

        // Row by row: what the run reports is what the database holds.
        const QByteArray permits[] = {first, middle, last};
        // With the statuses imported, discarded, imported the permits must be found 1, 0 and 1
        // times, and two plants are added. Where the run lists fewer records, as in the broken
        // file with two, the missing ones must not be in the database either.
        for (std::size_t i = 0; i < 3; ++i) {
            const bool imported = i < run.Records.size() && run.Records[i].Status == kImported;
            EXPECT_EQ(plantsWithPermit(permits[i]), imported ? 1 : 0) << permits[i].toStdString();
            expectedPlants += imported ? 1 : 0;
        }
        // A run without a single imported record must not report a commit.
        EXPECT_EQ(run.Committed, run.Imported > 0);
        EXPECT_EQ(plantsFound(), expectedPlants);
    }
    // Guards against a loop that agrees with itself while importing nothing; with the statuses
    // listed above, eight cases add two plants each, 16 in all.
    EXPECT_GT(expectedPlants, plantsBefore);
}

TEST(ArchiveMove, NeverReplacesAnArchivedFileAndKeepsBoth) {
    const k4::test::ScopedScriptedServices services;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("ablage"));
    const QString folder = dir.filePath("ablage");
    // Writes to the same path each time, which works as a fresh file because the move before it
    // took the old one away.
    const auto file = [&](const QByteArray& content) {
        const QString path = dir.filePath("Ravek_TransferListe.xml.zip");
        k4::test::writeTransferFile(path, content);
        return path;
    };
    const ArchiveMoveResult first = MoveToArchive(file("erste"), folder);
    const ArchiveMoveResult second = MoveToArchive(file("zweite"), folder);
    const ArchiveMoveResult third = MoveToArchive(file("dritte"), folder);
    for (const ArchiveMoveResult* moved : {&first, &second, &third})
        EXPECT_EQ(moved->Result, ArchiveMove::Moved);
    // The first file keeps its name. The later ones get something inserted between the base name
    // and .xml.zip, and it has to differ even for moves in quick succession.
    EXPECT_EQ(QFileInfo(first.Target).fileName(), "Ravek_TransferListe.xml.zip");
    EXPECT_TRUE(QFileInfo(second.Target).fileName().startsWith("Ravek_TransferListe_"));
    EXPECT_TRUE(QFileInfo(second.Target).fileName().endsWith(".xml.zip"));
    EXPECT_NE(second.Target, third.Target);
    EXPECT_EQ(k4::test::readFile(first.Target), "erste");
    EXPECT_EQ(k4::test::readFile(second.Target), "zweite");
    EXPECT_EQ(k4::test::readFile(third.Target), "dritte");
    EXPECT_FALSE(QFile::exists(dir.filePath("Ravek_TransferListe.xml.zip")));
    // Hidden files are counted too, so a temporary copy left in the folder would make more than
    // three.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no copy left beside";

    // Three refusals, each with its own result: no folder given, a folder that does not exist, and
    // the folder the file already lies in. The source file is still in its place after the last
    // one.
    EXPECT_EQ(MoveToArchive(file("x"), QString()).Result, ArchiveMove::NoFolderSet);
    EXPECT_EQ(MoveToArchive(file("x"), dir.filePath("fehlt")).Result, ArchiveMove::FolderMissing);
    EXPECT_EQ(MoveToArchive(file("x"), dir.path()).Result, ArchiveMove::SameFolder);
    EXPECT_TRUE(QFile::exists(dir.filePath("Ravek_TransferListe.xml.zip")));
}
