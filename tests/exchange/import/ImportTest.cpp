/*
 * Builds transfer records from rows already stored, alters single elements in their bytes, imports
 * them and compares results, stored rows, markers and the SQL trace with what is expected. The
 * fixture holds two routes into one database: the import writes through its own connection, while
 * the tests prepare and inspect rows through an admin connection. A test first reads its template
 * record and any values it will compare, then runs the import, and only then looks up the new ids
 * by permit. Whole plants are compared by writing them back out as records, so one text comparison
 * covers all columns the writer knows. The last two tests go further: one carries an exported
 * plant between two databases, the other compares runs that differ in their number of drafting
 * threads.
 */
#include "exchange/export/uExport.h"
#include "exchange/export/uExportSet_Klarion4.h"
#include "exchange/import/uImport.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/thread/Worker.h"

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "exchange/ImportRun.h"
#include "exchange/TransferListWriter.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4::exchange;
using k4::test::ImportRun;
using k4::test::ImportRunResult;
using k4::test::TestDatabase;
using k4::test::TransferRecordWriter;

namespace {

using Result = ImportRecordResult;

// The span of the n-th (from 1) occurrence of a group in a record, from its
// start tag to the end of its end tag.
std::pair<qsizetype, qsizetype> groupSpan(const QByteArray& record, const QByteArray& group, int n) {
    // Starting at -1 makes the first search begin at offset 0. Later searches begin one byte past
    // the previous start tag, since searching from the tag itself would find the same occurrence
    // again.
    qsizetype begin = -1;
    for (int i = 0; i < n; ++i) {
        begin = record.indexOf("<" + group + ">", begin + 1);
        if (begin < 0) {
            // ADD_FAILURE marks the test as failed but does not leave the function, so a span must
            // still be returned. The empty one makes withoutElement hand its record back
            // unchanged.
            ADD_FAILURE() << "no occurrence " << n << " of " << group.constData();
            return {0, 0};
        }
    }
    const QByteArray endTag = "</" + group + ">";
    // Takes the first end tag after the start tag, which is the matching one as long as the group
    // does not contain a group of its own name. The second value is exclusive, one past the
    // closing bracket.
    return {begin, record.indexOf(endTag, begin) + endTag.size()};
}

// The record with the element's text replaced, inside the n-th occurrence of
// the group (the whole record when no group is named); an element the group
// lacks is added at its start.
QByteArray withElement(QByteArray record, const QByteArray& element, const QByteArray& text,
                       const QByteArray& group = {}, int n = 1) {
    // Without a group the first element of that name anywhere in the record is meant. Names that
    // occur in several groups, such as Ort or Groesse_VK, therefore need the group and, for
    // chambers, its number.
    const auto [begin, end] =
        group.isEmpty() ? std::pair<qsizetype, qsizetype>{0, record.size()} : groupSpan(record, group, n);
    // The closing bracket is part of the search text, so Groesse_VK does not match the start of
    // Groesse_VK1.
    const QByteArray open = "<" + element + ">";
    const QByteArray close = "</" + element + ">";
    const qsizetype at = record.indexOf(open, begin);
    // The search is not bounded by the group, so a hit at or past its end belongs to something
    // later in the record and counts as missing here.
    if (at >= 0 && at < end) {
        // The text goes in as raw bytes between the tags. Callers must pass it already escaped for
        // XML, for example &#39; for an apostrophe. The record is a by-value copy, so the caller's
        // own bytes stay as they were.
        const qsizetype valueAt = at + open.size();
        return record.replace(valueAt, record.indexOf(close, valueAt) - valueAt, text);
    }
    // The 2 stands for the angle brackets around the group name: Anlage_Vorklaerung has 18
    // letters, so the new element goes 20 bytes after the group's start. This step counts on a
    // named group.
    const qsizetype groupContent = begin + group.size() + 2;
    return record.insert(groupContent, open + text + close);
}

// Takes the element out together with its tags, whereas withElement with an empty text leaves an
// empty element behind. A record whose group lacks the element comes back unchanged.
QByteArray withoutElement(QByteArray record, const QByteArray& element, const QByteArray& group, int n) {
    const auto [begin, end] = groupSpan(record, group, n);
    const QByteArray close = "</" + element + ">";
    const qsizetype at = record.indexOf("<" + element + ">", begin);
    if (at < 0 || at >= end)
        return record;
    return record.remove(at, record.indexOf(close, at) + close.size() - at);
}

// Empty elements stand for a NULL column or an empty text alike: a writer
// leaves out the one and writes the other.
QString normalised(const QByteArray& record) {
    // The back-reference demands the same name in both tags, so <Ort></Ort> goes and <Ort> </Ort>
    // stays. One pass is made: a group left with nothing inside after its elements are removed
    // remains in the text.
    static const QRegularExpression empty(QStringLiteral("<(\\w+)></\\1>"));
    // Latin-1 maps each byte to one character, so two records compare equal here just when their
    // remaining bytes are equal.
    return QString::fromLatin1(record).remove(empty);
}

// Log lines also carry entries such as [VALUE] and [CHANGENOTIFY]; the anchor keeps those that
// begin with the marker tag, in their original order.
QStringList markers(const QStringList& lines) {
    return lines.filter(QRegularExpression(QStringLiteral("^\\[MARKER\\]")));
}

// Lets one comparison check the number of handed-over records, their order and their results.
// Records named as unsupported have no entry, so a position here can differ from the record's
// index.
std::vector<Result> resultsOf(const ImportRunResult& run) {
    std::vector<Result> results;
    for (const auto& record : run.Records)
        results.push_back(record.Result);
    return results;
}

} // namespace

// Google Test builds a new fixture object for each test, so the database object is new and the run
// counter starts at 0 again. Rows imported by one run stay for later runs of the same test.
class ImportTest : public ::testing::Test {
protected:
    // The tests take existing plants and maintenances as templates and would have nothing to copy
    // from without stored content.
    ImportTest()
        : database(TestDatabase::Content::Demo) {}

