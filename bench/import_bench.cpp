// Times the import of a transfer file of 1,000 maintenance records, from
// unpacking the archive to the last executed statement, and compares it with
// isql running the same statements (the statement lines the import traced) in
// one transaction over TCP on a copy of the same database. The two run
// alternately for a number of rounds; both roll back at the end and both
// databases are swept after each round, so every round starts from the same
// database. Every figure is printed as the median of the rounds with its
// ratio. The records are made from a fixed handful of the database's
// maintenances, so building them costs the same whatever the database holds.
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/a.fdb
//   KLARION4_BENCH_ISQL_DATABASE=127.0.0.1/3050:/path/b.fdb
//   KLARION4_ADMIN_PASSWORD=... k4_import_bench [records [rounds]]
//
// With KLARION4_BENCH_LARGE=1 both databases first get the 20,000 plants of
// the search bench; KLARION4_BENCH_REFERENCE_MS_PER_RECORD (the demo
// database's time per record) is then printed beside this one's as a ratio.
// bench/run-import creates the databases and sets the variables. The program
// ends with status 1 when a goal is missed: the import at most 0.35 times
// isql, its own work (split, validation, building) under a quarter of it, and
// per record at most 1.3 times the demo database's.

#include "exchange/ImportRun.h"
#include "exchange/TransferListWriter.h"

#include "LargeDataSet.h"

#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uDatabase.h"
#include "exchange/transfer/uTransvoys.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

using namespace k4;
using namespace k4::exchange;

namespace {

QByteArray withElement(QByteArray record, const QByteArray& element, const QByteArray& text) {
    const QByteArray open = "<" + element + ">";
    const qsizetype at = record.indexOf(open) + open.size();
    return record.replace(at, record.indexOf("</" + element + ">", at) - at, text);
}

// How many of the database's first maintenances the records are made from.
constexpr int kSources = 8;

// Records made from the first maintenances, each with a date of its own; every
// fourth one for a plant the database does not know yet.
QList<QByteArray> benchRecords(db::Connection& connection, int count) {
    db::Transaction transaction(connection, db::TransactionOptions::forReading());
    const db::Dataset maintenances = db::select(
        transaction,
        QStringLiteral("SELECT FIRST %1 \"WrtID\" FROM \"tblwrt\" ORDER BY \"WrtID\"").arg(kSources));
    test::TransferRecordWriter writer(connection);
    QList<QByteArray> sources;
    for (int row = 0; row < maintenances.rowCount(); ++row)
        sources << writer.maintenanceRecord(maintenances.field(row, 0).asInt());
    QList<QByteArray> records;
    for (int i = 0; i < count; ++i) {
        const QByteArray date = QStringLiteral("%1.%2.%3")
                                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(i / 28 % 12 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(2011 + i / 336)
                                    .toLatin1();
        QByteArray record = withElement(sources[i % sources.size()], "Wartungstermin", date);
        if (i % 4 == 0)
            record = withElement(record, "ErlaubnisNr", "BENCH-" + QByteArray::number(i));
        records << record;
    }
    return records;
}

// A Firebird tool as the administrator. The client reads the password from
// its environment, never from the command line.
void asAdministrator(QProcess& tool) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    environment.insert(QStringLiteral("ISC_PASSWORD"), qEnvironmentVariable("KLARION4_ADMIN_PASSWORD"));
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

bool finished(QProcess& tool) {
    if (tool.waitForFinished(-1) && tool.exitCode() == 0)
        return true;
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(tool.program()),
                 tool.readAllStandardOutput().constData());
    return false;
}

double runIsql(const QString& database, const QString& script) {
    QProcess isql;
    asAdministrator(isql);
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1252"), QStringLiteral("-i"),
                script, database});
    if (!finished(isql))
        return -1;
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Removes the record versions a rolled-back round leaves behind. Without it
// the next round would find them in every index it reads and the server would
// collect them beside it, so each round would start from a database fuller
// than the one before.
bool sweep(const QString& database) {
    QProcess gfix;
    asAdministrator(gfix);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-sweep"), database});
    return finished(gfix);
}

