/*
 * Runs the record splitter TImportSAX against lists built in memory and checks what it reports and
 * what it leaves on disk. A test assembles XML bytes with record() and list(); the fixture's
 * split() writes them to a temporary folder, starts the splitter's worker and waits in an event
 * loop. Found records, the error text and the thread check gather in fixture members, which the
 * test then compares with the files in the split folder. split() does not reset these members, so
 * a test that splits more than once clears the ones it compares again.
 */
#include "exchange/import/uImportSAX.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/TransferSchema.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/thread/Worker.h"
#include "platform/xml/XPathDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "exchange/TransferListWriter.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace k4::exchange;

namespace {

// Serves as input and as expected output: a split file has to begin with exactly these bytes. The
// encoding also decides which characters fit in one byte.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>";

// Puts one record together without escaping anything, so callers pass ready XML. For example X
// with version 4.06 gives <X><Version>4.06</Version><G><N>1</N></G></X>.
QByteArray record(const QByteArray& name, const QByteArray& version,
                  const QByteArray& body = "<G><N>1</N></G>") {
    // Tests for null, not for empty: a null version leaves the element out, while an empty
    // non-null one would still write an empty Version element.
    const QByteArray versionElement = version.isNull() ? QByteArray() : "<Version>" + version + "</Version>";
    return "<" + name + ">" + versionElement + body + "</" + name + ">";
}

// No whitespace goes between the records, so the bytes of a split file can be compared with the
// bytes put in.
QByteArray list(const QList<QByteArray>& records) {
    return kDeclaration + "<TransferListe>" + records.join() + "</TransferListe>";
}

// A file that cannot be opened gives empty bytes, so a missing split file shows up as a failed
// comparison.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own instance and with it a fresh temporary folder, which is removed with its
// contents when the test ends.
class ImportSAXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkdir("split"));
        splitFolder = dir.filePath("split");
    }

    // Splits the list on the worker and waits in an event loop until its end
    // handler ran; found records are collected from inside the callback.
    void split(const QByteArray& listBytes, std::function<void(TImportSAX&)> onFound = {},
               std::function<void(TImportSAX&)> configure = {}) {
        const QString listFile = dir.filePath("Ravek_TransferListe.xml");
        QFile file(listFile);
        // A fatal assertion inside this helper leaves only split(), not the test that called it;
        // the test goes on with whatever found and error hold.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(listBytes);
        // Closing flushes the buffered bytes, so the splitter reads the complete list.
        file.close();

        TImportSAX splitter;
        // The last value of a type comes back as MustValidate in its records: true for
        // TransferSatz_Anlage, false for TransferSatz_Wartung.
        splitter.AddSupportedType({"TransferSatz_Anlage", "4.06", true});
        splitter.AddSupportedType({"TransferSatz_Wartung", "4.06", false});
        splitter.ListFile = listFile;
        splitter.SplitFolder = splitFolder;
        // The record is stored before onFound runs, so it counts even when onFound throws or
        // pauses the splitter.
        splitter.SetFoundCallback([&] {
            found << splitter.CurrentRecord();
            // Once a callback has run on another thread the flag stays false, whatever later
            // callbacks do.
            callbacksOnMainThread = callbacksOnMainThread && QThread::currentThread() == qApp->thread();
            if (onFound)
                onFound(splitter);
        });
        // Comes after the defaults and before Start(), so a test can replace ListFile or set
        // UnpackList for this run.
        if (configure)
            configure(splitter);
        QEventLoop loop;
        splitter.Thread().onError = [&](std::exception_ptr e) { error = k4::thread::describe(e); };
        // A quit() called before exec() has begun would be lost. The zero timer delivers it from
        // inside the loop, however early the worker finishes.
        splitter.Thread().onFinished = [&] { QTimer::singleShot(0, &loop, &QEventLoop::quit); };
        // Upper limit for a splitter that hangs: after a minute the loop ends anyway. Its context
        // object is the loop, so a timer still pending dies with it.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        splitter.Start();
        loop.exec();
        // The handlers hold references to the splitter, the loop and the callbacks, all local
        // here, so the thread has to be over before they go out of scope.
        ASSERT_TRUE(splitter.Thread().wait(5000));
    }

    // Sorting by name gives a fixed order for comparisons. It is case-sensitive, which puts
    // notes.txt behind the TransferSatz files.
    QStringList splitFiles() const { return QDir(splitFolder).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QString splitFolder;
    QList<TImportSetRecord> found;
    // Stays true when no callback ran at all, so it means something only together with a check of
    // the number of records.
    bool callbacksOnMainThread = true;
    QString error;
};

} // namespace