    // This is done here and not in the constructor because the fatal ASSERT macros need a function
    // returning void. The database is activated before either connection is opened.
    void SetUp() override {
        database.activate();
        admin = database.connectAdmin();
        ASSERT_TRUE(import.Connect(4, database.connectString()));
        ASSERT_TRUE(dir.isValid());
    }

    // Reads over the admin connection, which does not see uncommitted work of the import's
    // connection. A value found here has therefore been committed by the import.
    QString value(const QString& sql, const k4::db::Params& params = {}) {
        return k4::test::valueOf(*admin, sql, params);
    }
    // Commits at once, because the import works on another connection and would not see the change
    // otherwise.
    void exec(const QString& sql, const k4::db::Params& params = {}) {
        k4::db::Transaction transaction(*admin);
        k4::db::exec(transaction, sql, params);
        transaction.commit();
    }

    // Runs the records through the shared import connection and fails the test itself on a run
    // error or a hand-over on the wrong thread, so callers need to check only their own results.
    // The entries of unsupported are record positions counted from 0. EXPECT is used because
    // ASSERT cannot leave a function that returns a value.
    ImportRunResult run(const QList<QByteArray>& records, const QList<int>& unsupported = {},
                        std::function<void(TImport&)> afterRecord = {}) {
        // The counter gives each run a path of its own, import1, import2 and so on, so files of an
        // earlier run in the same test are not met again.
        ImportRun importRun(import, dir.filePath(QStringLiteral("import%1").arg(++runs)));
        importRun.AfterRecord = std::move(afterRecord);
        ImportRunResult result = importRun.importRecords(records, unsupported);
        EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
        EXPECT_TRUE(result.OnOwnerThread);
        return result;
    }

    int firstMaintenance() { return value("SELECT MIN(\"WrtID\") FROM \"tblwrt\"").toInt(); }
    QByteArray maintenanceRecord(int wrtId) { return TransferRecordWriter(*admin).maintenanceRecord(wrtId); }
    QByteArray plantRecord(int anlId) { return TransferRecordWriter(*admin).plantRecord(anlId); }
    // The first maintenance as the record of a plant the database does not know.
    QByteArray newPlantRecord(const QByteArray& permit) {
        return withElement(maintenanceRecord(firstMaintenance()), "ErlaubnisNr", permit);
    }
    // Gives 0 when the query brings back no number. Tests read 0 as "no such plant", so a lookup
    // that must succeed is followed by a check for more than 0.
    int plantOf(const QString& permit) {
        return value("SELECT \"AnlID\" FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = ?", {permit})
            .toInt();
    }
    // The highest id is the latest maintenance as long as ids grow. For a plant the import has
    // just created from one record it is the single one.
    int maintenanceOf(int anlId) {
        return value("SELECT MAX(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId}).toInt();
    }

    // Members are destroyed in reverse order, so the import and the admin connection go before the
    // database they are connected to. Keep the database declared first.
    TestDatabase database;
    std::unique_ptr<k4::db::Connection> admin;
    TDatabase import;
    QTemporaryDir dir;
    int runs = 0;
};

TEST_F(ImportTest, AMaintenanceOfAnUnknownPlantCreatesThePlantWithEveryColumnOfTheRecord) {
    // The maintenance serves as a template: with a permit nobody holds, the import cannot find its
    // plant and has to create one.
    const int source = firstMaintenance();
    // Operators recorded for chambers 1 and 2 of the source maintenance.
    exec("INSERT INTO \"tblwrt_anl_vk_betreiber\" (\"WrtVKID\", \"WrtID\", \"VKNummer\", \"Strasse\", "
         "\"HausNr\", "
         "\"Laenderkennung\", \"PLZ\", \"Ort\", \"Ortsteil\", \"Nachname\", \"TelefonNr\") SELECT "
         "\"WrtVKID\", "
         "\"WrtID\", \"VKNummer\", 'Weg ' || \"VKNummer\", '1a', 'D-', '93326', 'Abensberg', 'Arnhofen', "
         "'Betreiber ' || \"VKNummer\", '0911-' || \"VKNummer\" FROM \"tblwrt_vk\" WHERE \"WrtID\" = ? AND "
         "\"VKNummer\" <= 2",
         {source});
    // Must follow the insert above, as the record is written from the stored rows and would
    // otherwise carry no operators.
    const QByteArray record = newPlantRecord("NEU-2026-1");
    const QString plantsBefore = value("SELECT COUNT(*) FROM \"tblanl\"");

    const ImportRunResult result = run({record});
    ASSERT_EQ(resultsOf(result), std::vector<Result>{Result::Imported});
    const int anl = plantOf("NEU-2026-1");
    const int wrt = maintenanceOf(anl);
    ASSERT_GT(anl, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl\"").toInt(), plantsBefore.toInt() + 1);

    // Every mapped column: the record written back from the new rows is the record.
    EXPECT_EQ(normalised(maintenanceRecord(wrt)).toStdString(), normalised(record).toStdString());