// The statement lines the import traced, as one isql script that rolls back.
QByteArray isqlScript(const test::ImportRunResult& result) {
    QByteArray script = "SET BAIL ON;\n";
    for (const test::ImportedRecord& record : result.Records)
        for (const QString& line : record.SqlLines)
            if (!line.startsWith(QLatin1String("[MARKER]")))
                script += text::encode(text::Charset::Win1252, UnescapeSql(line)) + '\n';
    return script + "ROLLBACK;\n";
}

// The figures of one round, in milliseconds. The steps run one after the
// other, each timed by its wall time: the split (with the unpacking) on its
// worker, the validation on the owner thread (its checks start beside the
// split, as records are found: what is left is waiting for them), then the
// builder's worker, which
// hands every record over to the owner thread to be executed and waits. So
// building is the builder's wall time less the hand-overs' execution: its own
// statement building, its pre-checks and key lookups (checks, database time
// the program spends beside the statements isql runs) and the hand-overs
// themselves (the two threads woken for each, shown apart). What the bench
// itself gathers in the hand-overs (the trace of every record) is left out of
// the total and of the building.
struct Round {
    double total = 0, split = 0, validation = 0, building = 0, checks = 0, draftWait = 0, handOver = 0,
           drafting = 0, executing = 0, gathering = 0, isql = 0;
    double processor = 0; // the program's processor time over all its threads, the bench's gathering too
    double ownWork() const { return split + validation + building; }
};