TEST_F(ImportSAXTest, EachSupportedRecordGoesIntoAFileNumberedPerKind) {
    // Left over from an imagined earlier split: its name fits a supported kind, so it has to be
    // gone afterwards, while notes.txt has to survive.
    QFile stale(dir.filePath("split/TransferSatz_Wartung_7.xml"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    QFile keep(dir.filePath("split/notes.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    // Contains an empty element and a repeated group, so the byte comparison below also notices
    // <T></T> being shortened to <T/> or a group being lost.
    const QByteArray first = record("TransferSatz_Wartung", "4.06", "<G><N>1</N><T></T></G><G><N>2</N></G>");
    split(list({first, record("TransferSatz_Wartung", "4.06"), record("TransferSatz_Wartung", "4.06"),
                record("TransferSatz_Anlage", "4.06")}));

    ASSERT_EQ(found.size(), 4);
    EXPECT_TRUE(callbacksOnMainThread);
    // Numbers start at 0 for each kind, so the fourth record of the list becomes
    // TransferSatz_Anlage_0, not number 3.
    const QString w = splitFolder + "/TransferSatz_Wartung_%1.xml";
    const QString expectedFiles[] = {w.arg(0), w.arg(1), w.arg(2),
                                     splitFolder + "/TransferSatz_Anlage_0.xml"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(found[i].SplitFile, expectedFiles[i]);
        EXPECT_EQ(found[i].Version, "4.06");
        EXPECT_TRUE(found[i].Accepted);
        EXPECT_EQ(found[i].MustValidate, i == 3);
    }
    EXPECT_EQ(found[3].ElementName, "TransferSatz_Anlage");
    EXPECT_EQ(splitFiles(),
              QStringList({"TransferSatz_Anlage_0.xml", "TransferSatz_Wartung_0.xml",
                           "TransferSatz_Wartung_1.xml", "TransferSatz_Wartung_2.xml", "notes.txt"}));
    EXPECT_EQ(readAll(w.arg(0)), kDeclaration + first);
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(ImportSAXTest, VersionAndNameDecideWhetherARecordIsAccepted) {
    split(list({record("TransferSatz_Wartung", "4.05"), record("TransferSatz_Wartung", "4.06"),
                record("TransferSatz_X", "4.06"), record("TransferSatz_Wartung", QByteArray()),
                record("TransferSatz_Anlage", "4.06", ""),
                record("TransferSatz_Wartung", "4.06", "<G><Version>9</Version></G>")}));

    // A record of a known kind gets a file and uses up a number even when it is refused: 4.05
    // takes number 0, the accepted one after it number 1. An unknown kind gets neither and is
    // reported without its version, although the input has one.
    const struct {
        const char* name;
        const char* version;
        bool accepted;
        const char* file;
    } expected[] = {
        {"TransferSatz_Wartung", "4.05", false, "TransferSatz_Wartung_0.xml"},
        {"TransferSatz_Wartung", "4.06", true, "TransferSatz_Wartung_1.xml"},
        {"TransferSatz_X", "", false, ""},
        {"TransferSatz_Wartung", "", false, "TransferSatz_Wartung_2.xml"},
        {"TransferSatz_Anlage", "4.06", true, "TransferSatz_Anlage_0.xml"},   // nothing but its version
        {"TransferSatz_Wartung", "4.06", true, "TransferSatz_Wartung_3.xml"}, // the first Version counts
    };
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(found[i].ElementName, e.name) << i;
        EXPECT_EQ(found[i].Version, e.version) << i;
        EXPECT_EQ(found[i].Accepted, e.accepted) << i;
        // An empty file name in the table stands for a record that must be reported with no split
        // file.
        EXPECT_EQ(found[i].SplitFile, *e.file ? splitFolder + "/" + e.file : QString()) << i;
    }
    EXPECT_FALSE(splitFiles().join(' ').contains("TransferSatz_X"));
}

TEST_F(ImportSAXTest, TextIsEscapedAndKeepsEveryCharacter) {
    // 0xA4 is the euro sign of ISO-8859-15; the A with macron has no byte there.
    split(list({record("TransferSatz_Wartung", "4.06",
                       "<G><T>a &#38; b&#10;c&#13;&#10;&lt;d&gt; &#34;e&#39; \xA4 &#256;</T></G>")}));
    ASSERT_EQ(found.size(), 1);
    const QByteArray bytes = readAll(found[0].SplitFile);
    // Markup characters and quotes come out as numeric references, so &lt; turns into &#60;. The
    // euro sign keeps its single byte, and character 256 stays a reference because the encoding
    // cannot hold it.
    EXPECT_TRUE(bytes.contains("<T>a &#38; b&#10;c&#13;&#10;&#60;d&#62; &#34;e&#39; \xA4 &#256;</T>"))
        << bytes.constData();
    // Line breaks have to stay references: an XML parser turns a raw CR LF into a single LF, and
    // the carriage return would be lost.
    EXPECT_FALSE(bytes.contains('\n'));

    // Reads the split file back through the parser, which shows that the references stand for the
    // original characters.
    const k4::xml::XPathDocument document(found[0].SplitFile);
    EXPECT_EQ(document.stringValue("/TransferSatz_Wartung/G/T"),
              QString::fromUtf8("a & b\nc\r\n<d> \"e' € Ā"));
}

TEST_F(ImportSAXTest, ACancelDuringAPauseEndsTheSplitWithoutAPartialFile) {
    split(list({record("TransferSatz_Wartung", "4.06"), record("TransferSatz_Wartung", "4.06"),
                record("TransferSatz_Wartung", "4.06")}),
          [&](TImportSAX& splitter) {
              // Only the first record pauses the splitter; found already holds the current record
              // here, so its size is 1 at that moment.
              if (found.size() > 1)
                  return;
              // As the window does it: pause from inside the callback, then
              // cancel and resume while the splitter is held.
              splitter.Thread().pause();
              // The timer fires in the main event loop after the callback has returned. Cancel()
              // comes before resume(), as a worker released first could take up the next record
              // before it sees the cancel.
              QTimer::singleShot(100, [&splitter] {
                  splitter.Cancel();
                  splitter.Thread().resume();
              });
          });
    EXPECT_EQ(found.size(), 1);
    // The file of the record reported before the cancel stays, and none exists for the second one.
    EXPECT_EQ(splitFiles(), QStringList({"TransferSatz_Wartung_0.xml"}));

    // A list that breaks off inside a record reports what came before it.
    found.clear();
    // The second record breaks off after its first group. It must not be reported, nor may a file
    // numbered 1 remain from its beginning.
    split(kDeclaration + "<TransferListe>" + record("TransferSatz_Wartung", "4.06") +
          "<TransferSatz_Wartung><Version>4.06</Version><G><N>1</N>");
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(splitFiles(), QStringList({"TransferSatz_Wartung_0.xml"}));
}

// A list read while it is unpacked gives what the unpacked file gives, but
// only once it has proved whole: an archive that fails at its end (its
// checksum) lists no record and leaves no split file.
TEST_F(ImportSAXTest, AListReadWhileUnpackedIsReportedOnlyOnceItProvedWhole) {
    const QByteArray bytes =
        list({record("TransferSatz_Wartung", "4.06"), record("TransferSatz_Anlage", "4.05"),
              record("TransferSatz_Wartung", "4.06")});
    // The whole list goes first and leaves three split files, so the damaged round also shows that
    // files of an earlier split are gone after a failure.
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "damaged at its end");
        found.clear();
        error.clear();
        bool reportedBeforeTheEnd = false;
        // Set by the unpacking function and read in the found callback; being atomic, it allows
        // the two to run on different threads.
        std::atomic<bool> unpacked = false;
        split(
            bytes, [&](TImportSAX&) { reportedBeforeTheEnd = reportedBeforeTheEnd || !unpacked; },
            [&](TImportSAX& splitter) {
                // Names a file that does not exist, so the records can come only from UnpackList.
                splitter.ListFile = dir.filePath("nicht-da.xml");
                splitter.UnpackList = [&](const TImportSAX::ListSink& sink) {
                    // Blocks of seven bytes cut through tags and text; the first is just "<?xml
                    // v". The last block is shortened to what is left, and a false from the sink
                    // ends the unpacking.
                    for (qsizetype at = 0; at < bytes.size(); at += 7)
                        if (!sink(
                                QByteArrayView(bytes).sliced(at, std::min<qsizetype>(7, bytes.size() - at))))
                            return;
                    // The blocks were all read before the end is known.
                    QThread::msleep(50);
                    // Set before the exception, so it says that all bytes were handed over, not
                    // that the list is good.
                    unpacked = true;
                    if (!whole)
                        throw std::runtime_error("Prüfsumme falsch");
                };
            });
        if (whole) {
            ASSERT_EQ(found.size(), 3);
            EXPECT_EQ(found[1].ElementName, "TransferSatz_Anlage");
            EXPECT_FALSE(found[1].Accepted);
            EXPECT_EQ(splitFiles(), QStringList({"TransferSatz_Anlage_0.xml", "TransferSatz_Wartung_0.xml",
                                                 "TransferSatz_Wartung_1.xml"}));
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(found.isEmpty());
            EXPECT_TRUE(splitFiles().isEmpty());
            EXPECT_EQ(error, QString::fromUtf8("Prüfsumme falsch"));
        }
        EXPECT_FALSE(reportedBeforeTheEnd);
    }
}

TEST_F(ImportSAXTest, ListsWithForeignContentGiveNoRecords) {
    // The external entity points to this listener on the local machine, so an attempt to fetch it
    // would end up here and not in the network.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    const QByteArray w = record("TransferSatz_Wartung", "4.06", "<G><T>&e;</T></G>");
    // The nested entities grow tenfold at each level: a has 10 characters, b 100 and e 1000. The
    // last case writes a file of zero bytes. Each of these lists has to end without records, files
    // or an error.
    const struct {
        const char* what;
        QByteArray list;
    } cases[] = {
        {"namespace", kDeclaration + "<TransferListe xmlns=\"urn:x\">" +
                          record("TransferSatz_Wartung", "4.06") + "</TransferListe>"},
        {"processing instruction", kDeclaration + "<?x y?><TransferListe>" +
                                       record("TransferSatz_Wartung", "4.06") + "</TransferListe>"},
        {"external entity", kDeclaration + "<!DOCTYPE TransferListe [<!ENTITY e SYSTEM \"" + url +
                                "/e\">]><TransferListe>" + w + "</TransferListe>"},
        {"nested entities", kDeclaration +
                                "<!DOCTYPE TransferListe [<!ENTITY a \"aaaaaaaaaa\">"
                                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                "<!ENTITY e \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><TransferListe>" +
                                w + "</TransferListe>"},
        {"empty list", QByteArray()},
    };
    // The error text is not cleared between cases, so an error in one case also fails the ones
    // after it.
    for (const auto& c : cases) {
        found.clear();
        split(c.list);
        EXPECT_TRUE(found.isEmpty()) << c.what;
        EXPECT_TRUE(splitFiles().isEmpty()) << c.what;
        EXPECT_TRUE(error.isEmpty()) << c.what;
    }
    EXPECT_FALSE(server.waitForNewConnection(100));
}

TEST_F(ImportSAXTest, FailuresEndTheSplitWithAnError) {
    // A failing found callback stops the split after its record.
    split(list({record("TransferSatz_Wartung", "4.06"), record("TransferSatz_Wartung", "4.06")}),
          [](TImportSAX&) { throw std::runtime_error("list full"); });
    // The exception thrown in the callback arrives at onError with its text; the first record
    // keeps its file, and the second is not reported.
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(error, "list full");
    EXPECT_EQ(splitFiles(), QStringList({"TransferSatz_Wartung_0.xml"}));

    // A split file that cannot be written.
    found.clear();
    error.clear();
    // Without the folder no split file can be created. The error has to name the file, and the
    // record must not be reported as found.
    ASSERT_TRUE(QDir(splitFolder).removeRecursively());
    split(list({record("TransferSatz_Wartung", "4.06")}));
    EXPECT_TRUE(found.isEmpty());
    EXPECT_TRUE(error.contains("TransferSatz_Wartung_0.xml")) << error.toStdString();
}

TEST_F(ImportSAXTest, AThousandRecordsSplitWhileTheMainThreadHandlesEvents) {
    QList<QByteArray> records;
    // Every fourth record is a TransferSatz_Anlage, 250 in all. The last one, i = 999, is among
    // them and so gets number 249.
    for (int i = 0; i < 1000; ++i)
        records << record(i % 4 == 3 ? "TransferSatz_Anlage" : "TransferSatz_Wartung", "4.06",
                          "<G><N>" + QByteArray::number(i) + "</N><T>Text der Wartung</T></G>");
    // The timer can tick only while the main thread's event loop runs. Any tick during the split
    // therefore shows that the loop was not blocked; how many there are depends on the machine.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    split(list(records));
    timer.stop();

    ASSERT_EQ(found.size(), 1000);
    EXPECT_TRUE(callbacksOnMainThread);
    EXPECT_EQ(found.last().SplitFile, splitFolder + "/TransferSatz_Anlage_249.xml");
    EXPECT_EQ(splitFiles().size(), 1000);
    EXPECT_GT(ticks, 0);
}

TEST_F(ImportSAXTest, SplitFilesOfRecordsFromTheDatabasePassTheSchema) {
    const k4::test::TestDatabase database(k4::test::TestDatabase::Content::Demo);
    const auto connection = database.connectAdmin();
    k4::test::TransferRecordWriter writer(*connection);
    k4::db::Transaction transaction(*connection);
    const k4::db::Dataset maintenances =
        k4::db::select(transaction, "SELECT FIRST 3 \"WrtID\", \"AnlID\" FROM \"tblwrt\" ORDER BY 1");
    // The rows are read by index below, so fewer than three must stop the test here.
    ASSERT_EQ(maintenances.rowCount(), 3);
    QList<QByteArray> records{writer.plantRecord(maintenances.field(0, 1).asInt())};
    for (int row = 0; row < 3; ++row)
        records << writer.maintenanceRecord(maintenances.field(row, 0).asInt());
    // Writes the first maintenance again in the older version, which makes five records: one
    // plant, three maintenances and this one.
    records << writer.maintenanceRecord(maintenances.field(0, 0).asInt(),
                                        k4::exchange::TransferVersion::V405);

    split(list(records));
    ASSERT_EQ(found.size(), 5);
    const QString schema =
        QDir(QStringLiteral(K4_PROGRAM_DIR)).filePath(k4::exchange::TransferSchemaRelativePath());
    for (const TImportSetRecord& r : found) {
        // Splitting must not damage a record: all five files, the 4.05 one included, have to pass
        // the schema, though only those of version 4.06 are accepted.
        EXPECT_TRUE(ValidateXmlFile(r.SplitFile, schema)) << r.SplitFile.toStdString();
        EXPECT_EQ(r.Accepted, r.Version == "4.06");
    }
    EXPECT_EQ(found.last().Version, "4.05");
}