    // The plant whole, with the import's own values.
    const struct {
        const char* table;
        int rows;
    } parts[] = {{"tblanl_vk", 12},        {"tblanl_ps", 3},     {"tblanl_pufbehaelter", 1},
                 {"tblanl_bio", 4},        {"tblanl_weitgb", 3}, {"tblanl_prbschacht", 1},
                 {"tblanl_einleitung", 1}, {"tblanl_intern", 1}, {"tblanl_eigentuemer", 1}};
    // Table names are put into the text because SQL cannot bind an identifier as a parameter; the
    // plant id is bound.
    for (const auto& part : parts)
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"AnlID\" = ?").arg(part.table), {anl})
                .toInt(),
            part.rows)
            << part.table;
    // LIST(DISTINCT) joins the different values found, so "-1" means that no row holds another
    // number. One stray row with 5 would give both values separated by a comma.
    for (const char* table : {"tblanl", "tblanl_vk", "tblanl_ps", "tblanl_bio", "tblwrt", "tblwrt_vk"})
        EXPECT_EQ(value(QStringLiteral("SELECT LIST(DISTINCT \"KundenID\") FROM \"%1\" WHERE \"AnlID\" = ?")
                            .arg(table),
                        {anl}),
                  "-1")
            << table;
    EXPECT_EQ(value("SELECT LIST(DISTINCT \"KundenIDVK\" || '/' || \"WrtAnlVkBetreiberWrtVKID\") FROM "
                    "\"tblanl_vk\" WHERE \"AnlID\" = ?",
                    {anl}),
              "-1/-1");
    // The exact moment of the import is not known to the test, so a window of one hour up to the
    // server's present time shows that the stamp was set now.
    for (const char* table : {"tblanl", "tblwrt"})
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"AnlID\" = ? AND \"LastImport\" "
                                       "BETWEEN DATEADD(-1 HOUR TO CURRENT_TIMESTAMP) AND CURRENT_TIMESTAMP")
                            .arg(table),
                        {anl}),
                  "1")
            << table;

    // The operators belong to the chamber rows of the new maintenance, numbered in order.
    EXPECT_EQ(value("SELECT LIST(o.\"VKNummer\" || ':' || v.\"VKNummer\" || ':' || o.\"Nachname\", ' ') FROM "
                    "(SELECT * FROM \"tblwrt_anl_vk_betreiber\" WHERE \"WrtID\" = ? ORDER BY \"VKNummer\") o "
                    "JOIN \"tblwrt_vk\" v ON v.\"WrtVKID\" = o.\"WrtVKID\" AND v.\"WrtID\" = o.\"WrtID\"",
                    {wrt}),
              "1:1:Betreiber 1 2:2:Betreiber 2");
}

// Sends a new maintenance for a plant that exists, with changes to several plant values at once,
// then sorts out which of them reached the plant rows and which were left alone.
TEST_F(ImportTest, AKnownPlantTakesOnlyTheNextDateAndTheChamberSizes) {
    const int source = firstMaintenance();
    const int anl = value("SELECT \"AnlID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {source}).toInt();
    const QByteArray plantBefore = plantRecord(anl);
    const QString frequency =
        value("SELECT \"Wartungshaeufigkeit\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", {anl});
    // Puts the five sizes of chamber 2 into one string, so that reading before and after the
    // import takes the same form. COALESCE is needed because joining a NULL with || would turn the
    // whole string into NULL.
    const auto chamber2 = [&] {
        return value(
            "SELECT CAST(\"Groesse_VK\" AS VARCHAR(20)) || '/' || \"Groesse_VK1\" || '/' || "
            "\"Groesse_VK2\" || '/' || COALESCE(\"Groesse_VK3\", 'NULL') || '/' || "
            "COALESCE(\"Groesse_VK4\", 'NULL') FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 2",
            {anl});
    };
    const QString sizesBefore = chamber2();
    const QString nextBefore =
        value("SELECT \"DatumNaechsteWartung\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {anl});
    // Kept apart because the record will lack this size, and the stored one has to survive and
    // still count in the total.
    const QString storedVk3 =
        value("SELECT \"Groesse_VK3\" FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 2", {anl});

    // The maintenance as it is stored: refused.
    const QByteArray unchanged = maintenanceRecord(source);
    // Shows that the template on its own counts as already stored, so the later success is owed to
    // the changed date and not to a missing check.
    EXPECT_EQ(resultsOf(run({unchanged})), std::vector<Result>{Result::Refused});

    // The new date makes this another maintenance of the same plant. Of the plant values changed
    // after it, the next date and the sizes are taken over, while town and frequency are not.
    QByteArray record = withElement(unchanged, "Wartungstermin", "01.02.2026");
    record = withElement(record, "DatumNaechsteWartung", "01.08.2026");
    record = withElement(record, "Ort", "Anderswo", "Anlage_Allgemein");
    // One more than the stored frequency is certain to differ from it, whatever the demo content
    // holds.
    record = withElement(record, "Wartungshaeufigkeit", QByteArray::number(frequency.toInt() + 1));
    // The 999 is a decoy: the total is worked out from the single compartments, and this number
    // must not appear in the table.
    record = withElement(record, "Groesse_VK", "999", "Anlage_Vorklaerung", 2);
    record = withElement(record, "Groesse_VK1", "2.5", "Anlage_Vorklaerung", 2);
    record = withElement(record, "Groesse_VK2", "3", "Anlage_Vorklaerung", 2);
    // The element is removed, not emptied, so the record says nothing about compartment 3 and the
    // stored size is kept.
    record = withoutElement(record, "Groesse_VK3", "Anlage_Vorklaerung", 2);
    const QString plantsBefore = value("SELECT COUNT(*) FROM \"tblanl\"");

    const ImportRunResult result = run({record});
    ASSERT_EQ(resultsOf(result), std::vector<Result>{Result::Imported});
    // The differing frequency is reported in the log, yet not stored: the comparison at the end of
    // the test would show a changed one.
    EXPECT_TRUE(result.LogLines.contains(
        "[CHANGENOTIFY][/TransferSatz_Wartung/Anlage_Erlaubnis/Wartungshaeufigkeit]:true"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl\""), plantsBefore);
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM \"tblwrt\" WHERE \"AnlID\" = ? AND \"Wartungstermin\" = '01.02.2026'",
              {anl}),
        "1");
    // LastImport is still NULL here, whereas a plant created by the import gets a time stamp.
    EXPECT_EQ(value("SELECT \"DatumNaechsteWartung\" || '/' || COALESCE(\"LastImport\", 'NULL') FROM "
                    "\"tblanl\" WHERE \"AnlID\" = ?",
                    {anl}),
              "01.08.2026/NULL");
    // The expected total is 2.5 + 3 from the record plus the stored third size. With a stored 1.5
    // the string would read 7.0000/2.5000/3.0000/1.5000/NULL.
    const double vk3 = storedVk3.toDouble();
    EXPECT_EQ(chamber2(), QStringLiteral("%1/2.5000/3.0000/%2/NULL")
                              .arg(QString::number(5.5 + vk3, 'f', 4), QString::number(vk3, 'f', 4)));

    // Put back what the import may change: nothing else of the plant differs.
    exec("UPDATE \"tblanl\" SET \"DatumNaechsteWartung\" = ? WHERE \"AnlID\" = ?", {nextBefore, anl});
    // Positions 0 to 2 are the total and the first two compartments. The third and fourth need no
    // restoring because the import left them as they were.
    const QStringList sizes = sizesBefore.split('/');
    exec("UPDATE \"tblanl_vk\" SET \"Groesse_VK\" = ?, \"Groesse_VK1\" = ?, \"Groesse_VK2\" = ? WHERE "
         "\"AnlID\" = ? "
         "AND \"VKNummer\" = 2",
         {sizes[0], sizes[1], sizes[2], anl});
    EXPECT_EQ(normalised(plantRecord(anl)).toStdString(), normalised(plantBefore).toStdString());
}