// Milliseconds of processor time this process has used so far, all threads.
double processorMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename Figure> double medianOf(const std::vector<Round>& rounds, Figure figure) {
    std::vector<double> values;
    for (const Round& round : rounds)
        values.push_back(figure(round));
    return median(values);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int roundCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir work;

    const QString importDatabaseName = qEnvironmentVariable("KLARION4_BENCH_DATABASE");
    TDatabase database;
    if (!database.Connect(4, importDatabaseName)) {
        std::fprintf(stderr, "no connection to KLARION4_BENCH_DATABASE\n");
        return 2;
    }
    const QString isqlDatabaseName = qEnvironmentVariable("KLARION4_BENCH_ISQL_DATABASE");
    if (qEnvironmentVariableIntValue("KLARION4_BENCH_LARGE") == 1) {
        TDatabase isqlDatabase;
        if (!isqlDatabase.Connect(4, isqlDatabaseName)) {
            std::fprintf(stderr, "no connection to KLARION4_BENCH_ISQL_DATABASE\n");
            return 2;
        }
        bench::ensureLargeDataSet(database.Database);
        bench::ensureLargeDataSet(isqlDatabase.Database);
    }
    const QString list = work.filePath(QStringLiteral("Ravek_TransferListe.xml"));
    test::writeTransferFile(list, test::transferList(benchRecords(database.Database, count)));
    const QString archive = work.filePath(QStringLiteral("Bench.xml.zip"));
    if (!zip::writeSingleEntryArchive(archive, QStringLiteral("Ravek_TransferListe.xml"), list)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 2;
    }
    QFile::remove(list);

    std::vector<Round> rounds;
    bool allImported = true;
    const QString scriptFile = work.filePath(QStringLiteral("statements.sql"));
    for (int r = 0; r < roundCount; ++r) {
        test::ImportRun run(database, work.filePath(QStringLiteral("import%1").arg(r)));
        run.Keep = false;
        QElapsedTimer timer;
        timer.start();
        const double processorBefore = processorMs();
        const test::ImportRunResult result = run.importArchive(archive);
        Round round;
        round.processor = processorMs() - processorBefore;
        round.gathering = result.GatheringMs;
        round.total = static_cast<double>(timer.nsecsElapsed()) / 1e6 - round.gathering;
        round.split = result.SplitMs;
        round.validation = result.ValidateMs;
        round.building = result.BuildMs - result.ExecuteMs - round.gathering;
        round.checks = result.ChecksMs;
        round.draftWait = result.DraftWaitMs;
        round.handOver = result.HandOverMs;
        round.drafting = result.DraftingMs;
        round.executing = result.ExecuteMs;
        int imported = 0;
        for (const test::ImportedRecord& record : result.Records)
            imported += record.Result == ImportRecordResult::Imported ? 1 : 0;
        allImported = allImported && imported == count && result.Error.isEmpty();
        if (r == 0) {
            std::printf("records %zu, imported %d%s\n", result.Found.size(), imported,
                        result.Error.isEmpty() ? "" : qPrintable(" (ended early: " + result.Error + ")"));
            test::writeTransferFile(scriptFile, isqlScript(result));
        }
        round.isql = runIsql(isqlDatabaseName, scriptFile);
        if (round.isql < 0 || !sweep(importDatabaseName) || !sweep(isqlDatabaseName))
            return 2;
        std::printf("round %d: import %.0f ms, isql-fb %.0f ms\n", r + 1, round.total, round.isql);
        std::fflush(stdout);
        rounds.push_back(round);
    }

    const double total = medianOf(rounds, [](const Round& x) { return x.total; });
    const double isql = medianOf(rounds, [](const Round& x) { return x.isql; });
    const auto row = [&](const char* what, double ms) {
        std::printf("%-28s median %9.0f ms   %5.1f %% of the import   %.2f x isql\n", what, ms,
                    100.0 * ms / total, ms / isql);
    };
    std::printf("%d rounds, import and isql alternately\n", roundCount);
    row("import (total)", total);
    row("  split", medianOf(rounds, [](const Round& x) { return x.split; }));
    row("  validation", medianOf(rounds, [](const Round& x) { return x.validation; }));
    row("  building", medianOf(rounds, [](const Round& x) { return x.building; }));
    row("    of it checks, lookups", medianOf(rounds, [](const Round& x) { return x.checks; }));
    row("    of it waiting for drafts", medianOf(rounds, [](const Round& x) { return x.draftWait; }));
    row("    of it hand-over wake-ups", medianOf(rounds, [](const Round& x) { return x.handOver; }));
    row("  executing", medianOf(rounds, [](const Round& x) { return x.executing; }));
    std::printf("%-28s median %9.0f ms\n", "isql-fb, same statements", isql);
    std::printf("%-28s median %9.0f ms   (on the drafting threads beside the building, all together; "
                "only the waiting for them counts in the building)\n",
                "drafting ahead", medianOf(rounds, [](const Round& x) { return x.drafting; }));
    std::printf("%-28s median %9.0f ms   (left out of the import and its building)\n",
                "bench's own gathering", medianOf(rounds, [](const Round& x) { return x.gathering; }));
    std::printf("%-28s median %9.0f ms   (all its threads, the gathering too)\n", "import processor time",
                medianOf(rounds, [](const Round& x) { return x.processor; }));
    const double ratio = medianOf(rounds, [](const Round& x) { return x.total / x.isql; });
    const double ownShare = medianOf(rounds, [](const Round& x) { return x.ownWork() / x.total; });
    std::printf("ratio import / isql-fb       median %9.2f        (goal at most 0.35)\n", ratio);
    std::printf("own work share               median %9.2f        (split, validation, building, each its "
                "wall time, over the total; goal under 0.25)\n",
                ownShare);
    const double perRecord = total / count;
    const double reference = qEnvironmentVariable("KLARION4_BENCH_REFERENCE_MS_PER_RECORD").toDouble();
    bool perRecordMet = true;
    if (reference > 0) {
        perRecordMet = perRecord <= 1.3 * reference;
        std::printf("per record median %.2f ms, %.2f x the demo database's %.2f ms (goal at most 1.3)\n",
                    perRecord, perRecord / reference, reference);
    } else {
        std::printf("per record median %.2f ms\n", perRecord);
    }
    return allImported && ratio <= 0.35 && ownShare < 0.25 && perRecordMet ? 0 : 1;
}