TEST_F(ImportTest, MarkersCountEveryFoundRecordAndTheSecondOfTwoEqualRecordsIsRefused) {
    const QByteArray record = newPlantRecord("NEU-2026-2");
    // Position 1 is declared unsupported. It gets no entry and no markers but keeps its number, so
    // the third record is reported as 2 and not as 1.
    const ImportRunResult result = run({record, plantRecord(1), record}, {1});

    ASSERT_EQ(result.Records.size(), 2u);
    EXPECT_EQ(result.Records[0].Index, 0);
    EXPECT_EQ(result.Records[0].Result, Result::Imported);
    EXPECT_EQ(result.Records[0].SqlLines.first(), "[MARKER][BGN]:0");
    EXPECT_EQ(result.Records[0].SqlLines.last(), "[MARKER][END][OK]:0");
    // A loose lower bound, enough to show that the trace holds the statements for the whole plant
    // and not just the first insert.
    EXPECT_GT(result.Records[0].SqlLines.size(), 60);
    EXPECT_TRUE(
        result.Records[0].SqlLines[1].startsWith("INSERT INTO \"tblanl\" (\"KundenID\",\"IstAktiv\""));
    // The second copy's check saw the first copy's rows: no statement follows its begin marker.
    EXPECT_EQ(result.Records[1].Index, 2);
    EXPECT_EQ(result.Records[1].Result, Result::Refused);
    EXPECT_EQ(result.Records[1].SqlLines,
              QStringList({"[MARKER][BGN]:2", "[MARKER][END][FAIL][PRECHECK]:2"}));

    // The log repeats the markers of the single traces in the same order, with nothing for the
    // unsupported record between them.
    EXPECT_EQ(markers(result.LogLines), QStringList({"[MARKER][BGN]:0", "[MARKER][END][OK]:0",
                                                     "[MARKER][BGN]:2", "[MARKER][END][FAIL][PRECHECK]:2"}));
    // Positions inside the path count from 1, unlike the record numbers in the markers, which
    // count from 0.
    EXPECT_TRUE(result.LogLines.contains(
        "[VALUE][/TransferSatz_Wartung[1]/Anlage_Erlaubnis[1]/ErlaubnisNr]:NEU-2026-2"));
    EXPECT_TRUE(result.SqlAfter.isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblwrt\" WHERE \"AnlID\" = ?", {plantOf("NEU-2026-2")}), "1");
}

// The next record's checks are read as soon as a record has run; a pause in
// between lets time pass, so they are asked again when its turn comes.
TEST_F(ImportTest, AMaintenanceStoredDuringAPauseRefusesTheNextRecordThatBringsIt) {
    const int stored = firstMaintenance();
    const QByteArray record = maintenanceRecord(stored);
    // The pass without a pause is the control: both records are imported when nobody interferes,
    // so the refusal in the second pass comes from the outside change alone.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "in one go");
        // Rows of the first pass stay in the database, so the second pass needs other dates. With
        // the same month its records would be refused as duplicates from the start.
        const QByteArray month = paused ? "04" : "03";
        const QByteArray second = "03." + month + ".2031";
        const QList<QByteArray> records = {withElement(record, "Wartungstermin", "02." + month + ".2031"),
                                           withElement(record, "Wartungstermin", second)};
        const ImportRunResult result = run(records, {}, [&](TImport& builder) {
            // Acts after the first record only, while the second is still waiting for its turn.
            if (!paused || builder.CurrentRecordIndex != 0)
                return;
            // Time to draft the second record, whose checks are then read
            // ahead; another workstation enters its maintenance meanwhile.
            QThread::msleep(200);
            // Pausing comes before the timer is set, so the update runs from the event loop while
            // the import stands still. Resuming inside the same callback guarantees that the
            // change is committed before the second record's turn. The captured references hold
            // because run() returns after both records are through.
            builder.Thread().pause();
            QTimer::singleShot(0, [&] {
                // Gives the stored maintenance the very date the second record brings, which turns
                // that record into a duplicate.
                exec("UPDATE \"tblwrt\" SET \"Wartungstermin\" = ? WHERE \"WrtID\" = ?",
                     {QString::fromLatin1(second), stored});
                builder.Thread().resume();
            });
        });
        EXPECT_EQ(resultsOf(result),
                  (std::vector<Result>{Result::Imported, paused ? Result::Refused : Result::Imported}));
    }
}

TEST_F(ImportTest, AnUnreadableOrCancelledRecordIsNeverReportedAsImported) {
    // A split file that cannot be read after all: no statements, not imported.
    const ImportRunResult unread =
        run({"<TransferSatz_Wartung><Version>4.06</Version>", newPlantRecord("NEU-1")});
    ASSERT_EQ(unread.Records.size(), 2u);
    // The outcome tells why the record failed, the result what became of it. The record's root
    // element has no end tag, so reading it fails; the intact record after it is still imported.
    EXPECT_EQ(unread.Records[0].Outcome, ImportOutcomeUnread);
    EXPECT_EQ(unread.Records[0].Result, Result::Discarded);
    EXPECT_EQ(unread.Records[0].SqlLines, QStringList({"[MARKER][BGN]:0", "[MARKER][END][FAIL][READ]:0"}));
    EXPECT_EQ(unread.Records[1].Result, Result::Imported);

    // A cancel inside a hand-over: no further record, no further marker.
    const ImportRunResult cancelled =
        run({newPlantRecord("NEU-2"), newPlantRecord("NEU-3"), newPlantRecord("NEU-4")}, {},
            [](TImport& builder) { builder.Cancel(); });
    // Cancel is called while the first record is handed over. That record stays imported and
    // reported, and the two behind it leave no trace.
    EXPECT_EQ(resultsOf(cancelled), std::vector<Result>{Result::Imported});
    EXPECT_EQ(markers(cancelled.LogLines), QStringList({"[MARKER][BGN]:0", "[MARKER][END][OK]:0"}));
    EXPECT_EQ(plantOf("NEU-3"), 0);
}

TEST_F(ImportTest, TheMaintenanceContractFollowsTheRule) {
    // The first and third case share their date, so they show that own maintenance outweighs it
    // and gives 0. Without own maintenance, 01.01.2000 gives 2 and another date gives 1.
    const struct {
        QByteArray permit;
        QByteArray ownMaintenance;
        QByteArray contractDate;
        QString expected;
    } cases[] = {
        {"NEU-EIGEN", "1", "15.03.2008", "0"},
        {"NEU-OHNE", "0", "01.01.2000", "2"},
        {"NEU-VERTRAG", "0", "15.03.2008", "1"},
    };
    QList<QByteArray> records;
    // Each record needs a permit of its own, or the later ones would be taken for maintenances of
    // the first one's plant.
    for (const auto& c : cases)
        records << withElement(withElement(newPlantRecord(c.permit), "Eigenwartung", c.ownMaintenance),
                               "DatumWartungsvertrag", c.contractDate);
    const ImportRunResult result = run(records);
    EXPECT_EQ(resultsOf(result), std::vector<Result>(3, Result::Imported));
    for (const auto& c : cases)
        EXPECT_EQ(
            value("SELECT \"Wartungsvertrag\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {plantOf(c.permit)}),
            c.expected)
            << c.permit.constData();
}

TEST_F(ImportTest, RemovalRequestsComeFromTheChamberRowJustWritten) {
    // Chamber 1 asks for a removal at once from compartment 2, chamber 2 for
    // the third quarter of 2011 from compartments 1 and 2, no other chamber.
    QByteArray record = newPlantRecord("NEU-FAEKAL-1");
    // Clears the requests in all twelve chambers first, so that none left over from the demo
    // maintenance adds a row. withElement also adds the elements a chamber lacks.
    for (int n = 1; n <= 12; ++n)
        for (const QByteArray element :
             {"FaekalSchlAbfErf_sofort", "FaekalSchlAbfErf_Termin", "FaekalSchlAbfErf_K1",
              "FaekalSchlAbfErf_K2", "FaekalSchlAbfErf_K3", "FaekalSchlAbfErf_K4"})
            record = withElement(record, element, "0", "Wartung_Vorklaerung", n);
    record = withElement(record, "FaekalSchlAbfErf_sofort", "1", "Wartung_Vorklaerung", 1);
    record = withElement(record, "FaekalSchlAbfErf_K2", "1", "Wartung_Vorklaerung", 1);
    record = withElement(record, "FaekalSchlAbfErf_Termin", "1", "Wartung_Vorklaerung", 2);
    record = withElement(record, "FaekalSchlAbfErf_TermQuartal", "3", "Wartung_Vorklaerung", 2);
    record = withElement(record, "FaekalSchlAbfErf_TermJahr", "2011", "Wartung_Vorklaerung", 2);
    record = withElement(record, "FaekalSchlAbfErf_K1", "1", "Wartung_Vorklaerung", 2);
    record = withElement(record, "FaekalSchlAbfErf_K2", "1", "Wartung_Vorklaerung", 2);

    // The same with chamber 2 listed before chamber 1.
    const auto first = groupSpan(record, "Anlage_Vorklaerung", 1);
    // Both spans are measured in the unchanged record, so they stay valid while the copy is
    // edited.
    const auto second = groupSpan(record, "Anlage_Vorklaerung", 2);
    QByteArray swapped = record;
    // Replaces everything from the start of the first group to the end of the second, which counts
    // on the two being neighbours. The maintenance groups keep their order, so pairing plant and
    // maintenance chambers by position would now go wrong.
    swapped.replace(first.first, second.second - first.first,
                    record.mid(second.first, second.second - second.first) +
                        record.mid(first.first, first.second - first.first));
    // Without another permit this record would meet the plant the first one has just created.
    swapped = withElement(swapped, "ErlaubnisNr", "NEU-FAEKAL-2");

    const ImportRunResult result = run({record, swapped});
    ASSERT_EQ(resultsOf(result), std::vector<Result>(2, Result::Imported));
    const QDate today = QDate::currentDate();
    // Day and month carry no leading zero, as in the stored text: 5 March 2026 reads 5.3.2026.
    const QString now = QStringLiteral("%1.%2.%3").arg(today.day()).arg(today.month()).arg(today.year());
    for (const char* permit : {"NEU-FAEKAL-1", "NEU-FAEKAL-2"}) {
        const int anl = plantOf(permit);
        // The expected amounts are read from the chamber rows of the new plant. A compartment
        // without a size counts as 0.
        const auto size = [&](int chamber, int compartment) {
            return value(QStringLiteral("SELECT CAST(COALESCE(\"Groesse_VK%1\", 0) AS VARCHAR(30)) FROM "
                                        "\"tblanl_vk\" WHERE \"AnlID\" = "
                                        "? AND \"VKNummer\" = ?")
                             .arg(compartment),
                         {anl, chamber})
                .toDouble();
        };
        const auto text = [](double v) { return QString::number(v, 'f', 4); };
        // Each entry gives chamber, due date, four compartment amounts, their sum and four closing
        // fields. Quarter 3 falls due on the first day of its first month, (3 - 1) * 3 + 1 = 7,
        // hence 01.7.2011. If chamber 2 had sizes 2.5 and 3, its amounts would read
        // 2.5000/3.0000/0.0000/0.0000/5.5000.
        const QString expected = QStringLiteral("1:%1:0.0000/%2/0.0000/0.0000/%2/0/0/01.01.2000/ "
                                                "2:01.7.2011:%3/%4/0.0000/0.0000/%5/0/0/01.01.2000/")
                                     .arg(now, text(size(1, 2)), text(size(2, 1)), text(size(2, 2)),
                                          text(size(2, 1) + size(2, 2)));
        // The inner query sorts by chamber number, so the same text is expected whichever chamber
        // the record listed first.
        EXPECT_EQ(
            value(
                "SELECT LIST(r, ' ') FROM (SELECT a.\"VKNummer\" || ':' || f.\"SollTermin\" || ':' || "
                "f.\"Kammer1\" || '/' || f.\"Kammer2\" || '/' || f.\"Kammer3\" || '/' || f.\"Kammer4\" || "
                "'/' "
                "|| f.\"Gesamtmenge\" || '/' || CAST(f.\"Abgefahren\" AS INTEGER) || '/' || f.\"Status\" || "
                "'/' || f.\"AbfuhrErfolgt\" || '/' || f.\"Comment\" AS r FROM \"tblanl_vk_faekal\" f JOIN "
                "\"tblanl_vk\" a ON a.\"AnlVKID\" = f.\"AnlVKID\" WHERE a.\"AnlID\" = ? ORDER BY "
                "a.\"VKNummer\")",
                {anl})
                .toStdString(),
            expected.toStdString())
            << permit;
    }
}

TEST_F(ImportTest, AFaultyRecordIsRolledBackAloneAndTextsArriveVerbatim) {
    const QString plants = value("SELECT COUNT(*) FROM \"tblanl\"");
    const QString chambers = value("SELECT COUNT(*) FROM \"tblanl_vk\"");
    const QString maintenances = value("SELECT COUNT(*) FROM \"tblwrt\"");
    // The frequency is emptied but its tags stay. The record gets past the checks and fails at the
    // database, between two good records.
    const QByteArray faulty = withElement(newPlantRecord("NEU-FEHLER"), "Wartungshaeufigkeit", "");
    // In the C++ source \\n is a backslash followed by the letter n. These two characters must
    // arrive as they are and not become a line break.
    QByteArray texts = withElement(newPlantRecord("NEU-TEXT"), "Wartungsbeauftragter", "O&#39;Neil \\n Sohn");
    // Mixes a real line break, written as &#13;&#10;, with the literal characters \r\n and
    // something that looks like SQL. The three must stay distinct and be stored as plain text.
    texts = withElement(texts, "BehobeneMaengel", "Deckel &#39;lose&#39;&#13;&#10;\\r\\n; DROP TABLE x; --");
    texts = withElement(texts, "Ort", "Sankt Georgen \\ Nord", "Anlage_Allgemein");

    // A name longer than its column: no check or lookup can match it, the insert refuses it.
    const QByteArray overlong =
        withElement(newPlantRecord("NEU-LANG"), "Wartungsbeauftragter", QByteArray(150, 'x'));

    const ImportRunResult result = run({newPlantRecord("NEU-GUT"), faulty, texts, overlong});
    EXPECT_EQ(resultsOf(result), std::vector<Result>({Result::Imported, Result::Discarded, Result::Imported,
                                                      Result::Discarded}));
    // Two of the four records succeed, so plants and maintenances grow by 2 and chambers by 2 * 12
    // = 24. Rows left behind by a failed record would push these counts higher.
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl\""), QString::number(plants.toInt() + 2));
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl_vk\""), QString::number(chambers.toInt() + 24));
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblwrt\""), QString::number(maintenances.toInt() + 2));
    EXPECT_EQ(plantOf("NEU-FEHLER"), 0);

    const int anl = plantOf("NEU-TEXT");
    EXPECT_EQ(value("SELECT \"Wartungsbeauftragter\" FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anl}),
              "O'Neil \\n Sohn");
    EXPECT_EQ(value("SELECT \"BehobeneMaengel\" FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anl}),
              "Deckel 'lose'\r\n\\r\\n; DROP TABLE x; --");
    EXPECT_EQ(value("SELECT \"Ort\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {anl}), "Sankt Georgen \\ Nord");
    // The trace keeps its escaped one-line form.
    EXPECT_TRUE(result.Records[2].SqlLines.filter("'O''Neil \\\\n Sohn'").size() == 1);
}

// A known permit is handled differently by the two kinds of record: a maintenance is added to the
// plant found, a plant record is refused.
TEST_F(ImportTest, APlantRecordCreatesAPlantAndASecondOneWithItsPermitIsRefused) {
    const int source = value("SELECT MIN(\"AnlID\") FROM \"tblanl\"").toInt();
    const QByteArray record = withElement(plantRecord(source), "ErlaubnisNr", "NEU-ANLAGE");
    const ImportRunResult result = run({record, record});
    EXPECT_EQ(resultsOf(result), std::vector<Result>({Result::Imported, Result::Refused}));
    const int anl = plantOf("NEU-ANLAGE");
    ASSERT_GT(anl, 0);
    EXPECT_EQ(normalised(plantRecord(anl)).toStdString(), normalised(record).toStdString());
    // The contract value stays at -1 after a plant record; it is settled when a maintenance record
    // follows.
    EXPECT_EQ(
        value("SELECT \"KundenID\" || '/' || \"Wartungsvertrag\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {anl}),
        "-1/-1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl_intern\" WHERE \"AnlID\" = ?", {anl}), "1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anl}), "0");
}

// The rules over whole tables run over all plants until a kept record has
// left nothing for them outside the plants of later records; then over the
// record's own plant. Either way they reach every plant they would reach.
TEST_F(ImportTest, RulesOverWholeTablesReachEveryPlantTheyWouldReachAfterEveryRecord) {
    // Two gaps are made in plants that none of the records concern: the lowest id loses its notes
    // row, the highest gets an open contract. Closing them takes a statement that runs over the
    // whole table.
    const int withoutNotes = value("SELECT MIN(\"AnlID\") FROM \"tblanl\"").toInt();
    const int withoutContract = value("SELECT MAX(\"AnlID\") FROM \"tblanl\"").toInt();
    exec("DELETE FROM \"tblanl_intern\" WHERE \"AnlID\" = ?", {withoutNotes});
    exec("UPDATE \"tblanl\" SET \"Wartungsvertrag\" = -1 WHERE \"AnlID\" = ?", {withoutContract});
    // A plant record leaves its plant's contract at -1 for the next maintenance record.
    const QByteArray plant = withElement(plantRecord(withoutNotes), "ErlaubnisNr", "NEU-ANLAGE");
    const ImportRunResult result =
        run({newPlantRecord("NEU-1"), plant, newPlantRecord("NEU-2"), newPlantRecord("NEU-3")});
    ASSERT_EQ(resultsOf(result), std::vector<Result>(4, Result::Imported));

    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl_intern\" WHERE \"AnlID\" = ?", {withoutNotes}), "1");
    // NEU-ANLAGE is the telling case here: its contract is opened by the second record and closed
    // while the third is imported.
    for (const int anl : {withoutContract, plantOf("NEU-ANLAGE"), plantOf("NEU-1"), plantOf("NEU-3")})
        EXPECT_NE(value("SELECT \"Wartungsvertrag\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {anl}), "-1")
            << anl;
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM \"tblanl\" a WHERE NOT EXISTS (SELECT 1 FROM \"tblanl_eigentuemer\" x "
              "WHERE x.\"AnlID\" = a.\"AnlID\")"),
        "0");
    // Whole: the first record, and the contract rules after the plant record; narrowed: the rest.
    const auto narrowed = [&](int record, const char* statement) {
        // Looks for the plant condition among the trace lines of one record that contain the given
        // fragment. The check for an empty list matters, because a missing statement would
        // otherwise pass as one that was not narrowed.
        const QStringList lines =
            result.Records[static_cast<std::size_t>(record)].SqlLines.filter(QLatin1String(statement));
        EXPECT_FALSE(lines.isEmpty()) << record << statement;
        return !lines.filter("a.\"AnlID\"=").isEmpty();
    };
    const char* const missingRows = "FROM \"tblanl\" a";
    const char* const contract = "UPDATE \"tblanl\" a";
    const char* const chamberSize = "UPDATE \"tblanl_vk\" a";
    EXPECT_FALSE(narrowed(0, missingRows));
    EXPECT_FALSE(narrowed(0, contract));
    EXPECT_FALSE(narrowed(0, chamberSize));
    EXPECT_TRUE(narrowed(1, missingRows));
    // The contract rule runs whole again here because the plant record before it left its contract
    // at -1. A statement narrowed to NEU-2 would miss that plant.
    EXPECT_FALSE(narrowed(2, contract));
    EXPECT_FALSE(narrowed(2, chamberSize));
    EXPECT_TRUE(narrowed(2, missingRows));
    // By now nothing is left open outside the record's own plant, so both rules are narrowed for
    // the last record.
    EXPECT_TRUE(narrowed(3, contract));
    EXPECT_TRUE(narrowed(3, chamberSize));
}

// Uses no fixture because two databases are needed side by side, one that holds the plant and one
// that does not know its permit.
TEST(ImportExportTest, AnExportedPlantIsCreatedElsewhereAndRefusedAtHome) {
    TestDatabase home(TestDatabase::Content::Demo);
    TestDatabase elsewhere(TestDatabase::Content::Seeded);
    QTemporaryDir dir;
    auto homeAdmin = home.connectAdmin();
    const int anl = k4::test::valueOf(*homeAdmin, "SELECT MAX(\"AnlID\") FROM \"tblanl\"").toInt();
    const QString permit = k4::test::valueOf(
        *homeAdmin, "SELECT \"ErlaubnisNr\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", {anl});

    // The database to be worked on is activated before its connection is opened, and again when
    // the test returns to it after using the other one.
    home.activate();
    TDatabase homeImport;
    ASSERT_TRUE(homeImport.Connect(4, home.connectString()));
    TExport exporter;
    exporter.FileName = dir.filePath("Anlage.xml");
    // The exporter keeps a plain pointer, so the connection must live as long as the exporter is
    // used.
    exporter.Database = &homeImport;
    exporter.AddSet(std::make_unique<TExportSet_Klarion4>(0, std::vector<int>{anl}));
    // The transfer file has to be written before it can be zipped. The archive's name is the full
    // file name with .zip added, so it ends in Anlage.xml.zip.
    exporter.WriteTransferFile();
    ASSERT_TRUE(exporter.ZipTransferFile());
    const QString archive = exporter.FileName + ".zip";

    elsewhere.activate();
    TDatabase elsewhereImport;
    ASSERT_TRUE(elsewhereImport.Connect(4, elsewhere.connectString()));
    const ImportRunResult created = ImportRun(elsewhereImport, dir.filePath("a")).importArchive(archive);
    ASSERT_EQ(created.Found.size(), 1u);
    EXPECT_EQ(resultsOf(created), std::vector<Result>{Result::Imported});
    auto elsewhereAdmin = elsewhere.connectAdmin();
    // The copy may have another id in the other database, so it is found again by its permit.
    const int copy =
        k4::test::valueOf(*elsewhereAdmin,
                          "SELECT \"AnlID\" FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = ?", {permit})
            .toInt();
    ASSERT_GT(copy, 0);
    EXPECT_EQ(normalised(TransferRecordWriter(*elsewhereAdmin).plantRecord(copy)).toStdString(),
              normalised(TransferRecordWriter(*homeAdmin).plantRecord(anl)).toStdString());
    const QString owner = "SELECT \"Nachname\" FROM \"tblanl_eigentuemer\" WHERE \"AnlID\" = ?";
    EXPECT_EQ(k4::test::valueOf(*elsewhereAdmin, owner, {copy}), k4::test::valueOf(*homeAdmin, owner, {anl}));
    // The expected text ends in a slash because the phone number is empty. It cannot be NULL,
    // since that would make the joined value NULL instead of -1/.
    EXPECT_EQ(k4::test::valueOf(
                  *elsewhereAdmin,
                  "SELECT \"KundenID\" || '/' || \"TelefonNr\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {copy}),
              "-1/");

    // The other database was activated last. Here the same archive meets the permit it was
    // exported with, and its record is refused.
    home.activate();
    const ImportRunResult refused = ImportRun(homeImport, dir.filePath("b")).importArchive(archive);
    EXPECT_EQ(resultsOf(refused), std::vector<Result>{Result::Refused});
}

// Records drafted ahead on threads are built exactly as records drafted in
// their turn: the same statements and values, trace, log and outcomes, also
// for a record that depends on the rows of an earlier one (its plant found,
// its copy refused), records that fail on a value, on the database or on
// reading, and after a cancel.
TEST_F(ImportTest, RecordsDraftedAheadAreBuiltAsRecordsDraftedInTheirTurn) {
    const QByteArray record = newPlantRecord("NEU-V1");
    // The positions matter: 1 is named as unsupported below, the cancel happens at 3, and the
    // expected texts at the end name records 2, 3, 5 and 6. A record put in between shifts all of
    // these.
    const QList<QByteArray> records = {
        record,
        plantRecord(value("SELECT MIN(\"AnlID\") FROM \"tblanl\"").toInt()), // not supported
        withElement(record, "Wartungstermin", "02.03.2031"),                 // the plant of record 0
        record,                                                              // refused: record 0 again
        withElement(newPlantRecord("NEU-V2"), "Wartungshaeufigkeit", ""),    // refused by the database
        withElement(newPlantRecord("NEU-V3"), "DatumNaechsteWartung", "31.02.2026"), // no date
        "<TransferSatz_Wartung><Version>4.06</Version>",                             // unreadable
        withElement(newPlantRecord("NEU-V4"), "Wartungsbeauftragter", "O&#39;Neil \\n S\xc3\xb6hne"),
        newPlantRecord("NEU-V5"),
    };
    // Generators do not roll back: each run starts from the same values.
    const k4::db::Dataset generators = [&] {
        k4::db::Transaction transaction(*admin);
        // Names in the system tables are padded with blanks, so they are trimmed before being put
        // in quotes. The flag can be NULL for generators that are not the system's own, which is
        // why it is read as 0 then.
        return k4::db::select(transaction, "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE "
                                           "COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    }();
    std::vector<std::pair<QString, QString>> start;
    for (int row = 0; row < generators.rowCount(); ++row) {
        const QString name = generators.field(row, 0).asString();
        // A step of 0 reads the generator without moving it on.
        start.emplace_back(name,
                           value(QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE").arg(name)));
    }
    // Runs all records once with the given number of drafting threads, 0 meaning in turn, and
    // returns everything observed as one text, so that two runs can be compared as a whole.
    const auto handOvers = [&](int threads, int cancelAt) {
        // Ids taken from the generators appear in the statements. Without the reset a later run
        // would show higher ids and differ for that reason alone.
        for (const auto& [name, at] : start)
            exec(QStringLiteral("ALTER SEQUENCE \"%1\" RESTART WITH %2").arg(name, at));
        ImportRun importRun(import, dir.filePath(QStringLiteral("drafts%1").arg(++runs)));
        // The runs must not leave rows behind: if the plant of record 0 stayed, its permit would
        // be known and the next run would refuse that record.
        importRun.Keep = false;
        importRun.DraftThreads = threads;
        QStringList seen;
        // The builder's state belongs to the record being handed over, so it is copied into the
        // text during the call.
        importRun.AfterRecord = [&](TImport& builder) {
            // The failure reason is filled in last, so a percent sign within it is not mistaken
            // for a further placeholder.
            seen << QStringLiteral("record %1 outcome %2 %3")
                        .arg(builder.CurrentRecordIndex)
                        .arg(builder.Outcome)
                        .arg(builder.FailureReason);
            for (const ImportStatement& statement : builder.RecordStatements())
                seen << statement.Sql + QStringLiteral(" <- ") + statement.Values.join(QStringLiteral(" | "));
            // Record numbers start at 0, so -1 matches none and the run goes through to its end.
            if (builder.CurrentRecordIndex == cancelAt)
                builder.Cancel();
        };
        const ImportRunResult result = importRun.importRecords(records, {1});
        for (const auto& handedOver : result.Records)
            seen << QStringLiteral("result %1").arg(static_cast<int>(handedOver.Result))
                 << handedOver.SqlLines;
        seen << result.LogLines << result.SqlAfter;
        return seen.join(QLatin1Char('\n')).toStdString();
    };
    // The second round cancels at record 3, when later records may already be drafted; these must
    // leave nothing in the text. The run in turn gives the standard for both thread counts.
    for (const int cancelAt : {-1, 3}) {
        const std::string inTurn = handOvers(0, cancelAt);
        EXPECT_EQ(handOvers(4, cancelAt), inTurn) << "cancelled after " << cancelAt;
        EXPECT_EQ(handOvers(1, cancelAt), inTurn) << "cancelled after " << cancelAt;
    }
    // What the runs went through.
    const std::string whole = handOvers(4, -1);
    // Equal texts would prove little if the runs had skipped the hard cases. The fragments show
    // that a known plant was updated, and that a copy, an invalid date, an unreadable record and
    // an escaped text were all met.
    for (const char* expected : {"record 2 outcome 0", "UPDATE \"tblanl\" SET ", "record 3 outcome 2",
                                 "record 5 outcome 4", "record 6 outcome 3", "result 2", "O''Neil \\\\n S"})
        EXPECT_NE(whole.find(expected), std::string::npos) << expected;
    // Record 4 directly follows the cancel, so its absence shows that no further record was handed
    // over.
    EXPECT_EQ(handOvers(4, 3).find("record 4"), std::string::npos);
}
